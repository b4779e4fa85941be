// The tagged text: reading, writing, lists and the damaged texts that must read as empty.
#include "zv_string.h"
#include "zv_string_search.h"

#include <QtTest>

// Checks zv_string, a text made of tagged elements, through small literal records whose results
// are spelled out by hand or taken from a simpler reader. Qt Test runs the private slots, and a
// slot whose name ends in _data fills the table of rows for the slot it is named after, which then
// runs once per row and fetches its columns by name. The reading slots come first and serve as the
// reference further on: the combined readers get_strings and get_part_tag_names are compared with
// get_string and get_string_part_tag. Each run builds its own records, so no state passes between
// slots or rows.
class test_zv_string : public QObject
{
    Q_OBJECT

private slots:
    // One thing is counted in the singular where the text has it, the rest in the plural.
    void counts_in_the_singular_where_a_text_has_one_data()
    {
        // The column names and types here must match the QFETCH lines of the test slot, because a
        // fetch with another name or type fails at run time, not when compiling.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << 1 << "kept"
                             << "1 user is kept";
        QTest::newRow("two") << 2 << "kept"
                             << "2 users are kept";
        QTest::newRow("none") << 0 << "kept"
                              << "0 users are kept";
        // There is no saved_one element in the text, so a count of one falls back to the plain key
        // and still has its %n filled in, giving "Saved: 1".
        QTest::newRow("one, no singular") << 1 << "saved"
                                          << "Saved: 1";
        // A key the text lacks gives an empty string, not the key and not the bare number.
        QTest::newRow("missing") << 1 << "other"
                                 << "";
    }
    void counts_in_the_singular_where_a_text_has_one()
    {
        QFETCH(int, count);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The singular form lives under the key with _one added. For count 1, "kept" is answered
        // from kept_one; 0 and 2 are answered from kept itself.
        const zv_string texts("<kept>%n users are kept</kept><kept_one>%n user is kept</kept_one>"
                              "<saved>Saved: %n</saved>");
        QCOMPARE(texts.get_counted(key, count), expected);
    }

