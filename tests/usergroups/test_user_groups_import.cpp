// Import files into the create table, one case folder each under import_cases/: the file's bytes
// ("input"), the rows the table held before ("before.txt", tab-separated; one empty row when absent)
// and, in "expected.txt", the rows afterwards as "name|description" and the message shown.
#include "usergroups_fixture.h"

#include "../common/zv_create_run.h"
#include "../common/zv_import_case.h"
#include "zv_page_common.h"

#include <QComboBox>
#include <QDirIterator>
#include <QTableWidget>

using namespace ug;

namespace {

// Ends in a slash because the case name, and then each file name inside the case folder, is
// appended directly to it.
const QString cases = QStringLiteral(ZV_SOURCE_DIR "/tests/usergroups/import_cases/");

// A file that can't be opened gives the same empty string as an empty one. imports_case() relies
// on this to treat a missing "before.txt" as "leave the table as it is".
QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The cell's text with line feeds and tabs written as \n and \t, so that a row stays one line.
QString cell(QTableWidget* table, int row, int column)
{
    // item() is null for a cell that was never filled, so such a cell and one holding empty text
    // compare as equal.
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().replace('\n', "\\n").replace('\t', "\\t") : QString();
}

} // namespace

class test_user_groups_import : public QObject
{
    Q_OBJECT

private slots:
    void imports_case_data();
    void imports_case();
    void imports_more_rows_than_typed_rows_reach();
    void refuses_a_file_it_cannot_open();
    void imports_its_own_export_back();
    void creates_many_imported_rows_in_slices();
};

void test_user_groups_import::imports_case_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("slice");
    QDir dir(cases);
    // Each folder yields two data rows: a folder "x" becomes "x" with slice 0, the run in one go,
    // and "x row by row" with slice 1. Both must end in the same table and message, since they
    // share one expected.txt.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QTest::newRow(qPrintable(name)) << cases + name + "/" << 0;
        QTest::newRow(qPrintable(name + " row by row")) << cases + name + "/" << 1;
    }
    // A wrong path gives an empty list rather than an error, so without this check the cases could
    // go unread unnoticed.
    QVERIFY(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 0);
}

void test_user_groups_import::imports_case()
{
    QFETCH(QString, folder);
    QFETCH(int, slice);
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_user_groups::msg_display);
    fixture.log_on(5);
    QTableWidget* table = page.m_create_table;
    const QString before = read_text(folder + "before.txt");
    if (!before.isEmpty()) {
        // Skipping empty parts keeps the line feed at the end of the file from adding a row. The
        // table's row count is set outright, so the rows it had after log-on don't count.
        const QStringList rows = before.split('\n', Qt::SkipEmptyParts);
        table->setRowCount(rows.size());
        for (int row = 0; row < rows.size(); ++row) {
            // value() gives an empty string for a missing field, so a line without a tab fills the
            // name and leaves the description empty.
            const QStringList fields = rows.at(row).split('\t');
            table->setItem(row, 2, new QTableWidgetItem(fields.value(0)));
            table->setItem(row, 3, new QTableWidgetItem(fields.value(1)));
        }
    }
    answers.paths << folder + "input";
    // Row by row the rows go in from the event loop, the table and its buttons closed meanwhile.
    page.m_create_run->m_slice_rows = slice;
    page.create_import_slot();
    // With slice 0, or few enough rows, the run may be over already; the closed state can only be
    // checked while it is still going on. The wait below spins the event loop that the remaining
    // slices need.
    if (page.m_create_run->running()) {
        QVERIFY(!table->isEnabled());
        QVERIFY(!page.m_import_button->isEnabled());
        QVERIFY(!page.m_create_button->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!page.m_create_run->running(), 20000);
    }
    QVERIFY(table->isEnabled());
    QVERIFY(page.m_import_button->isEnabled());

    QStringList result;
    for (int row = 0; row < table->rowCount(); ++row)
        result << cell(table, row, 2) + "|" + cell(table, row, 3);
    const QString key = messages.isEmpty() ? QString() : messages.last().at(0).toString();
    // The last non-empty line is the message and the lines before it are the rows, so "A|B", "C|"
    // and a message make two expected rows. An empty table row reads "|" and so isn't lost when
    // empty parts are skipped. The file must have at least one line, as takeLast() needs a list
    // that isn't empty.
    QStringList expected = read_text(folder + "expected.txt").split('\n', Qt::SkipEmptyParts);
    const QString message = zv_import_case_message(expected.takeLast(), text);
    QCOMPARE(result, expected);
    QCOMPARE(key, message);
    QCOMPARE(page.m_last_import_directory, folder);
}

void test_user_groups_import::imports_more_rows_than_typed_rows_reach()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    fixture.log_on(5);
    QByteArray bytes;
    // The names run from "Group 0" to "Group 1004", one line per row and without a line of column
    // names.
    for (int i = 0; i < 1005; ++i)
        bytes += "Group " + QByteArray::number(i) + "\tImported\n";
    QFile file(fixture.m_home.path() + "/many.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is still buffered; the import opens the file by name and would
    // otherwise read a shorter one.
    file.close();
    answers.paths << file.fileName();
    page.create_import_slot();
    QCOMPARE(page.m_create_table->rowCount(), 1005);
    // Row 1004 is the last of the 1005 rows. Clicking into its name cell must not append another
    // empty row at this size.
    page.create_cell_clicked(1004, 2);
    QCOMPARE(page.m_create_table->rowCount(), 1005);
}

