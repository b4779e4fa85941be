// Identifiers, whole files, folders, number texts, stored dates and file names.
#include "../common/zv_failing_writes.h"
#include "../common/zv_test_home.h"
#include "zv_string.h"
#include "zv_write_failure.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Checks the text class zv_string through its public calls: making identifiers, whole-file load
// and save, folder look-up, number and date texts, file names and the escaping of typed text. The
// slots share one temporary folder, which also stands in for the user's home, so initTestCase must
// run before them. Tests that list a folder's content work in a subfolder of their own, since
// files saved by other slots stay in the shared one. Slots ending in _data supply the rows for the
// slot of the same name, which runs once for each row.
class test_zv_string_utils : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // A failed QVERIFY here returns from this helper and not from the calling test, which goes on
    // with the failure recorded. The file is closed when the QFile goes out of scope, so the bytes
    // are on hand for a load straight afterwards.
    static void write_raw(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        zv_test_point_home(m_home.path());
        // Qt looks for the desktop folder's location in user-dirs.dirs under this path, so the
        // settings of whoever runs the tests must not be found there.
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
    }

    void makes_unique_ids()
    {
        const zv_string record("<k>1</k>");
        const QString first = record.generate_unique_id("db");
        // The shape is that of a random UUID after the prefix and a dash: the third group starts
        // with the version digit 4, the fourth with a variant digit from 8 to b.
        const QRegularExpression shape(
            "^db-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        QVERIFY2(shape.match(first).hasMatch(), qPrintable(first));
        QVERIFY(record.generate_unique_id("db") != first);
        // A UUID text has 36 characters, so "cnid" gives 4 + 1 + 36 = 41. An empty prefix still
        // keeps the dash: 0 + 1 + 36 = 37.
        QCOMPARE(record.generate_unique_id("cnid").size(), 41);
        QCOMPARE(record.generate_unique_id("").size(), 37);
        QCOMPARE(record.m_text, QString("<k>1</k>"));
    }

    void loads_and_saves_whole_files()
    {
        const QString path = m_home.filePath("record.txt");
        // The two bytes c3 a9 are one character in UTF-8, so saving and loading in different
        // encodings would show in the comparison below.
        zv_string record(QString::fromUtf8("<k>v\xc3\xa9</k>\n<l>2</l>"));
        QVERIFY(record.save_file(path));
        zv_string read("old");
        QVERIFY(read.load_file(path));
        QCOMPARE(read.m_text, record.m_text);

        zv_string appended("<a>1</a>");
        // With false as second argument the file's text goes after the text already held, instead
        // of replacing it.
        QVERIFY(appended.load_file(path, false));
        QCOMPARE(appended.m_text, "<a>1</a>" + record.m_text);

        // Saving replaces what the file held.
        QVERIFY(zv_string("x").save_file(path));
        QVERIFY(read.load_file(path));
        QCOMPARE(read.m_text, QString("x"));
    }

    void reads_files_as_text()
    {
        const QString path = m_home.filePath("raw.txt");
        // The length is given because the literal holds a zero byte, at which a plain C string
        // would end. On loading, the carriage return is dropped and the text stops at the zero, so
        // these six bytes become the three characters "a\nb".
        write_raw(path, QByteArray("a\r\nb\0c", 6));
        zv_string read;
        QVERIFY(read.load_file(path));
        QCOMPARE(read.m_text, QString("a\nb"));
    }

    void missing_file_fails_to_load()
    {
        const QString path = m_home.filePath("missing.txt");
        zv_string replaced("old");
        // A failed replacing load still empties the object, so a caller can't mistake the old text
        // for the file's. A failed appending load, below, leaves the text as it was.
        QVERIFY(!replaced.load_file(path));
        QVERIFY(replaced.is_empty());
        zv_string kept("old");
        QVERIFY(!kept.load_file(path, false));
        QCOMPARE(kept.m_text, QString("old"));
    }

    void unwritable_file_fails_to_save()
    {
        // Saving doesn't create missing parent folders; callers have to make them first.
        QVERIFY(!zv_string("x").save_file(m_home.filePath("no/such/folder/file.txt")));
    }

    // A write that fails half way (a full disk) is reported and leaves the old file and nothing else.
    void failing_write_keeps_the_old_file()
    {
        QDir().mkpath(m_home.filePath("kept"));
        const QString path = m_home.filePath("kept/record.txt");
        QVERIFY(zv_string("<a>old</a>").save_file(path));
        {
            // The inner block ends the failure before the file is read back and the folder listed.
            zv_write_failure failure;
            QVERIFY(!zv_string(QString(5000, 'x')).save_file(path));
        }
        zv_string read;
        QVERIFY(read.load_file(path));
        QCOMPARE(read.m_text, QString("<a>old</a>"));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // fail the test.
        QCOMPARE(QDir(m_home.filePath("kept")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"record.txt"});
    }

    void keeps_the_old_file_when_the_disk_refuses_data()
    {
        QTest::addColumn<int>("error");
        // The values streamed into a row must have exactly the column's type, hence the LL
        // suffixes below.
        QTest::addColumn<long long>("allowed");
        // Whether the file takes the new text: a folder that takes no new file still lets its file be
        // written in place.
        QTest::addColumn<bool>("saved");
        QTest::newRow("disk full") << ENOSPC << 0LL << false;
        QTest::newRow("disk full half way") << ENOSPC << 3000LL << false;
        QTest::newRow("folder not writable") << EACCES << 0LL << true;
        QTest::newRow("read-only file system") << EROFS << 0LL << false;
    }

    // A settings file saved on a disk that refuses it: the save says so and the old file is kept whole,
    // with nothing beside it; or the new one is saved whole.
    void keeps_the_old_file_when_the_disk_refuses()
    {
        QFETCH(int, error);
        QFETCH(long long, allowed);
        QFETCH(bool, saved);
        const QString folder = m_home.filePath(QStringLiteral("refused"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/settings.txt");
        QVERIFY(zv_string("<a>old</a>").save_file(path));
        {
            const zv_failing_writes::scope disk(folder, allowed, error);
            QCOMPARE(zv_string(QString(5000, 'x')).save_file(path), saved);
            // Proves that the disk really refused something. Without it, the row that expects a
            // successful save would also pass if the failure had never taken effect.
            QVERIFY(zv_failing_writes::refused() > 0);
        }
        zv_string read;
        QVERIFY(read.load_file(path));
        QCOMPARE(read.m_text, saved ? QString(5000, 'x') : QString("<a>old</a>"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.txt"});
        // The rows share this folder name, so each one clears it for the next. A failed check
        // above returns early and leaves it behind.
        QDir(folder).removeRecursively();
    }

    void finds_user_folders()
    {
        const zv_string any;
        QCOMPARE(any.find_folder(folder_library), m_home.path() + "/data/");
        const QString desktop = any.find_folder(folder_desktop);
        QVERIFY2(desktop.startsWith(m_home.path()) && desktop.endsWith("/"), qPrintable(desktop));
        // Numbers that name no known folder give an empty text rather than some default path.
        QCOMPARE(any.find_folder(static_cast<e_folder_type>(2)), QString());
        QCOMPARE(any.find_folder(static_cast<e_folder_type>(-1)), QString());
    }

    void groups_digits_with_commas_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with fraction") << "1234567.891"
                                       << "1,234,567.891";
        QTest::newRow("four digits") << "1234"
                                     << "1,234";
        QTest::newRow("six digits") << "123456"
                                    << "123,456";
        QTest::newRow("seven digits") << "1234567"
                                      << "1,234,567";
        QTest::newRow("three digits") << "123"
                                      << "123";
        QTest::newRow("already grouped") << "12,345"
                                         << "12,345";
        // Grouping counts from the decimal point leftwards; the digits after it get no commas,
        // however many there are.
        QTest::newRow("long fraction untouched") << "12.345678"
                                                 << "12.345678";
        QTest::newRow("empty") << ""
                               << "";
    }
    void groups_digits_with_commas()
    {
        QFETCH(QString, number);
        QFETCH(QString, expected);
        // The overload with an argument returns the result, while the one without changes the
        // object's own text. Both must agree.
        QCOMPARE(zv_string().insert_commas(number), expected);
        zv_string text(number);
        text.insert_commas();
        QCOMPARE(text.m_text, expected);
    }

    void writes_hundredths_data()
    {
        QTest::addColumn<long long>("hundredths");
        QTest::addColumn<QString>("expected");
        QTest::newRow("many") << 12345LL << "123.45";
        QTest::newRow("one") << 100LL << "1.00";
        QTest::newRow("five") << 5LL << "0.05";
        QTest::newRow("zero") << 0LL << "0.00";
        // Dividing -5 by 100 gives 0, which has no sign, so the minus has to be written separately
        // from the whole part.
        QTest::newRow("minus five") << -5LL << "-0.05";
        QTest::newRow("minus many") << -12345LL << "-123.45";
        // The smallest long long has no positive counterpart in its type, so simply negating it
        // before splitting off the hundredths would overflow.
        QTest::newRow("smallest") << std::numeric_limits<long long>::min() << "-92233720368547758.08";
    }
    void writes_hundredths()
    {
        QFETCH(long long, hundredths);
        QFETCH(QString, expected);
        QCOMPARE(zv_string().insert_decimal_place(hundredths), expected);
        QCOMPARE(zv_string().insert_decimal_place(QString::number(hundredths)), expected);
    }

    void writes_stored_dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stamp") << "<t>20240131235959</t>"
                               << "31/01/2024";
        QTest::newRow("missing") << "<u>20240131235959</u>"
                                 << "";
        QTest::newRow("malformed") << "<t>2024013123</t>"
                                   << "";
        // Has the full fourteen digits but names 31 February, so checking the length alone
        // wouldn't reject it.
        QTest::newRow("impossible day") << "<t>20240231120000</t>"
                                        << "";
    }
    void writes_stored_dates()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const zv_string record(text);
        QCOMPARE(record.get_date("t", "dd/MM/yyyy"), expected);
        // The overload without a format returns a date-time, which must be invalid in just those
        // rows where the formatted text is empty.
        QCOMPARE(record.get_date("t").isValid(), !expected.isEmpty());
    }

    void writes_dates_given_as_numbers()
    {
        const zv_string any;
        QCOMPARE(any.get_date(20240305140709LL, "dd/MM/yyyy hh:mm:ss"), QString("05/03/2024 14:07:09"));
        QCOMPARE(any.get_date(0LL, "yyyy"), QString());
        QCOMPARE(zv_string("<t>20240305140709</t>").get_date("t"),
                 QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    }

    void cleans_file_names()
    {
        const zv_string any;
        // The slash and the brackets go, while the space and the dot stay.
        QCOMPARE(any.check_file_name("a/b (1).txt"), QString("ab 1.txt"));
        QCOMPARE(any.check_file_name("x\\y&z*<w>=v"), QString("xyzwv"));
    }

    void keeps_typed_text_exactly_in_its_stored_form_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "Exam 1"
                               << "Exam 1";
        QTest::newRow("closing tag") << "See </zvml> and <b>"
                                     << "See &lt;/zvml&gt; and &lt;b&gt;";
        QTest::newRow("forged element") << "Exam</name><c_type>4</c_type><name>F"
                                        << "Exam&lt;/name&gt;&lt;c_type&gt;4&lt;/c_type&gt;&lt;name&gt;F";
        // The ampersand has to be escaped as well. Otherwise a typed "&lt;" and a typed "<" would
        // be stored alike, and reading back couldn't tell them apart.
        QTest::newRow("entity typed") << "&lt;"
                                      << "&amp;lt;";
        QTest::newRow("ampersand") << "a & b"
                                   << "a &amp; b";
        QTest::newRow("lone angle") << "a < b"
                                    << "a &lt; b";
        QTest::newRow("quotes") << "\"q\" 'r'"
                                << "\"q\" 'r'";
        QTest::newRow("empty") << ""
                               << "";
    }

    void keeps_typed_text_exactly_in_its_stored_form()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(zv_string::stored_text(typed), stored);
        QCOMPARE(zv_string::typed_text(stored), typed);
        QVERIFY(!zv_string::stored_text(typed).contains(QLatin1Char('<')));

        // A record holding the stored form reads back the whole value and keeps its other elements.
        zv_string record("<a>1</a>");
        // The record has no such element yet, so this also covers adding one beside an existing
        // element.
        record.set("name", zv_string::stored_text(typed));
        QCOMPARE(zv_string::typed_text(record.get_string("name")), typed);
        QCOMPARE(record.get_string("a"), QString("1"));
    }

    void filters_windows_dashes()
    {
        // 0x96 is the en dash in Windows-1252 but a control character in Unicode. The second one,
        // at the very end, shows that the replacement covers more than the first match and reaches
        // the last character.
        zv_string text(QString("a") + QChar(0x96) + "b" + QChar(0x96));
        text.filter();
        QCOMPARE(text.m_text, QString("a-b-"));
    }
};

QTEST_GUILESS_MAIN(test_zv_string_utils)
#include "test_zv_string_utils.moc"
