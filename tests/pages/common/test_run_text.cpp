// The create run reads every cell of many rows: its own steps for a cell's text give exactly what
// QString's give, without a copy where the text stays as it is.
#include <QTest>

#include "zv_page_common.h"

// Checks two text helpers against QString's own simplified() and toLower(), which serve as the
// expected values, so the data rows hold inputs only. The first helper must also share the input's
// buffer when nothing changes; the second works with a buffer that the caller passes in and reuses
// from text to text.
class test_run_text : public QObject
{
    Q_OBJECT

private slots:
    void simplifies_as_qstring_does_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QString();
        QTest::newRow("empty") << QString("");
        QTest::newRow("one letter") << QString("a");
        QTest::newRow("simple") << QString("Imported account 12");
        QTest::newRow("blank first") << QString(" a");
        QTest::newRow("blank last") << QString("a ");
        QTest::newRow("two blanks") << QString("a  b");
        QTest::newRow("a tab") << QString("a\tb");
        QTest::newRow("a line end") << QString("a\nb");
        QTest::newRow("a blank and a tab") << QString("a \tb");
        // The literal is split because a hex escape takes every hex digit that follows, and b is
        // one.
        QTest::newRow("no-break space") << QString::fromUtf8("a\xc2\xa0"
                                                             "b");
        QTest::newRow("ideographic space") << QString::fromUtf8("a\xe3\x80\x80"
                                                                "b");
        QTest::newRow("blanks alone") << QString("   ");
        QTest::newRow("a surrogate pair") << QString::fromUtf8("\xf0\x9f\x98\x80 x");
    }
    void simplifies_as_qstring_does()
    {
        QFETCH(QString, text);
        const QString simplified = zv_page_common::simplified_text(text);
        QCOMPARE(simplified, text.simplified());
        // QCOMPARE takes a null and an empty QString as equal, so nullness needs a check of its
        // own.
        QCOMPARE(simplified.isNull(), text.simplified().isNull());
        // Equal pointers prove that the buffer is shared and not copied; constData() does not
        // detach. Empty texts are left out.
        if (simplified == text && !text.isEmpty())
            QCOMPARE(simplified.constData(), text.constData());
    }

    void lower_cases_as_qstring_does_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("plain letters") << QStringList{"Imported Account 1", "abc", "ABC-12_z"};
        // After 23 characters in the shared room comes a text of one, then an empty one:
        // characters left over from the longer text must not show in the result.
        QTest::newRow("a longer, then a shorter")
            << QStringList{"Year 7 and Year 8 Group", "X", "", "Mid length"};
        // Plain texts follow the others, so the room is used again after a text beyond ASCII.
        QTest::newRow("letters beyond ASCII")
            << QStringList{QString::fromUtf8("\xc3\x84rger"), "Plain", QString::fromUtf8("\xc4\xb0stanbul"),
                           QString::fromUtf8("\xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91"), "Again plain"};
        // These signs border the letter ranges in ASCII. Setting bit 0x20 without a range check
        // would turn @ (0x40) into ` (0x60) and [ (0x5b) into {.
        QTest::newRow("signs around letters") << QStringList{"@[Z]`{a}", "\x7f"
                                                                         "A"};
    }
    void lower_cases_as_qstring_does()
    {
        QFETCH(QStringList, texts);
        // One room serves all texts of a row, in order; each result is compared before the next
        // call uses the room again.
        QString room;
        for (const QString& text : texts) {
            const QString before = text;
            QCOMPARE(zv_page_common::lower_case(text, room).toString(), text.toLower());
            QCOMPARE(text, before);
        }
    }
};

QTEST_MAIN(test_run_text)
#include "test_run_text.moc"