void test_user_groups_import::refuses_a_file_it_cannot_open()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_user_groups::msg_display);
    fixture.log_on(5);
    // The path has backslashes, while the remembered folder is expected with forward slashes and a
    // slash at its end. The folder is kept even though the file could not be opened.
    answers.paths << "C:\\nowhere\\missing.txt";
    page.create_import_slot();
    QCOMPARE(messages.last().at(0).toString(), text("problem_opening_file"));
    QCOMPARE(page.m_last_import_directory, QString("C:/nowhere/"));
    QCOMPARE(page.m_create_table->rowCount(), 1);

    // Cancelled: nothing changes.
    page.create_import_slot();
    // The one path in the answers went to the first import, so this second file dialog comes back
    // without one.
    QCOMPARE(page.m_last_import_directory, QString("C:/nowhere/"));
}

void test_user_groups_import::imports_its_own_export_back()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_user_groups::msg_display);
    // The values hold the characters that separate or quote fields in a text file: comma, quotes,
    // tab and line feed. The next record starts with a quote, which a reader could take for the
    // start of a quoted field.
    fixture.m_groups->amend_record(item("zvid", zvid("ug", 6)) + item("name", "Sales, north") +
                                   item("description", "Says \"hi\"\tand\nmore") +
                                   item("account_id", account_item(1)) + item("status", "1"));
    fixture.m_groups->amend_record(group(7, "\"Quoted\" start", account_item(1)));
    fixture.log_on(5);
    QStringList found;
    for (int row = 0; row < page.m_found_table->rowCount(); ++row)
        found << cell(page.m_found_table, row, 2) + "|" + cell(page.m_found_table, row, 3);
    // Makes sure the special characters reached the found table, since the final comparison only
    // shows that both tables agree. The tab and line feed appear escaped because cell() writes
    // them so.
    QVERIFY(found.contains("Sales, north|Says \"hi\"\\tand\\nmore"));

    const QString path = fixture.m_home.path() + "/groups.txt";
    answers.paths << path;
    // What to export and which rows are both chosen before the button slot runs, which then writes
    // the file to the path queued above.
    page.m_global_edit_what.m_combo_box->setCurrentIndex(
        page.m_global_edit_what.m_combo_box->findData("export_list_as_text"));
    page.m_global_edit_range.m_combo_box->setCurrentIndex(
        page.m_global_edit_range.m_combo_box->findData("all"));
    page.global_edit_button_slot(true);

    // The export used up the first path, so the import's file dialog needs it queued again.
    answers.paths << path;
    messages.clear();
    page.create_import_slot();
    QStringList imported;
    for (int row = 0; row < page.m_create_table->rowCount(); ++row)
        imported << cell(page.m_create_table, row, 2) + "|" + cell(page.m_create_table, row, 3);
    QCOMPARE(imported, found);
    QCOMPARE(messages.last().at(0).toString(), text("import_report_left_out") + " " +
                                                   text("import_report_line") + " 1 (" +
                                                   text("import_reason_column_names") + ").");
}

// More rows than a slice: the create run checks them a slice at a time from the event loop, the table
// taking no edits meanwhile and the progress shown, and sends byte for byte what the run in one go
// sends; a refused row in the last slice still stops the whole command.
void test_user_groups_import::creates_many_imported_rows_in_slices()
{
    // Row 7 is "sales", which differs only in case from the group put into the table below, and
    // row 11 carries an ampersand. With slices of 5 the 23 rows fall into 5, 5, 5, 5 and 3.
    QByteArray lines;
    for (int i = 0; i < 23; ++i)
        lines += (i == 7 ? QByteArray("sales") : "imported group " + QByteArray::number(i)) + "\tyear " +
                 QByteArray::number(i % 4) + (i == 11 ? " & more" : "") + "\n";
    // Builds a new fixture for each call, so that the runs being compared start from the same
    // tables and share no page state.
    auto run = [](const QByteArray& file_lines, int slice) {
        page_fixture fixture;
        fixture.m_groups->amend_record(group(1, "Sales", account_item(1)));
        fixture.log_on(5);
        zv_page_user_groups& page = *fixture.m_page;
        QComboBox* accounts = page.m_create_account.m_combo_box;
        accounts->setCurrentIndex(accounts->findData(zvid("ac", 1)));
        return zv_run_create(page, fixture.m_home.path(), file_lines, slice,
                             &zv_page_user_groups::create_user_groups_slot);
    };
    const zv_create_run at_once = run(lines, 0);
    const zv_create_run sliced = run(lines, 5);
    zv_compare_sliced_create(sliced, at_once, text("create_checking_rows_message"), 23);
    // A failed check inside the helper returns from the helper only, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;
    const QString block =
        "<user_group>\n\t<name>%1</name>\n\t<description>%2</description>\n\t<account_id><a>" +
        zvid("ac", 1) + "</a></account_id>\n\t<status>1</status>\n</user_group>";
    // A single command carries all the rows. Row 11, for example, becomes "Imported group 11" with
    // "Year 3 & more", because 11 % 4 is 3; first letters arrive as capitals.
    QString expected = "<cmd>editor_new_user_groups</cmd>";
    for (int i = 0; i < 23; ++i)
        expected += block.arg(i == 7 ? QString("Sales") : "Imported group " + QString::number(i),
                              "Year " + QString::number(i % 4) + (i == 11 ? " & more" : ""));
    QCOMPARE(sliced.sent, QStringList{expected});

    // The refused line is row 24, so with slices of 5 it is reached in the fifth slice, after 23
    // good rows have been checked. Still nothing may be sent, and the cells must end up as in the
    // run in one go.
    const QByteArray refused = lines + "x\tshort\n";
    const zv_create_run stopped = run(refused, 5);
    QVERIFY(stopped.sent.isEmpty());
    QCOMPARE(stopped.last_message, text("create_problems_warning"));
    QCOMPARE(stopped.cells, run(refused, 0).cells);
}

QTEST_MAIN(test_user_groups_import)
#include "test_user_groups_import.moc"
