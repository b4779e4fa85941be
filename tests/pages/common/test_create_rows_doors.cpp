// Rows typed into a records page's Create table live nowhere else (they hold passwords): closing the
// view and File > Quit ask before they go, and No keeps them; a contact loss after an answered creation
// says no creation was under way, and the same user's next log-on in the view finds the rows again.
#include "../../common/zv_dialog_answers.h"
#include "../../common/zv_main_window.h"
#include "../../common/zv_station_page_test.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_page_common.h"
#include "zv_page_users.h"
#include "zv_quit.h"
#include "zv_records_page.h"

#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>

namespace {

const int k_wait = 60000;

enum class e_door
{
    close_view,
    quit
};

// The names in the create table's first name column, one a used row.
QStringList typed_names(const QTableWidget* table)
{
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 2) && !table->item(row, 2)->text().trimmed().isEmpty())
            names << table->item(row, 2)->text();
    return names;
}

// Rows as a user types them: a name and a second name (a description, ...), a user's fields on the
// users page.
QStringList type_rows(zv_records_page* page, const QString& stem, int count)
{
    QTableWidget* table = page->m_create_table;
    table->setRowCount(count + 1);
    QStringList names;
    for (int row = 0; row < count; ++row) {
        const QString name = stem + QString::number(row);
        const QStringList values = {name, "Typed", name.toLower().remove(' '), "pass1234", "Candidate"};
        for (int column = 0; column < values.size() && column + 2 < table->columnCount(); ++column)
            table->setItem(row, column + 2, new QTableWidgetItem(values.at(column)));
        names << name;
    }
    return names;
}

} // namespace

Q_DECLARE_METATYPE(e_door)

class test_create_rows_doors : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        zv_set_quit([this] { ++m_quits; });
    }
    void cleanupTestCase() { zv_set_quit(nullptr); }

    void asks_before_typed_create_rows_go_data();
    void asks_before_typed_create_rows_go();
    void keeps_typed_rows_through_a_contact_loss();

private:
    int m_quits = 0;
};

void test_create_rows_doors::asks_before_typed_create_rows_go_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<e_door>("door");
    for (const char* page : {"page_users", "page_user_groups", "page_accounts"}) {
        QTest::addRow("%s, closing the view", page) << QString(page) << e_door::close_view;
        QTest::addRow("%s, File > Quit", page) << QString(page) << e_door::quit;
    }
}

// The user types two rows and goes: asked, with the page named; No keeps the view (or the program)
// and the rows, Yes lets them go.
void test_create_rows_doors::asks_before_typed_create_rows_go()
{
    QFETCH(QString, page);
    QFETCH(e_door, door);
    static int run = 0;
    const int index = ++run;
    const QString user = "rows_door_" + QString::number(index);
    QVERIFY(put_user(1100 + index, user, 5, QString(), "Doors"));
    zv_dialog_answers answers;
    zv_station_view client = log_on_view(user, quint16(520 + index));
    QVERIFY(client.view);
    client.view->combo_change(page);
    auto* target = qobject_cast<zv_records_page*>(client.view->page(page));
    QVERIFY(target);
    QTRY_VERIFY_WITH_TIMEOUT(!target->m_read_only && target->m_create_button->isEnabled(), k_wait);
    const QStringList names = type_rows(target, "Door " + QString::number(index) + " row ", 2);
    zv_test_main_window main;
    QVERIFY(main.hold_view(client.view.get()));
    const int quits = m_quits;
    const QString question = m_specification.get_string(door == e_door::quit ? "create_rows_quit_question"
                                                                             : "create_rows_close_question");
    QVERIFY(!question.isEmpty());
    const auto go = [&] {
        if (door == e_door::quit)
            QVERIFY(main.choose(target->m_create_table, 0, "main_app_strings.quit_menu_label"));
        else
            client.view->close();
    };
    const auto asked_about_rows = [&] {
        QStringList texts;
        for (const s_modal_request& request : qAsConst(answers.asked))
            if (request.text.startsWith(question.section("%pages", 0, 0)))
                texts << request.text;
        return texts;
    };

    answers.buttons = {QMessageBox::No};
    go();
    QCOMPARE(asked_about_rows().size(), 1);
    const int item = client.view->m_view_combo->findData(page);
    QVERIFY(item >= 0);
    QVERIFY2(asked_about_rows().first().contains(client.view->m_view_combo->itemText(item) + " (2)"),
             qPrintable(asked_about_rows().first()));
    QVERIFY(client.view->isVisible());
    QCOMPARE(m_quits, quits);
    QCOMPARE(typed_names(target->m_create_table), names);

    answers.buttons = {QMessageBox::Yes};
    go();
    QCOMPARE(asked_about_rows().size(), 2);
    if (door == e_door::quit)
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, quits + 1, k_wait);
    else
        QTRY_VERIFY_WITH_TIMEOUT(!client.view->isVisible(), k_wait);
    QCOMPARE(asked_about_rows().size(), 2);
    QVERIFY(zv_log_off(client));
}

