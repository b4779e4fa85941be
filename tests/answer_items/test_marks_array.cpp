// The stored form of accepted answers: reading menu, field and drag entries, and the row writer, which
// keeps any typed answer exactly.
#include "zv_marks_array.h"

#include <QtTest>

using namespace zv_marks_array;

// Checks the functions that turn a stored answer list into entries and back, without a screen or
// widgets. The reading tests compare a text with the answers and whole-number marks expected from
// it; the writing tests replace one answer or mark in a text and compare the new text. The round
// trips join both directions, so a change to the escaping or the separators has to be made in
// reader and writer together. Marks are stored in hundredths, and drag records share the entry
// separator but hold tagged values instead of an answer and a mark.
class test_marks_array : public QObject
{
    Q_OBJECT

private slots:
    void reads_entries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QList<int>>("marks");
        QTest::newRow("two") << "Paris<q3m>100<z6v>Lyon<q3m>0" << true << QStringList{"Paris", "Lyon"}
                             << QList<int>{100, 0};
        // Empty pieces around separators make no entry, so positions count real entries only: here
        // a is entry 0 and b is entry 1.
        QTest::newRow("empty pieces dropped")
            << "<z6v>a<q3m>5<z6v><z6v>b<q3m>-5<z6v>" << false << QStringList{"a", "b"} << QList<int>{5, -5};
        QTest::newRow("menu drops blank answers")
            << " <q3m>50<z6v>a<q3m>1" << true << QStringList{"a"} << QList<int>{1};
        QTest::newRow("field keeps blank answers")
            << " <q3m>50<z6v>a<q3m>1" << false << QStringList{" ", "a"} << QList<int>{50, 1};
        QTest::newRow("no mark part") << "a" << false << QStringList{"a"} << QList<int>{0};
        // For a menu, a has no mark part and b has an empty one, so both go and only c stays. The
        // row before shows that a field keeps such an answer with mark 0.
        QTest::newRow("menu drops answers without a mark")
            << "a<z6v>b<q3m><z6v>c<q3m>7" << true << QStringList{"c"} << QList<int>{7};
        QTest::newRow("mark not a number") << "a<q3m>x" << false << QStringList{"a"} << QList<int>{0};
        // The fraction is cut toward zero, not rounded: -150.7 gives -150, where rounding would
        // give -151.
        QTest::newRow("decimal mark truncated")
            << "a<q3m>-150.7" << false << QStringList{"a"} << QList<int>{-150};
        QTest::newRow("empty") << "" << true << QStringList{} << QList<int>{};
        // Decoding runs once. The second answer is stored as an escaped ampersand followed by the
        // rest of an entity, and must come back as the entity the user typed; a second pass would
        // turn it into a bare angle bracket.
        QTest::newRow("stored form read as typed") << "x &lt;/y&gt;<q3m>5<z6v>&amp;lt;<q3m>1" << true
                                                   << QStringList{"x </y>", "&lt;"} << QList<int>{5, 1};
        // Stored raw before the stored form: the same unless it held an entity itself.
        QTest::newRow("older raw answers") << "a < b<q3m>1<z6v><b>x</b><q3m>2<z6v>&amp;<q3m>3" << false
                                           << QStringList{"a < b", "<b>x</b>", "&"} << QList<int>{1, 2, 3};
    }
    void reads_entries()
    {
        QFETCH(QString, text);
        QFETCH(bool, menu);
        QFETCH(QStringList, answers);
        QFETCH(QList<int>, marks);
        const QList<s_answer_entry> entries = read_entries(text, menu);
        QStringList read_answers;
        QList<int> read_marks;
        for (const s_answer_entry& entry : entries) {
            read_answers << entry.answer;
            read_marks << entry.mark;
        }
        QCOMPARE(read_answers, answers);
        QCOMPARE(read_marks, marks);
    }

    void reads_at_most_hundred_entries_and_padding_never_counts()
    {
        QStringList list;
        // Marks run from -1 to -120, so the hundredth entry, a99, has -100. A lowest mark of -100
        // therefore shows that the entries past the limit took no part.
        for (int i = 0; i < 120; ++i)
            list << QStringLiteral("a%1<q3m>%2").arg(i).arg(-(i + 1));
        const QList<s_answer_entry> entries = read_entries(list.join(entry_separator), false);
        QCOMPARE(entries.size(), 100);
        QCOMPARE(entries.last().answer, QStringLiteral("a99"));
        // All negative: the highest is the best of the entries, not a padding zero.
        QCOMPARE(highest_mark(entries), -1);
        QCOMPARE(lowest_mark(entries), -100);
        // With no entries there is no best one, and the result is 0.
        QCOMPARE(highest_mark({}), 0);
    }

    void writes_marks_in_hundredths_data()
    {
        QTest::addColumn<double>("mark");
        QTest::addColumn<QString>("text");
        // In binary floating point 0.29 times 100 falls just under 29, so plain truncation would
        // write 28.
        QTest::newRow("0.29") << 0.29 << "29";
        QTest::newRow("-1.5") << -1.5 << "-150";
        QTest::newRow("0.07") << 0.07 << "7";
        QTest::newRow("9999.99") << 9999.99 << "999999";
        QTest::newRow("-9999.99") << -9999.99 << "-999999";
        QTest::newRow("0") << 0.0 << "0";
        // A finer mark is not rounded to a whole hundredth when written. The reader cuts
        // fractions, so 100.5 would be read back as 100.
        QTest::newRow("1.005") << 1.005 << "100.5";
    }
    void writes_marks_in_hundredths()
    {
        QFETCH(double, mark);
        QFETCH(QString, text);
        QCOMPARE(mark_text(mark), text);
    }

    void row_writer_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("after");
        QTest::newRow("replace answer") << "a<q3m>5<z6v>b<q3m>0" << 1 << "c"
                                        << "a<q3m>5<z6v>c<q3m>0";
        // The gap is not padded: position 7 in a list of one makes the answer the second entry,
        // with mark 0.
        QTest::newRow("past the end appends") << "a<q3m>5" << 7 << "red"
                                              << "a<q3m>5<z6v>red<q3m>0";
        QTest::newRow("blanks normalised") << "" << 0 << "  big   red  car "
                                           << "big red car<q3m>0";
        // The entry stays with a blank answer instead of being removed, which would shift the
        // positions of any rows after it.
        QTest::newRow("deleted text keeps its mark") << "a<q3m>5" << 0 << ""
                                                     << "<q3m>5";
        QTest::newRow("empty pieces dropped") << "<z6v>a<q3m>5<z6v>" << 0 << "b"
                                              << "b<q3m>5";
        // Position 100 is past the hundred entries the reader takes, so the text comes back
        // unchanged, as it does for a negative position.
        QTest::newRow("out of range") << "a<q3m>5" << 100 << "b"
                                      << "a<q3m>5";
        QTest::newRow("negative") << "a<q3m>5" << -1 << "b"
                                  << "a<q3m>5";
    }
    void row_writer()
    {
        QFETCH(QString, before);
        QFETCH(int, position);
        QFETCH(QString, answer);
        QFETCH(QString, after);
        QCOMPARE(write_row_answer(before, position, answer), after);
    }

    void row_writer_sets_marks()
    {
        QCOMPARE(write_row_mark("a<q3m>5<z6v>b<q3m>0", 1, -0.29), QStringLiteral("a<q3m>5<z6v>b<q3m>-29"));
        // Marking a row of an empty list creates an entry with a blank answer; the mark 2 is
        // written as 200 hundredths.
        QCOMPARE(write_row_mark("", 0, 2), QStringLiteral("<q3m>200"));
    }

    void keeps_any_typed_answer_data()
    {
        // These answers hold single blanks only, because the writer folds runs of blanks and trims
        // the ends; a double blank would not come back as typed.
        QTest::addColumn<QString>("answer");
        QTest::newRow("angles") << "a < b > c";
        QTest::newRow("entry separator") << "a<z6v>b";
        QTest::newRow("mark separator") << "a<q3m>50";
        QTest::newRow("closing tag") << "x </marks_array>";
        QTest::newRow("markup") << "<b>bold</b>";
        QTest::newRow("entities typed") << "&lt; &amp;amp;";
    }
    void keeps_any_typed_answer()
    {
        QFETCH(QString, answer);
        // The mark writer works on the text the answer writer has just produced, so the escaped
        // answer must also survive being rewritten for a change of mark alone.
        const QString text = write_row_mark(write_row_answer("a<q3m>5", 1, answer), 1, 0.5);
        // The three angle brackets allowed are the structure itself: two mark separators and one
        // entry separator. A fourth would mean that a typed bracket was stored unescaped.
        QVERIFY2(!text.contains(QLatin1String("</")) && text.count(QLatin1Char('<')) == 3, qPrintable(text));
        const QList<s_answer_entry> entries = read_entries(text, true);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].answer, QStringLiteral("a"));
        QCOMPARE(entries[1].answer, answer);
        QCOMPARE(entries[1].mark, 50);
    }

    void reads_drag_records_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sid");
        QTest::addColumn<int>("mk");
        QTest::addColumn<int>("tg");
        QTest::newRow("full") << "<sid>o3</sid><mk>150</mk><tg>0</tg>"
                              << "o3" << 150 << 0;
        // Without a readable tg the record takes 2, the value of a ticked box, whereas a missing
        // or unreadable mk takes 0.
        QTest::newRow("missing tg is ticked") << "<sid>o3</sid><mk>150</mk>"
                                              << "o3" << 150 << 2;
        QTest::newRow("tg not a number is ticked") << "<sid>o3</sid><tg>x</tg>"
                                                   << "o3" << 0 << 2;
        QTest::newRow("mk truncated toward zero") << "<sid>o3</sid><mk>-2.9</mk>"
                                                  << "o3" << -2 << 2;
        QTest::newRow("mk not a number") << "<sid>o3</sid><mk>abc</mk>"
                                         << "o3" << 0 << 2;
        QTest::newRow("other tags ignored") << "<x>1</x><sid>o4</sid><mk>7</mk><tg>2</tg>"
                                            << "o4" << 7 << 2;
    }
    void reads_drag_records()
    {
        QFETCH(QString, text);
        QFETCH(QString, sid);
        QFETCH(int, mk);
        QFETCH(int, tg);
        const QList<s_drag_record> records = read_drag_records(text);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].sid, sid);
        QCOMPARE(records[0].mk, mk);
        QCOMPARE(records[0].tg, tg);
    }

    void drag_records_round_trip()
    {
        // The second record uses -50 and 0, neither of which is the value taken for a missing tag,
        // so a tag lost in writing would show up.
        const QList<s_drag_record> records{{"o1", 100, 2}, {"o2", -50, 0}};
        const QString text = write_drag_records(records);
        QVERIFY(text.contains(entry_separator));
        const QList<s_drag_record> read = read_drag_records(text);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[1].sid, QStringLiteral("o2"));
        QCOMPARE(read[1].mk, -50);
        QCOMPARE(read[1].tg, 0);
        QCOMPARE(read_drag_records("<z6v><z6v>").size(), 0);
    }
};

// No application object is created, since the functions under test work on strings and numbers
// alone.
QTEST_APPLESS_MAIN(test_marks_array)
#include "test_marks_array.moc"
