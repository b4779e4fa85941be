// Import files into the accounts create table, one case folder each under import_cases/: the file's
// bytes ("input"), the rows the table held before ("before.txt": name, users, results and id number
// separated by tabs; one empty row when absent) and, in "expected.txt", the rows afterwards as
// "name|users|results|id number" ("-" for a cell without item) and the message key shown.
#include "accounts_fixture.h"

#include "../common/zv_create_run.h"
#include "../common/zv_import_case.h"

#include <QDateEdit>
#include <QTableWidget>

using namespace acc;

namespace {

const QString cases = QStringLiteral(ZV_SOURCE_DIR "/tests/accounts/import_cases/");

QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString cell(QTableWidget* table, int row, int column)
{
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QStringLiteral("-");
}

} // namespace

class test_accounts_import : public QObject
{
    Q_OBJECT

private slots:
    void imports_case_data();
    void imports_case();
    void creates_what_it_imported();
    void replaces_the_rows_there_when_asked();
    void creates_many_imported_rows_in_slices();
};

void test_accounts_import::imports_case_data()
{
    QTest::addColumn<QString>("folder");
    QDir dir(cases);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        QTest::newRow(qPrintable(name)) << cases + name + "/";
    QVERIFY(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 0);
}

void test_accounts_import::imports_case()
{
    QFETCH(QString, folder);
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_accounts::msg_display);
    fixture.log_on(5);
    QTableWidget* table = page.m_create_table;
    const QString before = read_text(folder + "before.txt");
    if (!before.isEmpty()) {
        const QStringList rows = before.split('\n', Qt::SkipEmptyParts);
        table->setRowCount(rows.size());
        for (int row = 0; row < rows.size(); ++row) {
            const QStringList fields = rows.at(row).split('\t');
            for (int i = 0; i < fields.size(); ++i) {
                if (fields.at(i) != "-")
                    table->setItem(row, 2 + i, new QTableWidgetItem(fields.at(i)));
            }
        }
    }
    answers.paths << folder + "input";
    page.create_import_slot();

    QStringList result;
    for (int row = 0; row < table->rowCount(); ++row)
        result << cell(table, row, 2) + "|" + cell(table, row, 3) + "|" + cell(table, row, 4) + "|" +
                      cell(table, row, 5);
    const QString key = messages.isEmpty() ? QString() : messages.last().at(0).toString();
    QStringList expected = read_text(folder + "expected.txt").split('\n', Qt::SkipEmptyParts);
    const QString message = zv_import_case_message(expected.takeLast(), text);
    QCOMPARE(result, expected);
    QCOMPARE(key, message);
    QCOMPARE(page.m_last_import_directory, folder);
}

// Rows already in the table, one refused and marked: the import asks, and Replace leaves the file's
// rows alone, nothing of the earlier ones (or their marks) in the way of the creation.
void test_accounts_import::replaces_the_rows_there_when_asked()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    fixture.log_on(5);
    QTableWidget* table = page.m_create_table;
    table->setRowCount(2);
    table->setItem(0, 2, new QTableWidgetItem("Old account"));
    table->setItem(1, 2, new QTableWidgetItem("Refused account"));
    table->item(1, 2)->setBackground(QColor("#ff8888"));
    answers.buttons << QMessageBox::No;
    answers.paths << cases + "single_field/input";
    page.create_import_slot();
    QTRY_VERIFY(table->isEnabled());
    QCOMPARE(answers.asked.first().kind, modal_question);
    QCOMPARE(answers.asked.first().text, "2 " + text("import_into_question"));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(cell(table, 0, 2), QString("Lonely name"));
    QCOMPARE(table->item(0, 2)->background().style(), Qt::NoBrush);
}

void test_accounts_import::creates_what_it_imported()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    QSignalSpy sent(&page, &zv_page_accounts::call_to_connection_signal);
    fixture.log_on(5);
    answers.paths << cases + "single_field/input";
    page.create_import_slot();
    // The imported row has no results item: the first run creates it showing 0, takes that 0, and
    // fails on the empty users cell only; the run after the users are typed goes through.
    page.create_accounts_slot();
    QVERIFY(sent.isEmpty());
    QTableWidget* table = page.m_create_table;
    QCOMPARE(table->item(0, 4)->text(), QString("0"));
    QCOMPARE(table->item(0, 4)->toolTip(), QString());
    QCOMPARE(table->item(0, 3)->toolTip(), text("create_number_of_users_warning"));
    table->item(0, 3)->setText("25");
    page.create_accounts_slot();
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent.last().at(0).toString().contains("<name>Lonely name</name>"));
    QVERIFY(sent.last().at(0).toString().contains("<maximum_users>25</maximum_users>"));
}

// More rows than a slice: the create run checks them a slice at a time from the event loop, the table
// taking no edits meanwhile and the progress shown, and sends byte for byte what the run in one go
// sends; a name that an earlier slice already had stops the whole command.
void test_accounts_import::creates_many_imported_rows_in_slices()
{
    QByteArray lines;
    for (int i = 0; i < 23; ++i)
        lines += "imported account " + QByteArray::number(i) + "\t" + QByteArray::number(10 + i) + "\n";
    QString expiry;
    auto run = [&expiry](const QByteArray& file_lines, int slice) {
        page_fixture fixture;
        fixture.log_on(5);
        zv_page_accounts& page = *fixture.m_page;
        expiry = page.m_create_expiry.m_date_edit->date().toString("yyyyMMdd");
        return zv_run_create(page, fixture.m_home.path(), file_lines, slice,
                             &zv_page_accounts::create_accounts_slot);
    };
    const zv_create_run at_once = run(lines, 0);
    const zv_create_run sliced = run(lines, 5);
    zv_compare_sliced_create(sliced, at_once, text("create_checking_rows_message"), 23);
    if (QTest::currentTestFailed())
        return;
    const QString block =
        "<account>\t<name>%1</name>\n\t<id_number></id_number>\n\t<expiry>" + expiry +
        "</expiry>\n\t<maximum_users>%2</maximum_users>\n\t<maximum_logged_on_users>10</"
        "maximum_logged_on_users>\n\t<result_credits>0</result_credits>\n\t<number_of_users>0</"
        "number_of_users>\n\t<number_of_results>0</number_of_results>\n\t<status>1</"
        "status>\n</account>";
    QString expected = "<cmd>editor_new_accounts</cmd>";
    for (int i = 0; i < 23; ++i)
        expected += block.arg("Imported account " + QString::number(i), QString::number(10 + i));
    QCOMPARE(sliced.sent, QStringList{expected});

    const QByteArray refused = lines + "imported account 2\t5\n";
    const zv_create_run stopped = run(refused, 5);
    QVERIFY(stopped.sent.isEmpty());
    QCOMPARE(stopped.last_message, text("create_problems_warning"));
    QVERIFY(stopped.cells.last().contains(text("create_name_not_unique_in_list_warning")));
    QCOMPARE(stopped.cells, run(refused, 0).cells);
}

QTEST_MAIN(test_accounts_import)
#include "test_accounts_import.moc"