// A creation never answered, then one answered, then rows typed and never sent; the station freezes and
// the link is given up: the log-off's words are those of a plain contact loss (no creation is under
// way), and the same user's next log-on in the view finds the rows as typed.
void test_create_rows_doors::keeps_typed_rows_through_a_contact_loss()
{
    QVERIFY(put_user(1190, "rows_lost", 5, QString(), "Lost"));
    zv_dialog_answers answers;
    zv_station_view client = log_on_view("rows_lost", 590);
    QVERIFY(client.view);
    client.view->combo_change("page_users");
    auto* page = qobject_cast<zv_page_users*>(client.view->page("page_users"));
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->m_read_only && page->m_create_button->isEnabled(), k_wait);
    QComboBox* account = page->m_create_account_menu.m_combo_box;
    account->setCurrentIndex(account->findData(zv_fixture_zvid("ac", 1)));
    page->m_create_email_users.m_check_box->setChecked(false);
    QSignalSpy said(page, &zv_records_page::msg_display);
    zv_connect& connection = *client.connection;

    // A creation the station makes and never answers: overdue some 6 s later, and the link looked at.
    zv_page_common::set_creation_time_base_ms(1000);
    const auto time_base_back = qScopeGuard([] { zv_page_common::set_creation_time_base_ms(0); });
    QVERIFY(m_station.misbehave("silent", 1, "editor_new_users"));
    type_rows(page, "Unanswered ", 2);
    page->m_create_button->click();
    const QString overdue = page->m_spec.get_string("create_no_answer_warning");
    QVERIFY(!overdue.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(said.cbegin(), said.cend(),
                                         [&](const QList<QVariant>& message) {
                                             return message.at(0).toString().startsWith(overdue);
                                         }),
                             k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(connection.m_state == cs_connected && page->m_create_button->isEnabled(),
                             k_wait);

    // Then one that is answered.
    type_rows(page, "Made ", 3);
    page->m_create_button->click();
    const QString created = page->m_spec.get_string("create_all_users_created_message");
    QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty() && said.last().at(0).toString() == created, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(page->m_create_button->isEnabled(), k_wait);
    const QStringList names = type_rows(page, "Never sent ", 4);

    connection.m_activity_timer->setInterval(1000);
    connection.m_visible_timer->setInterval(5);
    QSignalSpy warnings(&connection, &zv_connect::warning_message);
    bool ok = false;
    m_station.command({"freeze", "600000"}, &ok);
    QVERIFY(ok);
    QTRY_COMPARE_WITH_TIMEOUT(connection.m_state, cs_disconnected, k_wait);
    m_station.command({"freeze", "0"}, &ok);
    QVERIFY(ok);
    const zv_string words(m_specification.get_string("connection_strings"));
    QVERIFY(!warnings.isEmpty());
    QCOMPARE(warnings.first().at(0).toString(), connection.m_connection.get_string("connection_name") +
                                                    " - " + words.get_string("lost_contact_warning") + " " +
                                                    m_station.address());

    connection.m_activity_timer->setInterval(60000);
    connection.m_visible_timer->setInterval(1000);
    client.view->connection_button_press(false);
    QTRY_VERIFY_WITH_TIMEOUT(connection.m_state == cs_connected && !page->m_read_only &&
                                 page->m_create_button->isEnabled() && !connection.m_display.downloading,
                             k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(typed_names(page->m_create_table), names, k_wait);
    QCOMPARE(page->m_create_table->item(0, 5)->text(), QString("pass1234"));
    QVERIFY(zv_log_off(client));
}

QTEST_MAIN(test_create_rows_doors)
#include "test_create_rows_doors.moc"
