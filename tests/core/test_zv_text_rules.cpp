// What a reader sees of a typed text, and which names from outside are one plain file name.
#include "zv_string.h"
#include "zv_text_rules.h"

#include <QDirIterator>
#include <QtTest>

namespace {

// The parameter is one UTF-16 unit, so only characters up to U+FFFF fit; a character beyond that
// has to be built from UTF-32, as the row outside the basic plane does.
QString repeated(char16_t c, int count)
{
    return QString(count, QChar(c));
}

// Fifteen of each character that shows nothing, as a text that must hold 15 characters would get them.
const QList<QPair<const char*, char16_t>> invisible_kinds = {
    {"zero-width space", 0x200b},
    {"byte-order mark", 0xfeff},
    {"word joiner", 0x2060},
    {"zero-width joiner", 0x200d},
    {"soft hyphen", 0x00ad},
    {"combining acute", 0x0301},
    {"Mongolian vowel separator", 0x180e},
    {"Hangul filler", 0x3164},
    {"no-break space", 0x00a0},
    {"narrow no-break space", 0x202f},
    {"right-to-left override", 0x202e},
    {"variation selector", 0xfe0f},
};

} // namespace

// Qt Test pairs each slot with the slot of the same name plus "_data" and runs it once per row, so
// the two must be renamed together, and the column names and types must match the QFETCH lines.
class test_zv_text_rules : public QObject
{
    Q_OBJECT

private slots:
    void counts_what_a_reader_sees_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seen");
        for (const auto& kind : invisible_kinds)
            QTest::newRow(kind.first) << repeated(kind.second, 15) << 0;
        QTest::newRow("plain") << "fifteen letters" << 15;
        // Blanks at the ends count nothing and the inner run of space, tab, no-break space and
        // space counts once: a, one blank, b make 3.
        QTest::newRow("blanks at the ends and runs of them") << "  a \t\u00a0 b  " << 3;
        QTest::newRow("zero-width between letters") << "a\u200bb\u200dc\u00add" << 4;
        QTest::newRow("a letter and its combining marks") << QString("e\u0301\u0323x") << 2;
        // Each of the two characters is a surrogate pair, so the QString has size 4; the count of
        // 2 holds only if whole code points are counted.
        QTest::newRow("letters outside the basic plane") << QString::fromUcs4(U"\U0001F600\U0001F600") << 2;
        // The text is 15 units long, but the 14 marks all join the one letter.
        QTest::newRow("a marks-only text behind a letter") << "a" + repeated(0x0301, 14) << 1;
        // Unicode classes U+2800 as a symbol, not as a space, so a test for white space alone
        // would count it.
        QTest::newRow("the braille blank") << repeated(0x2800, 4) << 0;
    }

    void counts_what_a_reader_sees()
    {
        QFETCH(QString, text);
        QFETCH(int, seen);
        QCOMPARE(zv_text_rules::seen_length(text), seen);
    }

    // A password counts as it is stored: "ab" and two no-break spaces is a password of two.
    void counts_a_password_once_it_is_folded()
    {
        QCOMPARE(zv_text_rules::seen_length(zv_string::folded_password("ab\u00a0\u00a0")), 2);
        QCOMPARE(zv_text_rules::seen_length(zv_string::folded_password(repeated(0x200b, 4))), 0);
        QCOMPARE(zv_text_rules::seen_length(zv_string::folded_password(repeated(0x200d, 4))), 0);
        // Nine characters are typed and 8 are expected: the fold has to drop the inner blank,
        // which the count alone would keep as one, as in "fifteen letters".
        QCOMPARE(zv_text_rules::seen_length(zv_string::folded_password("Pass Word")), 8);
    }

    // The two lists mark the rule's edges: "com10" and "console.ico" pass where "COM1.ico" and
    // "con" do not, and a leading blank passes where a trailing one does not. U+00BD passes
    // although its compatibility form holds the fraction slash that is refused when written
    // itself.
    void takes_only_plain_file_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        // Each name is also its row's label, so a failure shows which name it was. Full-width and
        // leader dots are here because compatibility normalization turns them into plain dots:
        // U+2025 becomes "..".
        for (const char* name : {"\u2215etc\u2215x.ico",
                                 "a\u2044b.ico",
                                 "a\u29f5b.ico",
                                 "\uff0e\uff0e\uff0f",
                                 "x\uff0fy",
                                 "\u2024\u2024",
                                 "\u2025",
                                 "x.ico:evil",
                                 "a:b",
                                 "CON",
                                 "con",
                                 "NUL.ico",
                                 "nul .txt",
                                 "COM1.ico",
                                 "lpt9",
                                 "CONIN$",
                                 "x.ico.",
                                 "x.ico ",
                                 "a|b?.ico",
                                 "a*.ico",
                                 "a<b",
                                 "a>b",
                                 "a\"b",
                                 "a/b",
                                 "a\\b",
                                 "\u202etxt.exe.ico",
                                 "a\u2066b",
                                 "\u200b",
                                 "a\u200bb.ico",
                                 "a\ufeff.ico",
                                 "   ",
                                 "\u3000\u00a0",
                                 ".",
                                 "..",
                                 "...",
                                 "",
                                 "a\nb",
                                 "a\tb",
                                 "a\u2028b",
                                 "\u3164",
                                 "COM\u00b9"})
            QTest::newRow(name) << QString::fromUtf8(name) << false;
        QTest::newRow("longer than 255") << QString(256, 'a') << false;
        // What the seed, the fixtures, the station's ids and users' own files name stays plain.
        for (const char* name : {"style.txt",
                                 "style.q",
                                 "a.png",
                                 "Extra.png",
                                 "zovira_default",
                                 "site.ico",
                                 "site",
                                 "My style 2",
                                 "v-editor-0",
                                 "ce-0f8fa2c1-8d1c-4b36-9c5e-1b2d3e4f5a6b",
                                 "zv_special_template",
                                 "r\u00e9sum\u00e9.ico",
                                 "re\u0301sume\u0301.ico",
                                 "\u00bd.ico",
                                 "\u65e5\u672c\u8a9e.ico",
                                 ".hidden",
                                 " leading blank.ico",
                                 "console.ico",
                                 "com10",
                                 "a.b.c"})
            QTest::newRow(name) << QString::fromUtf8(name) << true;
    }

    void takes_only_plain_file_names()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(zv_text_rules::plain_file_name(name), plain);
    }

    // Every file and folder of the personal database's seed keeps a plain name.
    void keeps_the_seeds_names_plain()
    {
        // The dot entries must stay out of the walk, since "." and ".." are names that the rule
        // refuses.
        QDirIterator it(QStringLiteral(ZV_SOURCE_DIR "/resources/pdb"),
                        QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        int names = 0;
        while (it.hasNext()) {
            it.next();
            // Only the last part of the path is judged, because a whole path holds slashes and
            // would be refused; the path serves the failure message.
            QVERIFY2(zv_text_rules::plain_file_name(it.fileName()), qPrintable(it.filePath()));
            ++names;
        }
        // A missing or empty folder gives the iterator nothing, and the loop would then pass
        // without checking a name.
        QVERIFY(names > 10);
    }
};

// No application object is created, so a slot added here cannot rely on one or on its event loop.
QTEST_APPLESS_MAIN(test_zv_text_rules)
#include "test_zv_text_rules.moc"
