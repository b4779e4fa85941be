// A creation that the stand-in station carries out but does not answer, on every records page: once
// the answer is overdue the page says that the station has not answered yet, gives the create tab
// back, and takes the rows that the station has made meanwhile (which the feed brought, by name) out
// of the create table, naming them; Create again makes no duplicate. A user name that the station
// holds already is named as such in the answer, not only marked.
#include "../../common/zv_dialog_answers.h"
#include "../../common/zv_station_page_test.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_page_accounts.h"
#include "zv_page_common.h"
#include "zv_page_user_groups.h"
#include "zv_page_users.h"
#include "zv_records_page.h"
#include "zv_table.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

const int k_wait = 60000;

// The names typed into the create table's rows (column 2, or the users page's user names), one a row.
QStringList used_names(const QTableWidget* table, int column = 2)
{
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, column) && !table->item(row, column)->text().trimmed().isEmpty())
            names << table->item(row, column)->text();
    return names;
}

// A users page's create table row: first name, last name, user name, password and type.
void fill_user_row(QTableWidget* table, int row, const QStringList& values)
{
    for (int i = 0; i < values.size(); ++i)
        table->setItem(row, i + 2, new QTableWidgetItem(values.at(i)));
}

void choose_account(const zv_widget& field)
{
    field.m_combo_box->setCurrentIndex(field.m_combo_box->findData(zv_fixture_zvid("ac", 1)));
}

} // namespace

class test_creation_unanswered : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        // 1 s and 25 ms a row, then the grace: the answer is overdue some 6 s after the request.
        zv_page_common::set_creation_time_base_ms(1000);
    }
    void cleanupTestCase() { zv_page_common::set_creation_time_base_ms(0); }

    void says_so_and_takes_out_the_rows_made_data();
    void says_so_and_takes_out_the_rows_made();
    void names_the_user_names_the_station_holds();
};

void test_creation_unanswered::says_so_and_takes_out_the_rows_made_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("heard_later");
    for (const bool later : {false, true}) {
        const char* when = later ? "records heard after the wait" : "records heard at once";
        QTest::addRow("users, %s", when) << "page_users" << later;
        QTest::addRow("groups, %s", when) << "page_user_groups" << later;
        QTest::addRow("accounts, %s", when) << "page_accounts" << later;
    }
}

