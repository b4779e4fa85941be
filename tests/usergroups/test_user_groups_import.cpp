// Import files into the create table, one case folder each under import_cases/: the file's bytes
// ("input"), the rows the table held before ("before.txt", tab-separated; one empty row when absent)
// and, in "expected.txt", the rows afterwards as "name|description" and the message key shown.
#include "usergroups_fixture.h"

#include "zv_page_common.h"

#include <QDirIterator>
#include <QTableWidget>

using namespace ug;

namespace {

const QString cases = QStringLiteral(ZV_SOURCE_DIR "/tests/usergroups/import_cases/");

QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString cell(QTableWidget* table, int row, int column)
{
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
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
};

void test_user_groups_import::imports_case_data()
{
    QTest::addColumn<QString>("folder");
    QDir dir(cases);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        QTest::newRow(qPrintable(name)) << cases + name + "/";
    QVERIFY(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 0);
}

void test_user_groups_import::imports_case()
{
    QFETCH(QString, folder);
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_user_groups::msg_display);
    fixture.log_on(5);
    QTableWidget* table = page.m_create_table;
    const QString before = read_text(folder + "before.txt");
    if (!before.isEmpty()) {
        const QStringList rows = before.split('\n', Qt::SkipEmptyParts);
        table->setRowCount(rows.size());
        for (int row = 0; row < rows.size(); ++row) {
            const QStringList fields = rows.at(row).split('\t');
            table->setItem(row, 2, new QTableWidgetItem(fields.value(0)));
            table->setItem(row, 3, new QTableWidgetItem(fields.value(1)));
        }
    }
    answers.paths << folder + "input";
    page.create_import_slot();

    QStringList result;
    for (int row = 0; row < table->rowCount(); ++row)
        result << cell(table, row, 2) + "|" + cell(table, row, 3);
    const QString key = messages.isEmpty() ? QString() : messages.last().at(0).toString();
    QStringList expected = read_text(folder + "expected.txt").split('\n', Qt::SkipEmptyParts);
    const QString message_key = expected.takeLast().mid(QStringLiteral("message: ").size());
    QCOMPARE(result, expected);
    QCOMPARE(key, message_key.isEmpty() ? QString() : text(message_key));
    QCOMPARE(page.m_last_import_directory, folder);
}

void test_user_groups_import::imports_more_rows_than_typed_rows_reach()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    fixture.log_on(5);
    QByteArray bytes;
    for (int i = 0; i < 1005; ++i)
        bytes += "Group " + QByteArray::number(i) + "\tImported\n";
    QFile file(fixture.m_home.path() + "/many.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    answers.paths << file.fileName();
    page.create_import_slot();
    QCOMPARE(page.m_create_table->rowCount(), 1005);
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
    answers.paths << "C:\\nowhere\\missing.txt";
    page.create_import_slot();
    QCOMPARE(messages.last().at(0).toString(), text("problem_opening_file"));
    QCOMPARE(page.m_last_import_directory, QString("C:/nowhere/"));
    QCOMPARE(page.m_create_table->rowCount(), 1);

    // Cancelled: nothing changes.
    page.create_import_slot();
    QCOMPARE(page.m_last_import_directory, QString("C:/nowhere/"));
}

QTEST_MAIN(test_user_groups_import)
#include "test_user_groups_import.moc"