    void reads_value_of_key_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "<x>1</x><k>v</k>"
                               << "k"
                               << "v";
        QTest::newRow("missing") << "<x>1</x>"
                                 << "k"
                                 << "";
        // An element counts only when its closing tag is there too, so a text cut short reads as
        // empty and not as the half value "v".
        QTest::newRow("no closing tag") << "<k>v"
                                        << "k"
                                        << "";
        QTest::newRow("closing tag only") << "v</k>"
                                          << "k"
                                          << "";
        QTest::newRow("empty element") << "<k></k>"
                                       << "k"
                                       << "";
        // Tags are not balanced. The opening is found at 0, the value starts at 3, and the first
        // "</a>" stands at 7, so the value is the four characters "<a>x".
        QTest::newRow("same name nested ends at first closing") << "<a><a>x</a></a>"
                                                                << "a"
                                                                << "<a>x";
        // The angle brackets belong to what is searched for: "<k>" does not match the start of
        // "<kk>", so a key that begins another key's name is no trouble.
        QTest::newRow("longer name first") << "<kk>1</kk><k>v</k>"
                                           << "k"
                                           << "v";
        QTest::newRow("case sensitive") << "<K>1</K>"
                                        << "k"
                                        << "";
        QTest::newRow("first of a list") << "<i>1</i><i>2</i>"
                                         << "i"
                                         << "1";
        QTest::newRow("found at any depth") << "<a><b>2</b></a>"
                                            << "b"
                                            << "2";
        QTest::newRow("dotted") << "<a><b><c>3</c></b></a>"
                                << "a.b.c"
                                << "3";
        // Each part of a dotted key narrows the search to the value found so far. The b here
        // stands before a, so it must not answer for a.b.
        QTest::newRow("dotted looks only inside the parent") << "<b>out</b><a><c>1</c></a>"
                                                             << "a.b"
                                                             << "";
        QTest::newRow("dotted missing middle") << "<a><c>3</c></a>"
                                               << "a.b.c"
                                               << "";
        // The value of a ends at its own closing tag and is "<b>1". Inside that range b is never
        // closed, although a "</b>" follows later in the text.
        QTest::newRow("dotted inner closing past parent") << "<a><b>1</a></b>"
                                                          << "a.b"
                                                          << "";
        // An empty key gets no special answer: it is looked up as the tag "<>", which this text
        // does not hold. The next row has that tag and does get a value.
        QTest::newRow("empty key") << "<a>1</a>"
                                   << ""
                                   << "";
        QTest::newRow("empty key on its own tags") << "<>e</>"
                                                   << ""
                                                   << "e";
        // The empty middle part is looked up as "<>" inside the value of a, so the path breaks
        // there instead of skipping on to b.
        QTest::newRow("dotted with empty part") << "<a><b>1</b></a>"
                                                << "a..b"
                                                << "";
        // The closing tag has to be looked for behind the opening one. Taking the first "</k>" of
        // the text would end the value before it began.
        QTest::newRow("closing before opening") << "</k><k>v</k>"
                                                << "k"
                                                << "v";
        QTest::newRow("key beyond ASCII")
            << QString::fromUtf8("<o>1</o><\u00e9k>v</\u00e9k>") << QString::fromUtf8("\u00e9k") << "v";
        // The letter o is 0x6F and the slash 0x2F, which agree in their low six bits. A comparison
        // of those bits alone could confuse "<o" with "</", and the stray "</o>" in front gives it
        // the chance to.
        QTest::newRow("key of a letter sharing low bits with the slash") << "<p></p></o><o>v</o>"
                                                                         << "o"
                                                                         << "v";
        QTest::newRow("value keeps line breaks") << "<k>a\nb</k>"
                                                 << "k"
                                                 << "a\nb";
        // Long texts are searched as bytes: a match of the tag's bytes that begins inside a character
        // (here U+3C41 U+6B00 U+3E00, whose bytes read "<k>" one byte on) is no tag.
        const QString padding =
            QStringLiteral("<pad>") + QString(5000, QLatin1Char('x')) + QStringLiteral("</pad>");
        // Stored low byte first, the four characters are 41 3C 00 6B 00 3E 00 41, and the six
        // bytes from the second on equal those of "<k>". The last character is needed for its low
        // byte 00, which completes the ">".
        const QString shifted = QString(QChar(0x3c41)) + QChar(0x6b00) + QChar(0x3e00) + QChar(0x4100);
        QTest::newRow("long text, element after the padding") << padding + "<k>v</k>"
                                                              << "k"
                                                              << "v";
        // The look-alike bytes stand before the element and again inside its value, so neither the
        // search for the opening nor the one for the closing may settle on an odd byte.
        QTest::newRow("long text, tag bytes inside characters")
            << padding + shifted + "<k>v" + shifted + "</k>" + padding << "k"
            << "v" + shifted;
        QTest::newRow("long text, only tag bytes inside characters") << padding + shifted + padding << "k"
                                                                     << "";
        // The padding inside a makes the second search, the one within the parent's value, run
        // over a long range as well.
        QTest::newRow("long text, dotted") << padding + "<a>" + padding + "<b>w</b></a>"
                                           << "a.b"
                                           << "w";
        // The tag a few characters on, on each side of an edge of the characters compared together, with
        // characters between whose bytes hold a "<" (U+3C3C, U+003C's byte in U+3C00).
        for (int gap = 5; gap <= 19; ++gap)
            for (const QChar filler : {QChar('x'), QChar(0x3c3c), QChar(0x3c00)})
                QTest::newRow(qPrintable(
                    QStringLiteral("gap %1, U+%2").arg(gap).arg(filler.unicode(), 4, 16, QLatin1Char('0'))))
                    << QString(gap, filler) + "<k>" + QString(gap, filler) + "</k><kk>1</kk>"
                    << "k" << QString(gap, filler);
    }
    void reads_value_of_key()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const zv_string record(text);
        QCOMPARE(record.get_string(key), expected);
        // The bytes are the value in UTF-8, so this comparison differs from the one above for the
        // rows with characters beyond ASCII.
        QCOMPARE(record.get_bytes(key), expected.toUtf8());
        // Read beside other keys in one pass, each key reads the same, a repeated key twice.
        QCOMPARE(record.get_strings({"a", key, "b", key, "k"}),
                 QStringList({record.get_string("a"), expected, record.get_string("b"), expected,
                              record.get_string("k")}));
        // No keys give no values, not a list with one empty entry.
        QCOMPARE(record.get_strings({}), QStringList());
        QStringList names;
        // This form returns the values of the keys and also fills names with the elements of the
        // list "key" whose names start with "b". The values must not change because names are
        // gathered on the way.
        QCOMPARE(record.get_strings({"a", key, "k"}, key, "b", names),
                 QStringList({record.get_string("a"), expected, record.get_string("k")}));
        QCOMPARE(names, record.get_part_tag_names(key, "b"));
    }

    // The search behind every key: in every range of a few texts, each needle is found where a plain
    // search of that range finds it (the first place, never one that begins before the range or ends
    // past it), on each side of the edges of the characters compared together.
    void finds_a_needle_only_inside_its_range()
    {
        // These characters carry the byte 3C of "<" in both halves, in the high half and in the
        // low half. None of them is a "<", so a search that looks at single bytes would report
        // places that are not there.
        const QString odd = QString(QChar(0x3c3c)) + QChar(0x3c00) + QChar(0x6b3c);
        // The texts mix near misses with real hits: runs of "<" where the match starts only at the
        // last one, and a needle on either side of a block of other characters.
        const QStringList texts = {"<k>v</k>", "<<<k>>", "xxxxxxx<k>xxxxxxx<k>x",
                                   odd + "<k" + odd + "<k>" + odd, QString(17, QLatin1Char('<')) + "k>"};
        // The needles run from one to four characters, and the last consists of the odd characters
        // themselves. None is empty, so an empty range must give -1.
        const QStringList needles = {"<k>", "<k", "k>", "<", "xx<k", "</k>", odd.left(2)};
        for (const QString& text : texts)
            for (const QString& needle : needles)
                for (int begin = 0; begin <= text.size(); ++begin)
                    for (int end = begin; end <= text.size(); ++end) {
                        // The view is cut to the range first, so the plain search cannot see past
                        // either end, and its result counts from begin.
                        const qsizetype plain = QStringView(text).mid(begin, end - begin).indexOf(needle);
                        // Back to a place in the whole text: for "k>" in "<k>v</k>" with begin 2
                        // and end 8 the view finds it at 4, so 6 is expected. With end 7 the last
                        // ">" is cut off and -1 is expected.
                        const int expected = plain < 0 ? -1 : begin + int(plain);
                        QVERIFY2(zv_text::index_in(text, {begin, end}, needle) == expected,
                                 qPrintable(QStringLiteral("%1 in [%2, %3) of %4")
                                                .arg(needle)
                                                .arg(begin)
                                                .arg(end)
                                                .arg(text)));
                    }
    }

    void reads_numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long long>("integer");
        QTest::addColumn<double>("real");
        // Defaults are 7 and 2.5.
        QTest::newRow("missing") << "" << 7LL << 2.5;
        // An element that is there but empty gives the default, the same as a missing one.
        QTest::newRow("empty") << "<n></n>" << 7LL << 2.5;
        QTest::newRow("blanks around") << "<n> 42 </n>" << 42LL << 42.0;
        QTest::newRow("negative") << "<n>-12</n>" << -12LL << -12.0;
        QTest::newRow("plus sign") << "<n>+3</n>" << 3LL << 3.0;
        // The whole value has to be a number. Reading the leading 4 and dropping the rest would
        // hide a damaged value.
        QTest::newRow("trailing letters") << "<n>4x</n>" << 7LL << 2.5;
        // A fraction is not rounded or cut for get_int: it gives the default 7, while get_double
        // reads it.
        QTest::newRow("decimal") << "<n>0.25</n>" << 7LL << 0.25;
        // The value is above 2147483647, so it would be lost if any step went through a 32 bit
        // int.
        QTest::newRow("64 bit") << "<n>9000000000</n>" << 9000000000LL << 9e9;
        // About 9.22e18 is the most a signed 64 bit integer holds, so get_int falls back to its
        // default instead of wrapping or clamping. A double can still hold 1e20.
        QTest::newRow("beyond 64 bit") << "<n>99999999999999999999</n>" << 7LL << 1e20;
        QTest::newRow("decimal comma") << "<n>1,5</n>" << 7LL << 2.5;
    }
    void reads_numbers()
    {
        QFETCH(QString, text);
        QFETCH(long long, integer);
        QFETCH(double, real);
        const zv_string record(text);
        QCOMPARE(record.get_int("n", 7), integer);
        QCOMPARE(record.get_double("n", 2.5), real);
    }

    // Without a second argument the default is zero, both for a value that is no number and for an
    // element that is missing.
    void reads_numbers_with_zero_defaults()
    {
        const zv_string record("<t>x</t>");
        QCOMPARE(record.get_int("t"), 0LL);
        QCOMPARE(record.get_double("missing"), 0.0);
    }

    void writes_value_of_key_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // A new element goes to the end and brings a line break with it. Replacing, as in the next
        // row, adds none, so repeated writes of one key do not make the text grow.
        QTest::newRow("append") << "<x>1</x>"
                                << "k"
                                << "v"
                                << "<x>1</x><k>v</k>\n";
        QTest::newRow("replace in place") << "<x>1</x><k>old</k><y>2</y>"
                                          << "k"
                                          << "v"
                                          << "<x>1</x><k>v</k><y>2</y>";
        QTest::newRow("replace at start") << "<k>old</k><y>2</y>"
                                          << "k"
                                          << "v"
                                          << "<k>v</k><y>2</y>";
        QTest::newRow("keeps line breaks around") << "a\n<k>1</k>\nb"
                                                  << "k"
                                                  << "2"
                                                  << "a\n<k>2</k>\nb";
        QTest::newRow("empty value") << "<k>old</k>"
                                     << "k"
                                     << ""
                                     << "<k></k>";
        // Writing touches the element that get_string would read, the first, and leaves the later
        // ones of the same name alone.
        QTest::newRow("only first of a list") << "<i>1</i><i>2</i>"
                                              << "i"
                                              << "9"
                                              << "<i>9</i><i>2</i>";
        // An opening tag without its closing is not an element to replace, so the new one is
        // appended and the damaged part stays as it was.
        QTest::newRow("no closing tag appends") << "<k>v"
                                                << "k"
                                                << "w"
                                                << "<k>v<k>w</k>\n";
        // Reading can find "<>" as a tag, but writing under an empty key changes nothing.
        QTest::newRow("empty key") << "<a>1</a>"
                                   << ""
                                   << "v"
                                   << "<a>1</a>";
        // The inner part is written into the still empty value of a, giving "<b>1</b>" and a line
        // break. That whole text then becomes the value of a new a, which brings its own line
        // break.
        QTest::newRow("dotted creates chain") << ""
                                              << "a.b"
                                              << "1"
                                              << "<a><b>1</b>\n</a>\n";
        // The parent exists, so only its value changes: b is appended inside with a line break,
        // and a is put back in place with none after it.
        QTest::newRow("dotted keeps parent in place") << "<a><c>2</c></a>"
                                                      << "a.b"
                                                      << "1"
                                                      << "<a><c>2</c><b>1</b>\n</a>";
        QTest::newRow("dotted replaces inner") << "<z/><a><b>0</b></a>"
                                               << "a.b"
                                               << "1"
                                               << "<z/><a><b>1</b></a>";
        QTest::newRow("three levels") << ""
                                      << "a.b.c"
                                      << "x"
                                      << "<a><b><c>x</c>\n</b>\n</a>\n";
        // Behind a comes the rest ".b", whose first part is empty, so nothing is written inside
        // and a gets its old value back.
        QTest::newRow("double dot writes parent back") << "<a>1</a>"
                                                       << "a..b"
                                                       << "v"
                                                       << "<a>1</a>";
        // The empty part after the dot writes nothing, yet the parent is still written with the
        // empty value it has, which creates the element.
        QTest::newRow("trailing dot creates parent") << ""
                                                     << "a."
                                                     << "v"
                                                     << "<a></a>\n";
        // An empty first part stops the write at once. The b that stands at the top level is not
        // taken for the target.
        QTest::newRow("leading dot") << "<b>1</b>"
                                     << ".b"
                                     << "v"
                                     << "<b>1</b>";
        // Tags in a value are not escaped. This is how a record is nested in another, and it also
        // means that a value holding its own key's closing tag would be cut short when read.
        QTest::newRow("value with tags nests") << ""
                                               << "k"
                                               << "<i>1</i>"
                                               << "<k><i>1</i></k>\n";
    }
    void writes_value_of_key()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        zv_string record(text);
        record.set(key, value);
        QCOMPARE(record.m_text, expected);
    }

    void reads_back_what_it_wrote_on_damaged_text()
    {
        // The first closing tag stands before the element: a write must still be read back.
        zv_string record("</k><k>old</k>");
        record.set("k", "new");
        QCOMPARE(record.get_string("k"), QString("new"));
    }

    void writes_numbers_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::newRow("int") << "3";
        QTest::newRow("long long") << "-12";
        QTest::newRow("half") << "0.5";
        QTest::newRow("one") << "1";
        // Ten significant digits are written, so one third does not come back exactly as it went
        // in.
        QTest::newRow("ten digits") << "0.3333333333";
        // The number has thirteen digits before the point, more than the ten kept, so it goes out
        // with an exponent and the final 234 is dropped.
        QTest::newRow("large") << "1.234567891e+12";
    }
    void writes_numbers()
    {
        QFETCH(QString, expected);
        zv_string record;
        // The row's name picks the branch, because the type of the argument chooses the overload
        // of set and a column has one fixed type. A renamed or added row that matches no name ends
        // up in the last branch.
        const QByteArray row = QTest::currentDataTag();
        if (row == "int") {
            record.set("n", 3);
        } else if (row == "long long") {
            record.set("n", -12LL);
        } else if (row == "half") {
            record.set("n", 0.5);
        } else if (row == "one") {
            // The literal is a double on purpose: a whole double has to be written as "1", with no
            // decimal point.
            record.set("n", 1.0);
        } else if (row == "ten digits") {
            record.set("n", 1.0 / 3.0);
        } else {
            record.set("n", 1234567891234.0);
        }
        QCOMPARE(record.get_string("n"), expected);
    }

    void removes_first_element()
    {
        zv_string record("<x>1</x><k>a</k><k>b</k>");
        // The result is the place where the removed element began: "<x>1</x>" takes up 0 to 7, so
        // it is 8. The second k stays.
        QCOMPARE(record.remove("k"), 8LL);
        QCOMPARE(record.m_text, QString("<x>1</x><k>b</k>"));

        zv_string at_start("<k>a</k>\n<y>2</y>");
        // An element at the very start also gives 0, the same result as when nothing was removed,
        // so a caller cannot tell the two apart by the number alone. The line break behind the
        // element stays too.
        QCOMPARE(at_start.remove("k"), 0LL);
        QCOMPARE(at_start.m_text, QString("\n<y>2</y>"));
    }

    void remove_leaves_text_without_element_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag");
        QTest::newRow("missing") << "<x>1</x>"
                                 << "k";
        QTest::newRow("no closing tag") << "<k>1"
                                        << "k";
        QTest::newRow("closing tag only") << "1</k>"
                                          << "k";
        // Here the dot is part of the tag's name: remove looks for "<a.b>" and does not step into
        // a, unlike set and get_string.
        QTest::newRow("dotted is literal") << "<a><b>1</b></a>"
                                           << "a.b";
    }
    void remove_leaves_text_without_element()
    {
        QFETCH(QString, text);
        QFETCH(QString, tag);
        zv_string record(text);
        QCOMPARE(record.remove(tag), 0LL);
        QCOMPARE(record.m_text, text);
    }

    void walks_list_with_position()
    {
        const zv_string record("<i>1</i><i>2</i> <i>3</i>\n");
        long long pos = 0;
        QStringList values;
        // The position is passed by reference and moves past each element read: 8, 16, then 25. An
        // empty value ends this loop, which is right here because no element of the list is empty.
        for (QString value = record.get_from_list(pos, "i"); !value.isEmpty();
             value = record.get_from_list(pos, "i")) {
            values << value;
        }
        QCOMPARE(values, QStringList({"1", "2", "3"}));
        // The walk stops right behind the last closing tag and not at the end of the text, where a
        // line break still follows.
        QCOMPARE(pos, 25LL);
    }

    // An empty value alone does not mean the end of the list. The position does tell: it moves
    // over the seven characters of "<i></i>" from 8 to 15, and the next call reads 3.
    void list_walk_stops_at_empty_element_past_it()
    {
        const zv_string record("<i>1</i><i></i><i>3</i>");
        long long pos = 0;
        QCOMPARE(record.get_from_list(pos, "i"), QString("1"));
        QCOMPARE(record.get_from_list(pos, "i"), QString());
        QCOMPARE(pos, 15LL);
        QCOMPARE(record.get_from_list(pos, "i"), QString("3"));
    }

    void list_walk_leaves_position_when_nothing_follows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long long>("start");
        QTest::newRow("end of list") << "<i>1</i>" << 8LL;
        // The second element is never closed, so the position must stay at 8 and not move into its
        // half value.
        QTest::newRow("closing tag missing") << "<i>1</i><i>2" << 8LL;
        QTest::newRow("position past the end") << "<i>1</i>" << 100LL;
        // Cut down to 32 bits this position would become 0, and the walk would start over and
        // return "1" instead of ending.
        QTest::newRow("position beyond int") << "<i>1</i>" << (1LL << 40);
    }
    void list_walk_leaves_position_when_nothing_follows()
    {
        QFETCH(QString, text);
        QFETCH(long long, start);
        const zv_string record(text);
        long long pos = start;
        QCOMPARE(record.get_from_list(pos, "i"), QString());
        QCOMPARE(pos, start);
    }

    // A negative position counts as 0. The position afterwards is a place in the text again, 8,
    // with nothing left of the -5.
    void list_walk_from_negative_position_starts_at_the_beginning()
    {
        const zv_string record("<i>1</i>");
        long long pos = -5;
        QCOMPARE(record.get_from_list(pos, "i"), QString("1"));
        QCOMPARE(pos, 8LL);
    }

    void pops_first_element()
    {
        zv_string record("<i>1</i><i>2</i>");
        // Without a position the call takes the element out of the text, so the same call gives
        // the next one each time until the text is empty.
        QCOMPARE(record.get_from_list("i"), QString("1"));
        QCOMPARE(record.get_from_list("i"), QString("2"));
        // Qt compares a null string and an empty one as equal, so this asks for no text but does
        // not insist on null.
        QCOMPARE(record.get_from_list("i"), QString());
        QCOMPARE(record.m_text, QString());

        zv_string dotted("<a><b>1</b></a>");
        // A dotted key is read through its path, but the element is not taken out. Repeating this
        // call until it gives an empty value would never end.
        QCOMPARE(dotted.get_from_list("a.b"), QString("1"));
        QCOMPARE(dotted.m_text, QString("<a><b>1</b></a>"));
    }

    void walks_elements_by_name_prefix()
    {
        const zv_string screen("<object_list><zv_object-1>a</zv_object-1><other>x</other>"
                               "<zv_object-2>b</zv_object-2></object_list>");
        long long pos = 0;
        QStringList names;
        QStringList values;
        for (;;) {
            // The prefix has to be set anew in each round, because the call replaces it with the
            // full name found. Left at "zv_object-1" it would no longer match "zv_object-2".
            QString prefix = "zv_object";
            const QString value = screen.get_string_part_tag(pos, prefix);
            if (value.isEmpty()) {
                break;
            }
            names << prefix;
            values << value;
        }
        QCOMPARE(names, QStringList({"zv_object-1", "zv_object-2"}));
        QCOMPARE(values, QStringList({"a", "b"}));

        QString prefix = "oth";
        // Without a position the search starts at the beginning of the text and still hands back
        // the full name.
        QCOMPARE(screen.get_string_part_tag(prefix), QString("x"));
        QCOMPARE(prefix, QString("other"));

        QString unfinished = "zv";
        long long at = 0;
        // The name has no ">" behind it, so there is no element, and the position must not move.
        QCOMPARE(zv_string("<zv_a").get_string_part_tag(at, unfinished), QString());
        QCOMPARE(at, 0LL);
    }

    void names_elements_by_prefix_as_the_walk_meets_them_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("after");
        QTest::newRow("plain") << "<zv_object-1>a</zv_object-1><other>x</other><zv_object-2>b</zv_object-2>"
                               << "";
        // The walk moves on over an empty element, but its name is not reported. Only zv_object-2
        // is expected.
        QTest::newRow("empty element is passed over")
            << "<zv_object-1></zv_object-1><zv_object-2>b</zv_object-2>"
            << "";
        QTest::newRow("same name twice") << "<zv_object-1>a</zv_object-1><zv_object-1>b</zv_object-1>"
                                         << "";
        // The closing tag of zv_object-2 stands behind the list and must not count. The walk stops
        // at that element, so zv_object-3 is not reached although it is complete.
        QTest::newRow("unclosed element ends the walk")
            << "<zv_object-1>a</zv_object-1><zv_object-2>b<zv_object-3>c</zv_object-3>"
            << "</zv_object-2>";
        // The next ">" after the unfinished name belongs to the closing tag of the list. A reader
        // working on the whole text must not run over that border to finish the name.
        QTest::newRow("name unfinished inside the list") << "<zv_object-1>a</zv_object-1><zv_object-2"
                                                         << "><zv_object-2>b</zv_object-2>";
        QTest::newRow("elements after the list are not its own") << "<zv_object-1>a</zv_object-1>"
                                                                 << "<zv_object-2>b</zv_object-2>";
        // The walk goes on behind the closing tag of zv_object-1, so what lies inside its value is
        // not named.
        QTest::newRow("nested prefix") << "<zv_object-1><zv_object-2>b</zv_object-2></zv_object-1>"
                                       << "";
        QTest::newRow("empty list") << ""
                                    << "<zv_object-1>a</zv_object-1>";
        const QString padding = QString(5000, QLatin1Char('x'));
        // The value is long enough for the search of long texts, and a second closing tag of the
        // same name waits behind the list.
        QTest::newRow("long list") << "<zv_object-1>" + padding + "</zv_object-1><zv_object-2>b</zv_object-2>"
                                   << "</zv_object-1>";
    }
    void names_elements_by_prefix_as_the_walk_meets_them()
    {
        QFETCH(QString, list);
        QFETCH(QString, after);
        const zv_string screen("<zvid>s</zvid><object_list>" + list + "</object_list>" + after);
        // The reference: the walk over a copy of the list.
        const zv_string copy(screen.get_string("object_list"));
        QStringList walked;
        long long pos = 0;
        for (;;) {
            QString name = "zv_object";
            // Comparing positions is what ends this loop. Stopping at an empty value would miss
            // the elements behind an empty one.
            const long long before = pos;
            const QString value = copy.get_string_part_tag(pos, name);
            if (pos == before)
                break;
            if (!value.isEmpty())
                walked << name;
        }
        QCOMPARE(screen.get_part_tag_names("object_list", "zv_object"), walked);
        // The same elements without a list around them give no names.
        QCOMPARE(zv_string(after).get_part_tag_names("object_list", "zv_object"), QStringList());
        // Read in the walk for other keys: the same names, the keys as get_strings reads them.
        const QStringList keys({"zvid", "flagged", "object_list", "zv_object-2"});
        // The list starts with an entry that must vanish, which shows that names is replaced and
        // not added to, even when nothing is found.
        QStringList names("stale");
        QCOMPARE(screen.get_strings(keys, "object_list", "zv_object", names), screen.get_strings(keys));
        QCOMPARE(names, walked);
        QCOMPARE(zv_string(after).get_strings(keys, "object_list", "zv_object", names),
                 zv_string(after).get_strings(keys));
        QCOMPARE(names, QStringList());
        // A list never closed has no elements.
        zv_string("<object_list>" + list).get_strings(keys, "object_list", "zv_object", names);
        QCOMPARE(names, QStringList());
    }

    // The one walk (keys and the list's names together) against the plain readers, over texts made of
    // the fragments its shortcuts look at: tags cut short, closing tags of every length, a name running
    // into the list's closing tag, a ">" inside a name.
    void reads_in_one_walk_what_the_plain_readers_read()
    {
        // No fragment contains a space, so the split leaves each one whole, and joining them at
        // random yields tags that only come about where two fragments meet.
        const QStringList fragments =
            QStringLiteral("<object_list> </object_list> <zv_object-1> </zv_object-1> <zv_object-22> "
                           "</zv_object-22> <zv_object </ < > x <zvid> </zvid> <flagged> </flagged> "
                           "</object_lis <z> </z> <> </> <o> </o>")
                .split(QLatin1Char(' '));
        // The keys include the list itself, one of its elements and the empty key. No joining of
        // fragments can give "<a>", so a.b has to read as empty throughout.
        const QStringList keys({"zvid", "flagged", "z", "", "object_list", "zv_object-1", "a.b"});
        // The fixed seed gives the same texts in each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // Between 0 and 23 fragments are joined, so the empty text is among the cases.
            for (int n = int(random.bounded(24)); n > 0; --n)
                text += fragments.at(int(random.bounded(fragments.size())));
            const zv_string record(text);
            // The first list is also one of the keys and the second is not. The name "o" is also
            // the shortest a tag can have, apart from the empty one.
            for (const QString& list : {QStringLiteral("object_list"), QStringLiteral("o")}) {
                QStringList names("stale");
                const QStringList values = record.get_strings(keys, list, "zv_object", names);
                QStringList plain;
                for (const QString& key : keys)
                    plain << record.get_string(key);
                // The message carries the list and the text, which is all that is needed to turn a
                // failing round into a row of its own.
                QVERIFY2(values == plain && names == record.get_part_tag_names(list, "zv_object"),
                         qPrintable(list + QLatin1Char(' ') + text));
            }
        }
    }

    // A record whose values may hold elements named like its keys is read by its own elements: the
    // nested copy that a plain search finds first stands for nothing.
    void reads_own_elements_by_their_path_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QString shut = "<editor_pages><tutor_access><users_page>0</users_page><content_page>1"
                             "</content_page></tutor_access></editor_pages>";
        const QString copy = "<db_name><editor_pages><tutor_access><users_page>1</users_page></tutor_access>"
                             "</editor_pages></db_name>";
        // A plain search would enter the copy inside db_name and read 1. The record's own
        // editor_pages stands behind it and says 0.
        QTest::newRow("own right behind a nested copy")
            << copy + shut << "editor_pages.tutor_access.users_page"
            << "0";
        // Settling on the first editor_pages would give an empty value, because the copy has no
        // content_page.
        QTest::newRow("a right only the copy lacks")
            << copy + shut << "editor_pages.tutor_access.content_page"
            << "1";
        QTest::newRow("only a nested copy") << copy << "editor_pages.tutor_access.users_page"
                                            << "";
        // The rule holds at each step of the path: the b inside x is not a direct element of a, so
        // it is passed over.
        QTest::newRow("nested inside the own element") << "<a><x><b>no</b></x><b>yes</b></a>"
                                                       << "a.b"
                                                       << "yes";
        QTest::newRow("missing") << "<a>1</a>"
                                 << "b"
                                 << "";
        QTest::newRow("no closing tag") << "<a>1"
                                        << "a"
                                        << "";
    }

    void reads_own_elements_by_their_path()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(zv_string(text).get_own_string(key), expected);
    }

    void splits_lists()
    {
        const zv_string record("<l>a,,b,</l>");
        QCOMPARE(record.get_clean_list("l", ","), QStringList({"a", "b"}));
        // Empty parts are kept, so places in the list still match places in the text: "a,,b,"
        // gives four entries, the last one for what follows the final comma.
        QCOMPARE(record.get_gap_list("l", ","), QStringList({"a", "", "b", ""}));
        QCOMPARE(record.get_clean_list("missing", ","), QStringList());
        // A missing element gives one empty entry, not an empty list, so its size cannot show
        // whether there was anything.
        QCOMPARE(record.get_gap_list("missing", ","), QStringList({""}));
        // The separator is plain text of any length and may look like a tag.
        QCOMPARE(zv_string("<m>1<z6v>2</m>").get_gap_list("m", "<z6v>"), QStringList({"1", "2"}));
    }

    void takes_bytes_up_to_zero()
    {
        zv_string record("<a>1</a>");
        // The length is given because the array would otherwise end at the zero byte: 9 bytes for
        // b, 1 for the zero and 11 for c make 21. Without it the test would pass no matter how
        // add_bytes treats a zero.
        record.add_bytes(QByteArray("<b>\xc3\xa9</b>\0<c>lost</c>", 21));
        QCOMPARE(record.m_text, QString::fromUtf8("<a>1</a><b>\xc3\xa9</b>"));
        record.set_bytes(QByteArray("x\0y", 3));
        QCOMPARE(record.m_text, QString("x"));
        QVERIFY(!record.is_empty());
        // Setting an empty array clears the text instead of leaving the old one.
        record.set_bytes(QByteArray());
        QVERIFY(record.is_empty());
    }

    void replaces_everywhere_without_regard_to_tags()
    {
        zv_string record("<a>x</a><b>xx</b>");
        // Every match is replaced, both in the second value too, whereas set and remove touch the
        // first element alone.
        record.replace("x", "y");
        QCOMPARE(record.m_text, QString("<a>y</a><b>yy</b>"));
    }

    void copies_are_independent()
    {
        zv_string original("<k>1</k>");
        original.m_log_path = "/logs/";
        // A copy takes the log path along with the text, but a later write to the copy must not
        // show in the original.
        zv_string copy = original;
        copy.set("k", "2");
        QCOMPARE(original.get_string("k"), QString("1"));
        QCOMPARE(copy.m_log_path, QString("/logs/"));
        QVERIFY(zv_string("x").m_log_path.isEmpty() && zv_string().m_log_app_suffix.isEmpty());
    }
};

// The generated main sets up a QCoreApplication, so the test runs without a display. The moc file
// has to be included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(test_zv_string)
#include "test_zv_string.moc"
