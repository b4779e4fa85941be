// The content records model as case folders: the local content table and the user in, then an
// optional find form and an optional feed batch; the record list with what each record borrowed, the
// found zvids and the found table's cells out. With ZV_CONTENT_WRITE_CASES=1 the expected files are
// written (check them by hand before committing).
#include "content_fixture.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>

using namespace content_test;

namespace {

const QString cases_folder = QStringLiteral(ZV_SOURCE_DIR "/tests/content/cases");

QStringList lines_of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith('#'))
            lines << line;
    return lines;
}

// A null value leaves the field as it stands. A value that the choice doesn't offer gives -1 from
// findData, which qMax turns into the first item.
void set_combo(zv_widget& field, const QString& value)
{
    if (field.m_combo_box && !value.isNull())
        field.m_combo_box->setCurrentIndex(qMax(0, field.m_combo_box->findData(value)));
}

// The record list, each record with the groups that borrowing writes, then the found zvids and cells.
QString dump(page_fixture& fixture)
{
    // The page must exist by now: fixture.page() or log_on has to come first.
    const zv_page_content& page = *fixture.m_page;
    QString out = "list\n";
    for (const s_content_record_details& content : page.m_content_records) {
        out += content.zvid + " | " + content.name + " | type " + QString::number(content.c_type) +
               " | status " + QString::number(content.status) + "\n";
        for (const char* group : {"availability", "candidate_access", "pass_rules", "zvcats"}) {
            const QString value = content.record.get_string(QString::fromLatin1(group));
            if (!value.isEmpty())
                out += "    " + QString::fromLatin1(group) + ": " + QString(value).replace('\n', "") + "\n";
        }
    }
    out += "found\n";
    // These are indexes into the record list, written in the order the search left them; the cells
    // below follow the table's own sorting, so the two orders can differ.
    for (int index : page.m_found)
        out += "    " + page.m_content_records.at(index).zvid + "\n";
    out += "cells\n";
    for (const QString& row : fixture.found_rows())
        out += "    " + row + "\n";
    return out;
}

} // namespace

class test_content_cases : public QObject
{
    Q_OBJECT

private slots:
    void transforms_each_case_data();
    void transforms_each_case();
};

void test_content_cases::transforms_each_case_data()
{
    QTest::addColumn<QString>("folder");
    const QStringList names = QDir(cases_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // A wrong path or an emptied folder fails here instead of passing with no case run.
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << cases_folder + "/" + name;
}

void test_content_cases::transforms_each_case()
{
    QFETCH(QString, folder);
    page_fixture fixture;
    // In place before the log-on, so that a dialog is answered and recorded.
    dialog_answers answers;
    for (const QString& record : lines_of(folder + "/records.txt"))
        fixture.add(record);
    // The lines join into one tagged text. Without a user_type the user is of type 5; the account
    // has to be in the file, since the fixture's default isn't used here.
    const zv_string user(lines_of(folder + "/user.txt").join(QString()));
    fixture.log_on(int(user.get_int("user_type", 5)), user.get_string("edit_rs"),
                   user.get_string("account_id"));
    zv_page_content& page = fixture.page();

    const QStringList form_lines = lines_of(folder + "/find.txt");
    if (!form_lines.isEmpty()) {
        const zv_string form(form_lines.join(QString()));
        page.m_find_advanced_detail = page.m_find_max_detail;
        page.adjust_find_display();
        page.m_find_name.m_line_edit->setText(form.get_string("name"));
        page.m_find_description.m_line_edit->setText(form.get_string("description"));
        page.m_find_any_text.m_line_edit->setText(form.get_string("any_text"));
        // Tells a missing tag from a given one: with no status tag the result is null and the
        // combo box keeps its choice, while a status of 0 is looked up and set.
        const auto value = [&](const char* key) {
            return form.m_text.contains("<" + QString::fromLatin1(key) + ">") ? form.get_string(key)
                                                                              : QString();
        };
        set_combo(page.m_find_type, value("c_type"));
        set_combo(page.m_find_status, value("status"));
        set_combo(page.m_find_account, value("account"));
        set_combo(page.m_find_availability, value("availability"));
        set_combo(page.m_find_development_status, value("development_status"));
        page.find_content_slot();
    }

    QStringList tables;
    QStringList entries;
    for (const QString& line : lines_of(folder + "/feed.txt")) {
        tables << line.section('\t', 0, 0);
        // Takes all that follows the first tab, so further tabs stay part of the entry.
        entries << line.section('\t', 1);
    }
    // The whole file goes in as one batch, the two lists matching by position.
    if (!tables.isEmpty())
        page.update_data(tables, entries);

    // Nothing here turns the event loop, so a case must stay small enough for the page to read its
    // list at once and not in slices.
    const QString actual = dump(fixture);
    const QString expected_path = folder + "/expected.txt";
    // Being set is enough, whatever the value. This run returns before the comparison and the
    // dialog check, so it passes on output of any kind.
    if (qEnvironmentVariableIsSet("ZV_CONTENT_WRITE_CASES")) {
        QFile file(expected_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual.toUtf8());
        return;
    }
    QFile file(expected_path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(expected_path));
    // Compared character by character, line ends included, as neither the reading nor the writing
    // uses text mode.
    QCOMPARE(actual, QString::fromUtf8(file.readAll()));
    // A dialog fails the case even though it was answered.
    QVERIFY(answers.asked.isEmpty());
}

QTEST_MAIN(test_content_cases)
#include "test_content_cases.moc"
