// A creation that the stand-in station carries out but does not answer, on every records page: once
// the answer is overdue the page says that the station has not answered yet, gives the create tab
// back, and takes the rows that the station has made meanwhile (which the feed brought, by name) out
// of the create table, naming them; Create again makes no duplicate. A connection cut in the middle
// of the answer ends the wait at once, and a log-off during the wait keeps the rows for the next
// log-on: either way the page reads what the station holds first and keeps only the rows not made.
// A user name that the station holds already is named as such in the answer, not only marked.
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
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <tuple>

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

// The rows of a creation on the page's create table: the names of its first column are returned (the
// users page's user names), its account chosen where the page asks for one.
QStringList fill_create_rows(zv_records_page* target, const QString& stem, int count)
{
    QTableWidget* table = target->m_create_table;
    table->clearContents();
    table->setRowCount(count + 1);
    QStringList names;
    if (auto* users = qobject_cast<zv_page_users*>(target)) {
        choose_account(users->m_create_account_menu);
        for (int i = 0; i < count; ++i) {
            names << stem.toLower().remove(' ') + "x" + QString::number(i);
            fill_user_row(table, i,
                          {"Una", stem + " " + QString::number(i), names.last(), "pass1234", "Candidate"});
        }
        return names;
    }
    auto* groups = qobject_cast<zv_page_user_groups*>(target);
    if (groups)
        choose_account(groups->m_create_account);
    for (int i = 0; i < count; ++i) {
        names << stem + " " + QString::number(i);
        table->setItem(i, 2, new QTableWidgetItem(names.last()));
        if (!groups) {
            table->setItem(i, 3, new QTableWidgetItem("40"));
            table->setItem(i, 4, new QTableWidgetItem("300"));
            table->setItem(i, 5, new QTableWidgetItem(stem.left(2) + "-" + QString::number(i)));
        }
    }
    return names;
}

// The page's Create, as its button gives it, for the fixture account where the page asks for one.
void press_create(zv_records_page* target)
{
    if (auto* users = qobject_cast<zv_page_users*>(target))
        choose_account(users->m_create_account_menu);
    if (auto* groups = qobject_cast<zv_page_user_groups*>(target))
        choose_account(groups->m_create_account);
    if (auto* groups = qobject_cast<zv_page_user_groups*>(target))
        groups->create_user_groups_slot();
    else if (auto* accounts = qobject_cast<zv_page_accounts*>(target))
        accounts->create_accounts_slot();
    else
        target->m_create_button->click();
}

// The page's text of key with its count of names, up to where the names go.
QString made_count_text(const zv_records_page* target, int count)
{
    const QString text = target->m_spec.get_string("create_made_meanwhile_message");
    return text.left(text.indexOf("%names")).replace("%n", QString::number(count));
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
    void reads_what_the_station_made_after_a_cut_or_a_log_off_data();
    void reads_what_the_station_made_after_a_cut_or_a_log_off();
    void names_the_user_names_the_station_holds();
    void says_the_stations_reason_when_it_refuses_a_creation();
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

void test_creation_unanswered::reads_what_the_station_made_after_a_cut_or_a_log_off_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("rows");
    // As many rows as a service creates at once: 5,000 users (an import), and groups and accounts by
    // the hundred.
    const QList<std::tuple<const char*, const char*, int>> pages = {{"users", "page_users", 5000},
                                                                    {"groups", "page_user_groups", 500},
                                                                    {"accounts", "page_accounts", 500}};
    for (const char* way : {"cut mid-reply", "log-off, rows made", "log-off, rows not made"})
        for (const auto& [title, page, rows] : pages)
            QTest::addRow("%s, %s", title, way) << page << way << rows;
}