void test_creation_unanswered::says_so_and_takes_out_the_rows_made()
{
    QFETCH(QString, page);
    QFETCH(bool, heard_later);
    // A question about names that exist already is answered Yes, as a user in a hurry answers it.
    zv_dialog_answers answers;
    static int row = 0;
    const int index = ++row;
    const bool users = page == "page_users";
    const bool groups = page == "page_user_groups";
    const QString table_name = users ? "users" : groups ? "usergroups" : "accounts";
    const QString command = users    ? "editor_new_users"
                            : groups ? "editor_new_user_groups"
                                     : "editor_new_accounts";
    const int name_column = users ? 4 : 2;
    QVERIFY(put_user(980 + index, "unanswered_" + QString::number(index), 5, QString(), "Unanswered"));
    zv_station_view client = log_on_view("unanswered_" + QString::number(index), quint16(400 + index));
    QVERIFY(client.view);
    auto* target = qobject_cast<zv_records_page*>(client.view->page(page));
    QVERIFY(target);
    QTRY_VERIFY_WITH_TIMEOUT(!target->m_read_only && target->m_create_button->isEnabled(), k_wait);

    QTableWidget* table = target->m_create_table;
    const QStringList names = {"Unanswered " + QString::number(index) + " one",
                               "Unanswered " + QString::number(index) + " two",
                               "Unanswered " + QString::number(index) + " three"};
    table->setRowCount(names.size() + 1);
    for (int i = 0; i < names.size(); ++i) {
        if (users) {
            const QString username = "unanswered" + QString::number(index * 10 + i);
            fill_user_row(table, i, {"Una", names.at(i), username, "pass1234", "Candidate"});
            continue;
        }
        table->setItem(i, 2, new QTableWidgetItem(names.at(i)));
        if (!groups) {
            table->setItem(i, 3, new QTableWidgetItem("40"));
            table->setItem(i, 4, new QTableWidgetItem("300"));
            table->setItem(i, 5, new QTableWidgetItem("UN-" + QString::number(index * 10 + i)));
        }
    }
    const qint64 before = m_station.table_max(table_name);
    QVERIFY(m_station.misbehave("silent", 1, command));
    // The creation's push lost: the page hears of the records only when the next push shows the gap.
    if (heard_later)
        QVERIFY(m_station.drop_pushes(1));
    QSignalSpy messages(target, &zv_records_page::msg_display);
    QStringList made = names;
    if (users) {
        auto* page_users = qobject_cast<zv_page_users*>(target);
        choose_account(page_users->m_create_account_menu);
        made = used_names(table, name_column);
        page_users->m_create_button->click();
    } else if (groups) {
        auto* page_groups = qobject_cast<zv_page_user_groups*>(target);
        choose_account(page_groups->m_create_account);
        page_groups->create_user_groups_slot();
    } else {
        qobject_cast<zv_page_accounts*>(target)->create_accounts_slot();
    }
    QVERIFY(m_station.wait_for_request(command));
    QTRY_COMPARE_WITH_TIMEOUT(m_station.table_max(table_name), before + names.size(), k_wait);

    // Overdue: said, the tab back, and the rows made gone from the table, named.
    const QString overdue = target->m_spec.get_string("create_no_answer_warning");
    QVERIFY(!overdue.isEmpty());
    const auto said = [&] {
        for (const QList<QVariant>& message : messages)
            if (message.at(0).toString().startsWith(overdue))
                return message.at(0).toString();
        return QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!said().isEmpty(), k_wait);
    QVERIFY(target->m_create_button->isEnabled() && table->isEnabled());
    // Should the feed bring the records only later, the next Create looks again first.
    const auto all_named = [&] {
        QString spoken;
        for (const QList<QVariant>& message : messages)
            spoken += message.at(0).toString() + "\n";
        for (const QString& name : made)
            if (!spoken.contains(name))
                return false;
        return true;
    };
    qint64 expected = before + names.size();
    if (heard_later) {
        QVERIFY(!all_named());
        // A later change of the same table: its push shows the gap, and the client reads what it missed.
        const QString other =
            users ? zv_fixture_zvid("u", 980 + index) : zv_fixture_zvid(groups ? "ug" : "ac", 1);
        const QString key = users ? "title" : groups ? "description" : "id_number";
        const QString value = "Later " + QString::number(index);
        QVERIFY(m_station.change_record(table_name, other, {key, value}) >= 0);
        zv_table* copy = users    ? client.connection->m_users
                         : groups ? client.connection->m_usergroups
                                  : client.connection->m_accounts;
        QTRY_COMPARE_WITH_TIMEOUT(zv_string(copy->get_record(other)).get_string(key), value, k_wait);
        expected = m_station.table_max(table_name);
        target->m_create_button->click();
    }
    QVERIFY2(all_named(), qPrintable(said()));
    QCOMPARE(used_names(table, name_column), QStringList());

    // Create again has nothing to make: the station holds each name once.
    target->m_create_button->click();
    QCOMPARE(messages.last().at(0).toString(),
             target->m_spec.get_string(users    ? "create_no_users_warning"
                                       : groups ? "create_no_user_groups_warning"
                                                : "create_no_accounts_warning"));
    QVERIFY(target->m_create_button->isEnabled());
    QCOMPARE(m_station.table_max(table_name), expected);
}

// A user made at the station while this client did not hear of it (the push dropped): the page's own
// check cannot see the name, and the station's answer names it as one that exists, beside the user
// created with it.
void test_creation_unanswered::names_the_user_names_the_station_holds()
{
    QVERIFY(put_user(995, "unanswered_super", 5, QString(), "Unanswered"));
    zv_station_view client = log_on_view("unanswered_super", 499);
    QVERIFY(client.view);
    auto* page = qobject_cast<zv_page_users*>(client.view->page("page_users"));
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->m_read_only && page->m_create_button->isEnabled(), k_wait);
    QVERIFY(m_station.drop_pushes(1));
    QVERIFY(put_user(996, "unheardof", 1, QString(), "Unheard"));
    QTest::qWait(200);

    choose_account(page->m_create_account_menu);
    page->m_create_table->setRowCount(2);
    fill_user_row(page->m_create_table, 0, {"Una", "Heard", "unheardof", "pass1234", "Candidate"});
    fill_user_row(page->m_create_table, 1, {"Una", "New", "unanswerednew", "pass1234", "Candidate"});
    QSignalSpy messages(page, &zv_records_page::msg_display);
    page->m_create_button->click();
    const QString exists = page->m_spec.get_string("create_names_exist_message_one").left(20);
    QVERIFY(!exists.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty() && messages.last().at(0).toString().contains(exists),
                             k_wait);
    const QString said = messages.last().at(0).toString();
    QVERIFY2(said.contains("unheardof") && !said.contains("unanswerednew"), qPrintable(said));
    QCOMPARE(used_names(page->m_create_table, 4), QStringList{"unheardof"});
}

QTEST_MAIN(test_creation_unanswered)
#include "test_creation_unanswered.moc"