void test_creation_unanswered::reads_what_the_station_made_after_a_cut_or_a_log_off()
{
    QFETCH(QString, page);
    QFETCH(QString, way);
    QFETCH(int, rows);
    zv_dialog_answers answers;
    static int row = 0;
    const int index = ++row;
    const bool cut = way == "cut mid-reply";
    const bool made = way != "log-off, rows not made";
    const QString table_name = page == "page_users"         ? "users"
                               : page == "page_user_groups" ? "usergroups"
                                                            : "accounts";
    const QString command = table_name == "users"        ? "editor_new_users"
                            : table_name == "usergroups" ? "editor_new_user_groups"
                                                         : "editor_new_accounts";
    const int name_column = table_name == "users" ? 4 : 2;
    // No answer is overdue within the test: only the cut or the log-off ends the wait.
    zv_page_common::set_creation_time_base_ms(60 * 60 * 1000);
    const auto restore_time_base = qScopeGuard([] { zv_page_common::set_creation_time_base_ms(1000); });
    // The fixture account takes 1,000 users; a service's import of 5,000 goes to one that takes them.
    if (table_name == "users")
        QVERIFY(m_station.change_record("accounts", zv_fixture_zvid("ac", 1), {"maximum_users", "0"}) >= 0);
    const QString user = "cut_or_log_off_" + QString::number(index);
    QVERIFY(put_user(960 + index, user, 5, QString(), "Cut"));
    zv_station_view client = log_on_view(user, quint16(440 + index));
    QVERIFY(client.view);
    auto* target = qobject_cast<zv_records_page*>(client.view->page(page));
    QVERIFY(target);
    client.view->combo_change(page);
    QTRY_VERIFY_WITH_TIMEOUT(!target->m_read_only && target->m_create_button->isEnabled(), k_wait);

    const QStringList names = fill_create_rows(target, "Cut " + QString::number(index), rows);
    const qint64 before = m_station.table_max(table_name);
    QVERIFY(m_station.misbehave(cut ? "close_mid_reply" : made ? "silent" : "ignore", 1, command));
    QSignalSpy messages(target, &zv_records_page::msg_display);
    const auto said = [&](const QString& key) {
        const QString start = target->m_spec.get_string(key);
        for (const QList<QVariant>& message : messages)
            if (!start.isEmpty() && message.at(0).toString().startsWith(start))
                return message.at(0).toString();
        return QString();
    };
    m_station.clear_received();
    press_create(target);
    QVERIFY(m_station.wait_for_request(command, 1, k_wait));
    if (made)
        QTRY_COMPARE_WITH_TIMEOUT(m_station.table_max(table_name), before + rows, k_wait);

    QString story;
    if (cut) {
        // Known cut: the page reads what the station holds and says so, long before the answer's time.
        QTRY_VERIFY_WITH_TIMEOUT(!(story = said("create_answer_lost_warning")).isEmpty(), k_wait);
        QVERIFY(said("create_no_answer_warning").isEmpty());
        // The log read meanwhile left the user where the user was.
        QCOMPARE(client.view->m_stack->currentWidget(), static_cast<QWidget*>(target));
    } else {
        QVERIFY(!target->m_create_button->isEnabled());
        client.view->connection_button_press(false);
        QTRY_COMPARE_WITH_TIMEOUT(client.connection->m_state, cs_disconnected, k_wait);
        // The log-off says the rows are kept to be looked up, not that they are sent again.
        const QString kept = messages.isEmpty() ? QString() : messages.last().at(0).toString();
        QCOMPARE(kept, zv_page_common::counted_text(target->m_spec, "create_kept_at_log_off_message", rows));
        // The same user logs on again in the same view.
        client.view->connection_button_press(false);
        QTRY_VERIFY_WITH_TIMEOUT(!(story = said("create_unanswered_at_log_off_warning")).isEmpty(), k_wait);
    }
    QVERIFY(target->m_create_button->isEnabled() && target->m_create_table->isEnabled());
    if (made) {
        // Every row made is named as made and gone from the table; Create again has nothing to make.
        QVERIFY2(story.contains(made_count_text(target, rows)) && story.contains(names.first()),
                 qPrintable(story));
        QCOMPARE(used_names(target->m_create_table, name_column), QStringList());
        press_create(target);
        QTRY_VERIFY_WITH_TIMEOUT(!target->m_create_run->running(), k_wait);
        QCOMPARE(messages.last().at(0).toString(),
                 target->m_spec.get_string(table_name == "users"        ? "create_no_users_warning"
                                           : table_name == "usergroups" ? "create_no_user_groups_warning"
                                                                        : "create_no_accounts_warning"));
        QCOMPARE(m_station.table_max(table_name), before + rows);
        return;
    }
    // Nothing was made: every row is back in the table and said to be, and Create makes each once.
    const QString left = zv_page_common::counted_text(target->m_spec, "create_rows_not_made_message", rows);
    QVERIFY2(story.contains(left) && !story.contains(made_count_text(target, rows)), qPrintable(story));
    QCOMPARE(used_names(target->m_create_table, name_column), names);
    QCOMPARE(m_station.table_max(table_name), before);
    press_create(target);
    QTRY_COMPARE_WITH_TIMEOUT(m_station.table_max(table_name), before + rows, k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(used_names(target->m_create_table, name_column), QStringList(), k_wait);
    QCOMPARE(m_station.table_max(table_name), before + rows);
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

// An account made at the station while this client did not hear of it: the station refuses the whole
// creation, naming it. The page says so at once, not that the station has not answered, and keeps
// every row.
void test_creation_unanswered::says_the_stations_reason_when_it_refuses_a_creation()
{
    QVERIFY(put_user(997, "refused_super", 5, QString(), "Refused"));
    zv_station_view client = log_on_view("refused_super", 498);
    QVERIFY(client.view);
    auto* page = qobject_cast<zv_page_accounts*>(client.view->page("page_accounts"));
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->m_read_only && page->m_create_button->isEnabled(), k_wait);
    QVERIFY(m_station.drop_pushes(1));
    QVERIFY(m_station.put_record("accounts", "<zvid>" + zv_fixture_zvid("ac", 90) +
                                                 "</zvid><name>Unheard account</name><status>1</status>") >=
            0);
    QTest::qWait(200);

    const QStringList names = fill_create_rows(page, "Refused", 2);
    page->m_create_table->item(0, 2)->setText("Unheard account");
    QSignalSpy messages(page, &zv_records_page::msg_display);
    const qint64 before = m_station.table_max("accounts");
    press_create(page);
    const QString refused = page->m_spec.get_string("create_refused_warning");
    QVERIFY(!refused.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty() && messages.last().at(0).toString().startsWith(refused),
                             k_wait);
    QVERIFY2(messages.last().at(0).toString().contains("Unheard account"),
             qPrintable(messages.last().at(0).toString()));
    QVERIFY(page->m_create_button->isEnabled());
    QCOMPARE(used_names(page->m_create_table), (QStringList{"Unheard account", names.at(1)}));
    // The wait is over: past the answer's time nothing more is said.
    const int said = messages.size();
    QTest::qWait(zv_page_common::creation_time_out_ms(2) + zv_page_common::creation_grace_ms + 1000);
    QCOMPARE(messages.size(), said);
    QCOMPARE(m_station.table_max("accounts"), before);
}

QTEST_MAIN(test_creation_unanswered)
#include "test_creation_unanswered.moc"
