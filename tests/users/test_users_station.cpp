// The users page end to end: real views and connections against the stand-in station through real
// sockets. An edit saved in one client shows in a second, the station refuses what the sender may not
// do (a tutor's forged change of a manager among them) and the buttons come back, and a change queued
// while the connection is down goes after the next log-on.
#include "../common/zv_dialog_answers.h"
#include "../common/zv_main_window.h"
#include "../common/zv_station_page_test.h"
#include "../common/zv_station_paths.h"
#include "../common/zv_test_home.h"
#include "zv_connect.h"
#include "zv_connections.h"
#include "zv_dock.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_page_common.h"
#include "zv_page_users.h"
#include "zv_password_store.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const int k_wait = 60000;

int row_of(QTableWidget* table, const QString& username)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 4) && table->item(row, 4)->text() == username)
            return row;
    return -1;
}

QString cell(QTableWidget* table, const QString& username, int column)
{
    const int row = row_of(table, username);
    return row < 0 || !table->item(row, column) ? QString() : table->item(row, column)->text();
}

using client = zv_page_client<zv_page_users>;

bool knows_user(const zv_page_users& page, const QString& username)
{
    for (const s_user_details& user : page.m_users) {
        if (user.username == username)
            return true;
    }
    return false;
}

// Finds the user on the Find tab by user name; whether the user is the first row found.
bool find_alone(zv_page_users& page, const QString& username)
{
    page.m_tab_widget->setCurrentIndex(0);
    page.m_find_username.m_line_edit->setText(username);
    page.m_find_username.m_line_edit->returnPressed();
    return zv_wait_until([&] { return row_of(page.m_found_table, username) == 0; }, k_wait);
}

void fill_create_row(QTableWidget* table, int row, const QStringList& values)
{
    if (table->rowCount() <= row)
        table->setRowCount(row + 1);
    for (int i = 0; i < values.size(); ++i) {
        QTableWidgetItem* item = table->item(row, i + 2);
        if (!item)
            table->setItem(row, i + 2, item = new QTableWidgetItem);
        item->setText(values.at(i));
    }
}

void choose(const zv_widget& field, const QString& data)
{
    field.m_combo_box->setCurrentIndex(field.m_combo_box->findData(data));
}

// Answers questions with Yes and file dialogs with the paths given, in turn.
void answer_with_paths(QStringList paths)
{
    zv_modal::set_handler([paths](const s_modal_request& request) mutable {
        s_modal_answer answer;
        answer.button = QMessageBox::Yes;
        if (request.kind != modal_question && !paths.isEmpty())
            answer.paths << paths.takeFirst();
        return answer;
    });
}

// Types the text into the line edit key by key; what no key of the test's keyboard gives comes as an
// input method's text.
void type_keys(QLineEdit* edit, const QString& typed)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (int at = 0; at < typed.size(); ++at) {
        const int units = typed.at(at).isHighSurrogate() ? 2 : 1;
        if (typed.at(at).unicode() < 0x7f)
            QTest::keyClick(edit, typed.at(at).toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, typed.mid(at, units), Qt::NoModifier);
        at += units - 1;
    }
}

// A password of length characters in both cases, no blank in it.
QString long_password(int length)
{
    QString password;
    for (int i = 0; i < length; ++i)
        password += QChar(i % 3 == 0 ? 'A' + i % 26 : 'a' + i % 26);
    return password;
}

QString change(const QString& zvid, const QString& key, const QString& value)
{
    // Set as the client's queue sets it: a dotted key nests.
    zv_string data;
    data.set(key, value);
    return "<cmd>editor_users_change</cmd><user0><zvid>" + zvid + "</zvid><change_list><tag>" + key +
           "</tag></change_list><change_data>" + data.m_text + "</change_data></user0>";
}

} // namespace

class test_users_station : public QObject, zv_station_page_test
{
    Q_OBJECT

    // Logs on as a person does: the password typed into the connections dialog, then its log-on
    // button. The connection, logged on or refused.
    std::unique_ptr<zv_connect> log_on_through_the_dialog(const QString& username, const QString& typed,
                                                          quint16 number)
    {
        auto connection = zv_make_connection(m_station.connection_record(username, QString()), number,
                                             folder(number), m_specification);
        zv_connections dialog(nullptr, {connection.get()}, folder(number), m_specification.m_text);
        dialog.m_connection_list->setCurrentRow(0);
        QLineEdit* password = dialog.findChild<QLineEdit*>("password");
        type_keys(password, typed);
        if (password->text() != typed)
            return connection;
        connection->m_server_status.station_status.clear();
        dialog.findChild<QPushButton*>("connect_button")->click();
        zv_wait_until(
            [&connection] {
                return connection->m_state == cs_disconnected ||
                       (connection->m_state == cs_connected && !connection->m_display.downloading &&
                        !connection->m_server_status.station_status.isEmpty());
            },
            k_wait);
        return connection;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        zv_answer_every_question_yes();
        auto user = [this](int number, const QString& username, int type, const QString& rights) {
            return put_user(number, username, type, rights, "Users");
        };
        QVERIFY(user(300, "us_candidate", 1, QString()));
        QVERIFY(user(301, "us_readonly", 4, "<read_only>1</read_only>"));
        QVERIFY(user(302, "us_no_names", 4, "<username_r>1</username_r>"));
        QVERIFY(user(303, "us_manager", 3, "<global_edit>1</global_edit>"));
        QVERIFY(user(304, "us_other", 1, QString()));
        QVERIFY(user(305, "us_rights", 1, QString()));
    }

    void cleanupTestCase()
    {
        m_writers.clear();
        zv_modal::set_handler(nullptr);
    }

    void checks_the_senders_rights_data();
    void checks_the_senders_rights();
    void shows_a_saved_edit_in_both_clients();
    void refuses_a_tutors_forged_change_and_gives_the_buttons_back();
    void keeps_a_change_queued_while_the_connection_is_down();
    void creates_users_by_hand_and_by_import_for_every_client();
    void creation_uses_the_template_the_station_pushed_back();
    void refuses_a_tutors_creation_of_a_super_user();
    void answers_the_histories_of_a_user();
    void saves_a_rights_change_from_the_view_tab();
    void takes_a_settings_change_in_place_mid_edit();
    void asks_once_about_a_refused_user_and_keeps_it_to_correct();
    void one_action_gives_one_box_in_its_own_view();
    void a_log_on_starts_with_nothing_of_the_last_user();
    void a_large_creation_waits_for_a_busy_station();
    void keeps_the_users_a_large_creation_did_not_make();
    void sends_a_held_change_when_save_is_pressed();
    void logs_on_with_the_password_set_on_the_page_data();
    void logs_on_with_the_password_set_on_the_page();
    void refuses_a_password_longer_than_the_station_keeps_data();
    void refuses_a_password_longer_than_the_station_keeps();
    void counts_a_password_as_a_reader_sees_it_data();
    void counts_a_password_as_a_reader_sees_it();
    void opens_a_record_stored_unfolded_as_typed_data();
    void opens_a_record_stored_unfolded_as_typed();
    void the_global_edit_progress_leaves_before_its_question();

private:
    client log_on_client(const QString& user, quint16 number, bool with_view = true)
    {
        return log_on_page<zv_page_users>(user, number, "page_users", with_view);
    }

    // The super user's page of the password tests, logged on once.
    zv_page_users& super_page()
    {
        if (!m_writers.contains("super page"))
            m_writers.insert("super page", std::make_shared<client>(log_on_client("super", 100)));
        return *m_writers.value("super page")->page;
    }

    QHash<QString, std::shared_ptr<client>> m_writers;
};

void test_users_station::checks_the_senders_rights_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("tutor, a candidate's name") << "tutor" << 300 << "first_name"
                                               << "Renamed" << true;
    QTest::newRow("tutor, another tutor") << "tutor" << 2 << "first_name"
                                          << "Taken" << false;
    QTest::newRow("manager, a database manager") << "us_manager" << 4 << "last_name"
                                                 << "Taken" << false;
    QTest::newRow("database manager, own record") << "dbmanager" << 4 << "last_name"
                                                  << "Self" << false;
    QTest::newRow("read-only sender") << "us_readonly" << 300 << "first_name"
                                      << "Taken" << false;
    QTest::newRow("sender without the user name right") << "us_no_names" << 300 << "username"
                                                        << "takenname" << false;
    QTest::newRow("a user name of another user") << "dbmanager" << 300 << "username"
                                                 << "us_other" << false;
    QTest::newRow("a short password") << "dbmanager" << 300 << "password"
                                      << "abc" << false;
    QTest::newRow("angle brackets") << "dbmanager" << 300 << "first_name"
                                    << "<b>Bold</b>" << false;
    QTest::newRow("candidate made a manager by a manager") << "us_manager" << 300 << "user_type"
                                                           << "3" << true;
    QTest::newRow("across the manager line below the super user") << "dbmanager" << 304 << "user_type"
                                                                  << "4" << false;
    QTest::newRow("super user across the line") << "super" << 304 << "user_type"
                                                << "4" << true;
    QTest::newRow("a right the sender lacks") << "dbmanager" << 1 << "edit_rs.global_edit"
                                              << "1" << false;
    QTest::newRow("an unknown key") << "super" << 1 << "salary"
                                    << "1" << false;
    QTest::newRow("a dotted right by the super user") << "super" << 1 << "edit_rs.read_only"
                                                      << "1" << true;
}

void test_users_station::checks_the_senders_rights()
{
    QFETCH(QString, sender);
    QFETCH(int, target);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    // One connection per sender: logging on is the slow part.
    static quint16 number = 10;
    if (!m_writers.contains(sender))
        m_writers.insert(sender, std::make_shared<client>(log_on_client(sender, ++number, false)));
    client& writer = *m_writers.value(sender);
    QVERIFY(writer.connection && writer.connection->m_state == cs_connected);
    const QString zvid = zv_fixture_zvid("u", target);
    const QString before = m_station.record("users", zvid);
    zv_refusals warnings(writer.connection.get());
    writer.connection->send(change(zvid, key, value), 20000);
    if (accepted) {
        QTRY_COMPARE_WITH_TIMEOUT(zv_string(m_station.record("users", zvid)).get_string(key), value, k_wait);
        // The client's own copy holds the value under its nested key too.
        QTRY_COMPARE_WITH_TIMEOUT(zv_string(writer.connection->m_users->get_record(zvid)).get_string(key),
                                  value, k_wait);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
        QCOMPARE(m_station.record("users", zvid), before);
    }
}

void test_users_station::shows_a_saved_edit_in_both_clients()
{
    client a = log_on_client("super", 1);
    client b = log_on_client("dbmanager", 2);
    QVERIFY(a.page && b.page);
    QCOMPARE(a.page->m_connection_name, QString("Stand-in station"));
    QVERIFY(row_of(a.page->m_found_table, "candidate") >= 0);
    QVERIFY(row_of(b.page->m_found_table, "candidate") >= 0);

    QTableWidget* table = a.page->m_found_table;
    table->item(row_of(table, "candidate"), 3)->setText("  fixture  person ");
    QVERIFY(a.page->check_for_save(false));
    QVERIFY(!a.page->m_save_button->isEnabled());
    QVERIFY(m_station.wait_for_request("editor_users_change"));
    QTRY_COMPARE_WITH_TIMEOUT(cell(b.page->m_found_table, "candidate", 3), QString("Fixture person"), k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(cell(a.page->m_found_table, "candidate", 3), QString("Fixture person"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(a.page->m_save_button->isEnabled(), k_wait);
    QCOMPARE(zv_string(m_station.record("users", zv_fixture_zvid("u", 1))).get_string("last_name"),
             QString("Fixture person"));
    // The second client's list is current too: a search by the new name finds the user.
    b.page->m_find_last_name.m_line_edit->setText("person");
    b.page->m_find_last_name.m_line_edit->returnPressed();
    QCOMPARE(b.page->m_found_table->rowCount(), 1);
}

void test_users_station::refuses_a_tutors_forged_change_and_gives_the_buttons_back()
{
    client tutor = log_on_client("tutor", 3);
    QVERIFY(tutor.page);
    // A tutor's page lists candidates only.
    QVERIFY(row_of(tutor.page->m_found_table, "manager") < 0);
    const QString zvid = zv_fixture_zvid("u", 3);
    const QString stored = m_station.record("users", zvid);
    zv_refusals warnings(tutor.connection.get());

    // What a forged client would send: the manager's password.
    tutor.page->add_change_to_queue(zvid, "password", "taken-over");
    QVERIFY(tutor.page->check_for_save(false));
    QVERIFY(!tutor.page->m_save_button->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(tutor.page->m_save_button->isEnabled(), k_wait);
    QCOMPARE(m_station.record("users", zvid), stored);
}

void test_users_station::keeps_a_change_queued_while_the_connection_is_down()
{
    client a = log_on_client("super", 4);
    QVERIFY(a.page);
    QTableWidget* table = a.page->m_found_table;
    const int row = row_of(table, "us_other");
    QVERIFY(row >= 0);
    table->item(row, 2)->setText("queued");
    QCOMPARE(a.page->changes().size(), 1);

    // The connection goes: the page is emptied and nothing was sent; the page keeps the change for the
    // same user's next log-on.
    a.connection->change_state(cs_disconnected);
    QTRY_VERIFY_WITH_TIMEOUT(a.connection->m_state == cs_disconnected, k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(a.page->m_found_table->rowCount(), 0, k_wait);
    QVERIFY(a.page->changes().isEmpty());
    QCOMPARE(zv_string(m_station.record("users", zv_fixture_zvid("u", 304))).get_string("first_name"),
             QString("us_other"));

    // At the next log-on the change is queued again (the search that the log-on runs offers it, and
    // the answer Yes sends it) and reaches the station.
    QVERIFY(zv_log_on_and_wait(*a.connection));
    QTRY_VERIFY_WITH_TIMEOUT(a.page->m_found_table->rowCount() > 0, k_wait);
    if (!a.page->changes().isEmpty())
        QVERIFY(a.page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(
        zv_string(m_station.record("users", zv_fixture_zvid("u", 304))).get_string("first_name"),
        QString("Queued"), k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(cell(a.page->m_found_table, "us_other", 2), QString("Queued"), k_wait);
}

void test_users_station::creates_users_by_hand_and_by_import_for_every_client()
{
    client a = log_on_client("super", 5);
    client b = log_on_client("manager", 6);
    QVERIFY(a.page && b.page);
    zv_page_users& page = *a.page;
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    choose(page.m_create_account_menu, zv_fixture_zvid("ac", 1));
    page.m_create_email_users.m_check_box->setChecked(false);
    fill_create_row(page.m_create_table, 0,
                    {"cara", "Create", "Cara Create", "secret1", "Candidate", "c@x.org"});
    page.m_create_button->click();
    QVERIFY(m_station.wait_for_request("editor_new_users"));
    QTRY_VERIFY_WITH_TIMEOUT(page.m_create_button->isEnabled(), k_wait);
    QCOMPARE(messages.last().at(0).toString(), page.m_spec.get_string("create_all_users_created_message"));
    QTRY_VERIFY_WITH_TIMEOUT(knows_user(*b.page, "caracreate"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(knows_user(page, "caracreate"), k_wait);
    // The second client finds the new user; the station never sent the password.
    b.page->m_find_username.m_line_edit->setText("caracreate");
    b.page->m_find_username.m_line_edit->returnPressed();
    QCOMPARE(b.page->m_found_table->rowCount(), 1);
    QVERIFY(!b.page->m_db_users->get_record(b.page->m_found_table->item(0, 0)->text()).contains("secret1"));

    // By import: a CSV file with a blank line and a quoted comma.
    QTemporaryDir folder;
    QFile file(folder.path() + "/new users.csv");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Dan,Import,dimport,secret2,Cand\r\n\r\nEve,\"Import, Jr\",eimport,secret3,Tutor,e@x.org\r\n");
    file.close();
    answer_with_paths({file.fileName()});
    page.m_import_button->click();
    zv_answer_every_question_yes();
    QCOMPARE(page.m_create_table->rowCount(), 2);
    QCOMPARE(page.m_create_table->item(1, 3)->text(), QString("Import, Jr"));
    page.m_create_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(knows_user(*b.page, "eimport"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(knows_user(*b.page, "dimport"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(page.m_create_button->isEnabled(), k_wait);

    // A user name taken on the station comes back as a row of its own, marked.
    emit page.call_to_connection_signal(
        "<cmd>editor_new_users</cmd><user>\n\t<username>tutor</username>\n\t<password>secret</password>\n\t"
        "<first_name>Second</first_name>\n\t<last_name>Tutor</last_name>\n\t<account_id>" +
            zv_fixture_zvid("ac", 1) +
            "</account_id>\t<user_email_address></user_email_address>\n\t<status>1</status>\n\t<user_type>2"
            "</user_type>\n</user>",
        20000);
    QTRY_COMPARE_WITH_TIMEOUT(cell(page.m_create_table, "tutor", 2), QString("Second"), k_wait);
    QCOMPARE(page.m_create_table->item(0, 6)->background().color(), QColor("#ff8888"));
    // The answer names the user name that exists, not only the cell's tool tip.
    QCOMPARE(messages.last().at(0).toString(),
             page.m_spec.get_string("create_some_not_created_message") + " " +
                 page.m_spec.get_string("create_names_exist_message_one").replace("%names", "tutor"));
}

void test_users_station::creation_uses_the_template_the_station_pushed_back()
{
    client a = log_on_client("super", 7);
    QVERIFY(a.page);
    zv_page_users& page = *a.page;
    // The learning manager of the fixtures holds the global edit right: the template carries it.
    page.view_button_slot(zv_fixture_zvid("u", 303));
    QCOMPARE(page.m_individual_record.get_string("username"), QString("us_manager"));
    page.m_individual_save_as_button->click();
    QVERIFY(m_station.wait_for_request("db_settings_change"));
    QTRY_VERIFY_WITH_TIMEOUT(
        page.m_settings.get_string("learning_manager_template").contains("<global_edit>1"), k_wait);

    choose(page.m_create_account_menu, zv_fixture_zvid("ac", 1));
    fill_create_row(page.m_create_table, 0,
                    {"Lou", "Manager", "lmanager", "secret4", "Learning manager", ""});
    page.m_create_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(knows_user(page, "lmanager"), k_wait);
    QString zvid;
    for (const s_user_details& user : page.m_users)
        if (user.username == "lmanager")
            zvid = user.zvid;
    const zv_string created(page.m_db_users->get_record(zvid));
    QCOMPARE(created.get_string("username"), QString("lmanager"));
    QCOMPARE(created.get_string("edit_rs.global_edit"), QString("1"));
    QCOMPARE(created.get_string("user_type"), QString("3"));

    // A database manager's template of the super user type is refused: it would give more than its sender
    // has.
    client manager = log_on_client("dbmanager", 11);
    QVERIFY(manager.page);
    zv_refusals warnings(manager.connection.get());
    const QString before = page.m_settings.get_string("super_user_template");
    emit manager.page->call_to_connection_signal(
        "<cmd>db_settings_change</cmd><change_list><tag>super_user_template</tag></change_list><change_data>"
        "<super_user_template>\n\t<status>1</status>\n\t<user_type>5</user_type>\n</super_user_template>"
        "</change_data>",
        20000);
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    QCOMPARE(page.m_settings.get_string("super_user_template"), before);
}

void test_users_station::refuses_a_tutors_creation_of_a_super_user()
{
    client tutor = log_on_client("tutor", 8);
    client watcher = log_on_client("super", 9, true);
    QVERIFY(tutor.page && watcher.page);
    zv_refusals warnings(tutor.connection.get());
    // What a forged client would send: a super user in the tutor's own account.
    emit tutor.page->call_to_connection_signal(
        "<cmd>editor_new_users</cmd><user>\n\t<username>takeover</username>\n\t<password>secret</"
        "password>\n\t"
        "<first_name>Take</first_name>\n\t<last_name>Over</last_name>\n\t<account_id>" +
            zv_fixture_zvid("ac", 1) +
            "</account_id>\t<user_email_address></user_email_address>\n\t<status>1</status>\n\t<user_type>5"
            "</user_type>\n</user>",
        20000);
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    QTest::qWait(300);
    QVERIFY(!knows_user(*watcher.page, "takeover"));
    QVERIFY(!knows_user(*tutor.page, "takeover"));
}

void test_users_station::answers_the_histories_of_a_user()
{
    client a = log_on_client("super", 10);
    QVERIFY(a.page);
    zv_page_users& page = *a.page;
    // An accepted change of the candidate is in its history, and in the sender's activity.
    page.add_change_to_queue(zv_fixture_zvid("u", 300), "first_name", "Historic");
    page.add_change_to_queue(zv_fixture_zvid("u", 300), "user_email_address", "historic@example.org");
    QVERIFY(page.check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(
        zv_string(m_station.record("users", zv_fixture_zvid("u", 300))).get_string("first_name"),
        QString("Historic"), k_wait);
    page.view_button_slot(zv_fixture_zvid("u", 300));
    QTableWidget* history = page.m_change_history.m_history_table;
    page.m_history_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(history->rowCount() >= 1 && history->item(0, 0) &&
                                 history->item(0, 0)->text().contains("super"),
                             k_wait);
    // Each changed field is named as the View tab names it, never by its record key.
    QString changed;
    for (int row = 0; row < history->rowCount(); ++row)
        changed += history->item(row, 2) ? history->item(row, 2)->text() + '\n' : QString();
    QVERIFY2(changed.contains("E-mail") && !changed.contains("user_email_address"), qPrintable(changed));
    page.view_button_slot(zv_fixture_zvid("u", 5));
    QVERIFY(page.m_individual_record.get_string("username") == "super");
    page.m_individual_activity_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        history->rowCount() >= 1 && history->item(0, 1) && !history->item(0, 1)->text().isEmpty(), k_wait);
}

void test_users_station::saves_a_rights_change_from_the_view_tab()
{
    client manager = log_on_client("dbmanager", 40);
    client watcher = log_on_client("super", 41);
    QVERIFY(manager.page && watcher.page);
    const QString zvid = zv_fixture_zvid("u", 305);
    zv_refusals warnings(manager.connection.get());
    manager.page->view_button_slot(zvid);
    QCOMPARE(manager.page->m_individual_record.get_string("zvid"), zvid);

    // The rights editor queues the whole rights record; the station takes it and checks each right.
    QTableWidget* rights = manager.page->m_individual_privileges.m_check_list;
    QVERIFY(rights);
    int row = -1;
    for (int i = 0; i < rights->rowCount(); ++i) {
        if (rights->item(i, 0) && rights->item(i, 0)->text() == "read_only")
            row = i;
    }
    QVERIFY(row >= 0);
    rights->item(row, 1)->setCheckState(Qt::Checked);
    // Earlier tests sent changes to the same station: this save is the next one.
    const int sent_before = m_station.request_count("editor_users_change");
    QVERIFY(manager.page->check_for_save(false));
    QVERIFY(m_station.wait_for_request("editor_users_change", sent_before + 1));
    QVERIFY(m_station.last_request("editor_users_change").contains("<tag>edit_rs</tag>"));
    QTRY_COMPARE_WITH_TIMEOUT(zv_string(m_station.record("users", zvid)).get_int("edit_rs.read_only", 0), 1LL,
                              k_wait);
    // Pushed to both clients: the watcher's copy holds the right, and the tick stays for the sender.
    QTRY_COMPARE_WITH_TIMEOUT(
        zv_string(watcher.connection->m_users->get_record(zvid)).get_int("edit_rs.read_only", 0), 1LL,
        k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(
        zv_string(manager.connection->m_users->get_record(zvid)).get_int("edit_rs.read_only", 0), 1LL,
        k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(manager.page->m_save_button->isEnabled(), k_wait);
    QCOMPARE(rights->item(row, 1)->checkState(), Qt::Checked);
    QCOMPARE(warnings.count(), 0);
}

// Another administrator's settings change reaches a user in the middle of an edit on the View tab:
// nothing is asked, the tab, its user and both display levels stay, and the edit is saved later.
void test_users_station::takes_a_settings_change_in_place_mid_edit()
{
    client a = log_on_client("super", 43);
    client b = log_on_client("dbmanager", 44);
    QVERIFY(a.page && b.page);
    const QString zvid = zv_fixture_zvid("u", 304);
    a.page->view_button_slot(zvid);
    a.page->m_individual_display_level = 1;
    a.page->m_find_display_level = 2;
    const int tab = a.page->m_tab_widget->currentIndex();
    QVERIFY(tab > 0);
    a.page->add_change_to_queue(zvid, "last_name", "Typed meanwhile");
    auto answers = std::make_unique<zv_dialog_answers>();

    QVERIFY(m_station.change_record("settings", "settings", {"date_format_short", "yyyy/MM/dd"}) >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(a.page->m_settings.get_string("date_format_short"), QString("yyyy/MM/dd"),
                              k_wait);
    QVERIFY(answers->asked.isEmpty());
    QCOMPARE(a.page->m_tab_widget->currentIndex(), tab);
    QCOMPARE(a.page->m_individual_record.get_string("zvid"), zvid);
    QCOMPARE(a.page->m_individual_display_level, 1);
    QCOMPARE(a.page->m_find_display_level, 2);
    QCOMPARE(a.page->changes().size(), 1);
    // The station test's own answers again: Yes to everything.
    answers.reset();
    answer_with_paths({});
    QVERIFY(a.page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(zv_string(m_station.record("users", zvid)).get_string("last_name"),
                              QString("Typed meanwhile"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(!a.page->m_save_queue->sending(), k_wait);
    const auto last_name_in_b = [&b, &zvid] {
        for (const s_user_details& user : b.page->m_users)
            if (user.zvid == zvid)
                return user.last_name;
        return QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(last_name_in_b(), QString("Typed meanwhile"), k_wait);
}

// One save of two users, one of them refused by the station (a type across the manager line): the
// other is stored, the refused user is asked about once by name, Yes keeps the change apart from later
// saves, and once corrected it goes and is stored.
void test_users_station::asks_once_about_a_refused_user_and_keeps_it_to_correct()
{
    client manager = log_on_client("dbmanager", 45);
    QVERIFY(manager.page);
    // Two candidates of their own, which no earlier test changed.
    const QString refused = zv_fixture_zvid("u", 306);
    const QString saved = zv_fixture_zvid("u", 307);
    for (const QString& zvid : {refused, saved})
        QVERIFY(m_station.put_record(
                    "users", "<zvid>" + zvid + "</zvid><username>" + zvid.right(3) +
                                 "_user</username><password>x-pass-1</password><first_name>"
                                 "Refusal</first_name><last_name>" +
                                 zvid.right(3) + "</last_name><account_id>" + zv_fixture_zvid("ac", 1) +
                                 "</account_id><status>1</status><user_type>1</user_type>") >= 0);
    const auto stored = [this](const QString& zvid, const QString& key) {
        return zv_string(m_station.record("users", zvid)).get_string(key);
    };
    QTRY_VERIFY_WITH_TIMEOUT(knows_user(*manager.page, "306_user") && knows_user(*manager.page, "307_user"),
                             k_wait);
    zv_dialog_answers answers;
    manager.page->add_change_to_queue(saved, "last_name", "Saved beside a refused one");
    manager.page->add_change_to_queue(refused, "user_type", "5");
    QVERIFY(manager.page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(stored(saved, "last_name"), QString("Saved beside a refused one"), k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 1, k_wait);
    QCOMPARE(answers.asked.first().kind, modal_question);
    QVERIFY2(answers.asked.first().text.contains("Refusal 306"), qPrintable(answers.asked.first().text));
    QTRY_VERIFY_WITH_TIMEOUT(!manager.page->m_save_queue->sending(), k_wait);
    QVERIFY(manager.page->m_save_queue->refused().contains(refused));
    QCOMPARE(manager.page->changes().size(), 1);
    QVERIFY(manager.page->m_save_button->isEnabled());
    QCOMPARE(stored(refused, "user_type"), QString("1"));

    // A later save goes without it and asks nothing again.
    manager.page->add_change_to_queue(saved, "last_name", "Saved again");
    QVERIFY(manager.page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(stored(saved, "last_name"), QString("Saved again"), k_wait);
    QVERIFY(!m_station.last_request("editor_users_change").contains(refused));
    QCOMPARE(answers.asked.size(), 1);

    // Corrected, it is sent and stored.
    manager.page->add_change_to_queue(refused, "user_type", "2");
    QTRY_VERIFY_WITH_TIMEOUT(!manager.page->m_save_queue->sending(), k_wait);
    QVERIFY(manager.page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(stored(refused, "user_type"), QString("2"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(manager.page->changes().isEmpty() && !manager.page->m_save_queue->sending(),
                             k_wait);
    QCOMPARE(answers.asked.size(), 1);
}

// Two views of one connection: a creation and a refused save are told in the view where they were
// made, once, and the other view neither speaks nor loses its own Create table; no box stands over the
// Keep/Drop question.
void test_users_station::one_action_gives_one_box_in_its_own_view()
{
    client first = log_on_client("dbmanager", 46);
    QVERIFY(first.page);
    zv_dock second_view("View 2", nullptr, m_specification.m_text, QList<zv_connect*>{first.connection.get()},
                        first.connection->m_connection.get_string("connection_id"), QString());
    if (second_view.m_connection_index < 0)
        second_view.make_connection(0);
    auto* second = qobject_cast<zv_page_users*>(second_view.page("page_users"));
    QVERIFY(second);
    QSignalSpy first_messages(first.page, &zv_page_users::msg_display);
    QSignalSpy second_messages(second, &zv_page_users::msg_display);
    fill_create_row(second->m_create_table, 0, {"Kept", "Typed", "keeptyped", "secret9", "Candidate"});

    zv_page_users& page = *first.page;
    choose(page.m_create_account_menu, zv_fixture_zvid("ac", 1));
    page.m_create_email_users.m_check_box->setChecked(false);
    fill_create_row(page.m_create_table, 0, {"Vera", "Views", "veraviews", "secret8", "Candidate"});
    page.m_create_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(knows_user(*second, "veraviews"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(page.m_create_button->isEnabled(), k_wait);
    const QString created = page.m_spec.get_string("create_all_users_created_message");
    const auto told = [](const QSignalSpy& spy, const QString& text) {
        int count = 0;
        for (const QList<QVariant>& message : spy)
            count += message.at(0).toString() == text ? 1 : 0;
        return count;
    };
    QCOMPARE(told(first_messages, created), 1);
    QCOMPARE(told(second_messages, created), 0);
    QCOMPARE(second->m_create_table->item(0, 4)->text(), QString("keeptyped"));

    // A refused save: the question is asked in the first view only, with no message box over it.
    const QString refused = zv_fixture_zvid("u", 308);
    QVERIFY(
        m_station.put_record("users", "<zvid>" + refused +
                                          "</zvid><username>308_user</username><password>x-pass-1</password>"
                                          "<first_name>Refusal</first_name><last_name>308</last_name>"
                                          "<account_id>" +
                                          zv_fixture_zvid("ac", 1) +
                                          "</account_id><status>1</status><user_type>1</user_type>") >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(knows_user(page, "308_user") && knows_user(*second, "308_user"), k_wait);
    first_messages.clear();
    second_messages.clear();
    QList<s_modal_request> asked;
    QStringList boxes_over_question;
    zv_modal::set_handler([&](const s_modal_request& request) {
        asked << request;
        for (zv_dock* view : {first.view.get(), &second_view})
            if (view->m_message && view->m_message->isVisible())
                boxes_over_question << view->m_message->m_label->text();
        s_modal_answer answer;
        answer.button = QMessageBox::Yes;
        return answer;
    });
    page.add_change_to_queue(refused, "user_type", "5");
    QVERIFY(page.check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(!page.m_save_queue->sending(), k_wait);
    QCoreApplication::processEvents();
    zv_answer_every_question_yes();
    QVERIFY2(boxes_over_question.isEmpty(), qPrintable(boxes_over_question.join(" | ")));
    for (const QList<QVariant>& message : second_messages)
        QVERIFY2(message.at(0).toString().isEmpty(), qPrintable(message.at(0).toString()));
    QVERIFY(second_view.m_message.isNull() || !second_view.m_message->isVisible());
}

// A log-off and the next log-on in the same view: the Create tab's reasons, its rows and the found
// users of the last user are gone, and the new user's log-on fills the page anew.
void test_users_station::a_log_on_starts_with_nothing_of_the_last_user()
{
    client super = log_on_client("super", 48);
    QVERIFY(super.page);
    zv_page_users& page = *super.page;
    choose(page.m_create_account_menu, zv_fixture_zvid("ac", 1));
    fill_create_row(page.m_create_table, 0, {"S", "Short", "sshort", "pw", "Candidate"});
    page.m_create_button->click();
    QVERIFY(!page.m_create_reasons->toPlainText().isEmpty());
    page.m_find_username.m_line_edit->setText("us_candidate");
    page.m_find_username.m_line_edit->returnPressed();
    QCOMPARE(page.m_found_table->rowCount(), 1);

    zv_answer_every_question_yes();
    super.view->connection_button_press(false);
    QTRY_COMPARE_WITH_TIMEOUT(super.connection->m_state, cs_disconnected, k_wait);
    const auto nothing_left = [&page](bool found_too) {
        QStringList left;
        if (!page.m_create_reasons->toPlainText().isEmpty())
            left << "reasons: " + page.m_create_reasons->toPlainText();
        if (found_too && page.m_found_table->rowCount() > 0)
            left << "found rows";
        for (int column = 2; column < page.m_create_table->columnCount(); ++column)
            if (page.m_create_table->item(0, column) &&
                !page.m_create_table->item(0, column)->text().isEmpty() && column != 6)
                left << "create cell " + page.m_create_table->item(0, column)->text();
        return left.join(", ");
    };
    QCOMPARE(nothing_left(true), QString());

    // The tutor logs on in the same view, through the same button.
    super.connection->m_connection.set("username", "tutor");
    super.connection->m_connection.set("password", "tutor-pass");
    super.view->connection_button_press(false);
    QTRY_COMPARE_WITH_TIMEOUT(super.connection->m_state, cs_connected, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(page.m_my_details.user_type == user_tutor, k_wait);
    // The found table is the tutor's own listing now.
    QCOMPARE(nothing_left(false), QString());
}

// A large creation on a busy station: the wait grows with the batch, so the page never says the
// station did not answer a creation that it then answers. Scaled down: a 1 s base, 300 users, and a
// station that answers them after 7 s (past the base and the page's grace).
void test_users_station::a_large_creation_waits_for_a_busy_station()
{
    client super = log_on_client("super", 49);
    QVERIFY(super.page);
    zv_page_users& page = *super.page;
    zv_page_common::set_creation_time_base_ms(1000);
    QVERIFY(m_station.set("delay_ms", "7000"));
    QVERIFY(m_station.misbehave("delay", 1, "editor_new_users"));
    choose(page.m_create_account_menu, zv_fixture_zvid("ac", 1));
    page.m_create_email_users.m_check_box->setChecked(false);
    for (int row = 0; row < 300; ++row)
        fill_create_row(
            page.m_create_table, row,
            {"Bulk", "Batch", QString("bulk%1").arg(row, 3, 10, QChar('0')), "secret1", "Candidate"});
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    page.m_create_button->click();
    QVERIFY(m_station.wait_for_request("editor_new_users"));
    QTRY_VERIFY_WITH_TIMEOUT(page.m_create_button->isEnabled(), k_wait);
    zv_page_common::set_creation_time_base_ms(0);
    QVERIFY(m_station.set("delay_ms", "500"));
    QStringList said;
    for (const QList<QVariant>& message : messages)
        said << message.at(0).toString();
    QVERIFY2(!said.contains(page.m_spec.get_string("create_no_answer_warning")),
             qPrintable(said.join(" | ")));
    QCOMPARE(said.last(), page.m_spec.get_string("create_all_users_created_message"));
    QTRY_VERIFY_WITH_TIMEOUT(knows_user(page, "bulk299"), k_wait);
}

// 50,000 sound users imported from a CSV file and created in one go: the stand-in examines the first
// 10,000 only. The page counts what was made against what was sent: the 40,000 rows not made stay in the
// Create table as imported, and the page says so; it never says that every user was created.
void test_users_station::keeps_the_users_a_large_creation_did_not_make()
{
    // An account of its own, which takes them all: the fixture account takes 1,000 users, and other
    // tests create there.
    const QString many_account = zv_fixture_zvid("ac", 52);
    QVERIFY(m_station.put_record("accounts", "<zvid>" + many_account +
                                                 "</zvid><name>Many users</name><expiry>20991231</expiry>"
                                                 "<maximum_users>0</maximum_users><maximum_logged_on_users>10"
                                                 "</maximum_logged_on_users><status>1</status>") >= 0);
    client super = log_on_client("super", 52);
    QVERIFY(super.page);
    zv_page_users& page = *super.page;
    QTRY_VERIFY_WITH_TIMEOUT(page.m_create_account_menu.m_combo_box->findData(many_account) >= 0, k_wait);
    choose(page.m_create_account_menu, many_account);
    page.m_create_email_users.m_check_box->setChecked(false);
    const int sent = 50000;
    const int taken = 10000;
    QTemporaryDir folder;
    QFile file(folder.path() + "/many users.csv");
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray lines;
    for (int i = 0; i < sent; ++i)
        lines += QString("Many,Users,many%1,secret%1,Candidate\r\n").arg(i, 5, 10, QChar('0')).toUtf8();
    file.write(lines);
    file.close();
    answer_with_paths({file.fileName()});
    page.m_import_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.m_create_button->isEnabled() && page.m_create_table->rowCount() >= sent,
                             k_wait);
    zv_answer_every_question_yes();
    QCOMPARE(cell(page.m_create_table, "many49999", 5), QString("secret49999"));
    const qint64 before = m_station.table_max("users");
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    page.m_create_button->click();
    QVERIFY(m_station.wait_for_request("editor_new_users", 1, 120000));
    QTRY_VERIFY_WITH_TIMEOUT(!page.m_create_pending && page.m_create_button->isEnabled(), 120000);
    QCOMPARE(m_station.table_max("users") - before, qint64(taken));
    // The rows not made, in the order imported, passwords and types with them.
    QCOMPARE(page.m_create_table->rowCount(), sent - taken);
    QCOMPARE(page.m_create_table->item(0, 4)->text(), QString("many10000"));
    QCOMPARE(page.m_create_table->item(sent - taken - 1, 4)->text(), QString("many49999"));
    QCOMPARE(page.m_create_table->item(0, 5)->text(), QString("secret10000"));
    QCOMPARE(page.m_create_table->item(0, 6)->text(), page.m_user_type_titles.at(1));
    QCOMPARE(messages.last().at(0).toString(), page.m_spec.get_string("create_users_not_taken_message")
                                                   .replace("%made", QString::number(taken))
                                                   .replace("%n", QString::number(sent - taken)));
}

void test_users_station::sends_a_held_change_when_save_is_pressed()
{
    QVERIFY(put_user(383, "us_held", 4, QString(), "Users"));
    client writer = log_on_client("us_held", 38);
    QVERIFY(writer.page);
    const QString candidate = zv_fixture_zvid("u", 300);
    QTRY_VERIFY_WITH_TIMEOUT(knows_user(*writer.page, "us_candidate"), k_wait);
    zv_check_held_change_sent_by_save(
        m_station, writer.page, {"page_users", "users", "editor_users_change", "users", {}},
        zv_fixture_zvid("u", 383), {candidate, "last_name", "Held, then saved"}, k_wait);
}

// A password typed on the users page, on a user's record or in the creation table, opens the real
// connection's log-on typed the same way, whatever blank, letter or sign it holds.
void test_users_station::logs_on_with_the_password_set_on_the_page_data()
{
    QTest::addColumn<QString>("door");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("at_log_on"); // empty: as typed on the page
    const QList<QPair<const char*, QString>> passwords = {
        {"a no-break space", QString::fromUtf8("pass\u00a0word9")},
        {"a narrow no-break space", QString::fromUtf8("pass\u202fword9")},
        {"an ideographic space", QString::fromUtf8("pass\u3000word9")},
        {"an ampersand", QStringLiteral("fish&chips9")},
        {"quotes", QStringLiteral("say\"hi'9")},
        {"Latin-1 letters and a space", QString::fromUtf8("Cr\u00e8me br\u00fbl\u00e9e9")},
        {"Cyrillic", QString::fromUtf8("\u041f\u0430\u0440\u043e\u043b\u044c \u041a\u043e\u0442")},
        {"a dotted capital I", QString::fromUtf8("\u0130stanbul9")},
        {"a sharp s", QString::fromUtf8("Stra\u00dfe9")},
        {"an emoji", QString::fromUtf8("key\U0001F642lock9")},
        {"outer blanks", QStringLiteral("  outer9  ")},
        {"a byte-order mark inside", QString::fromUtf8("pass\ufeffword9")},
        {"a byte-order mark first", QString::fromUtf8("\ufeffleading9")},
        {"100 characters, the most a password holds", long_password(100)},
    };
    for (const char* door : {"set", "pasted", "set in the found table", "created"}) {
        for (const auto& password : passwords)
            QTest::newRow(qPrintable(QString(door) + " with " + password.first))
                << door << password.second << QString();
        // A zero-width blank that a clipboard or a decoder lost on the way to one end only.
        QTest::newRow(qPrintable(QString(door) + " with a byte-order mark lost at the log-on"))
            << door << QString::fromUtf8("lost\ufeffmark9") << QStringLiteral("lostmark9");
        QTest::newRow(qPrintable(QString(door) + " with a byte-order mark lost on the page"))
            << door << QStringLiteral("lostmark9") << QString::fromUtf8("lost\ufeffmark9");
    }
}

void test_users_station::logs_on_with_the_password_set_on_the_page()
{
    QFETCH(QString, door);
    QFETCH(QString, typed);
    QFETCH(QString, at_log_on);
    static int row = 0;
    ++row;
    zv_page_users& page = super_page();
    const QString username = "typed_pass" + QString::number(row);
    const bool created = door == "created";
    const auto stored_password = [&] {
        return zv_string(m_station.command({"user_named", username})).get_string("password");
    };
    if (created) {
        choose(page.m_create_account_menu, zv_fixture_zvid("ac", 1));
        page.m_create_email_users.m_check_box->setChecked(false);
        fill_create_row(page.m_create_table, 0, {"Typed", "Password", username, typed, "Tutor", ""});
        page.m_create_button->click();
        QTRY_VERIFY_WITH_TIMEOUT(!stored_password().isEmpty(), k_wait);
    } else {
        QVERIFY(put_user(400 + row, username, 2, QString(), "Typed"));
        QTRY_VERIFY_WITH_TIMEOUT(knows_user(page, username), k_wait);
        if (door == "set in the found table") {
            QVERIFY(find_alone(page, username));
            page.m_found_table->item(0, 5)->setText(typed);
        } else {
            page.view_button_slot(zv_fixture_zvid("u", 400 + row));
            QLineEdit* edit = page.m_individual_password.m_line_edit;
            if (door == "pasted") {
                // As a password manager gives it: through the clipboard, with the keys that paste, in
                // the real main window, whose Edit menu takes them.
                zv_test_main_window main;
                QVERIFY(main.hold(m_writers.value("super page")->view.get()));
                QGuiApplication::clipboard()->setText(typed);
                type_keys(edit, QString());
                zv_test_main_window::press(edit, QKeySequence::Paste);
                QCOMPARE(edit->text(), typed);
            } else {
                type_keys(edit, typed);
            }
            QCOMPARE(edit->text(), typed);
        }
        QVERIFY(page.check_for_save(false));
        QTRY_VERIFY_WITH_TIMEOUT(stored_password() != username + "-pass", k_wait);
    }
    // Logged on as a person logs on: the password typed into the log-on dialog.
    const auto logged_on =
        log_on_through_the_dialog(username, at_log_on.isEmpty() ? typed : at_log_on, quint16(100 + row));
    QVERIFY2(logged_on->m_state == cs_connected, qPrintable(stored_password()));
}

// A password longer than the station keeps is refused with a word at every door of the page, never
// cut: the password stays what it was, and the long one does not open the record.
void test_users_station::refuses_a_password_longer_than_the_station_keeps_data()
{
    QTest::addColumn<QString>("door");
    QTest::addColumn<int>("length");
    for (const char* door : {"view tab", "found table", "creation table", "import"})
        for (const int length : {101, 150})
            QTest::newRow(qPrintable(QString("%1, %2 characters").arg(door).arg(length))) << door << length;
}

void test_users_station::refuses_a_password_longer_than_the_station_keeps()
{
    QFETCH(QString, door);
    QFETCH(int, length);
    static int row = 0;
    ++row;
    zv_page_users& page = super_page();
    const QString username = "long_pass" + QString::number(row);
    const QString typed = long_password(length);
    const QString too_long = page.m_spec.get_string("password_too_long_warning");
    const QString not_changed = page.m_spec.get_string("password_too_long_change_warning");
    QVERIFY(!too_long.isEmpty() && !not_changed.isEmpty());
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    const auto said = [&messages] {
        QStringList texts;
        for (const QList<QVariant>& message : messages)
            texts << message.at(0).toString();
        return texts;
    };
    const int changes = m_station.request_count("editor_users_change");
    const int creations = m_station.request_count("editor_new_users");
    if (door == "creation table" || door == "import") {
        // The table as a row before may have left it.
        page.m_create_table->setRowCount(0);
        page.m_create_table->setRowCount(1);
        page.m_create_reasons->clear();
        choose(page.m_create_account_menu, zv_fixture_zvid("ac", 1));
        page.m_create_email_users.m_check_box->setChecked(false);
        if (door == "import") {
            QTemporaryDir files;
            const QString path = files.path() + "/users.csv";
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(("Long,Password," + username + "," + typed + ",Tutor\n").toUtf8());
            file.close();
            answer_with_paths({path});
            page.m_import_button->click();
            QTRY_VERIFY_WITH_TIMEOUT(page.m_create_table->item(0, 5) &&
                                         page.m_create_table->item(0, 4)->text() == username,
                                     k_wait);
            zv_answer_every_question_yes();
            QCOMPARE(page.m_create_table->item(0, 5)->text(), typed);
        } else {
            fill_create_row(page.m_create_table, 0, {"Long", "Password", username, typed, "Tutor", ""});
        }
        page.m_create_button->click();
        QVERIFY2(page.m_create_table->item(0, 5)->toolTip().contains(too_long),
                 qPrintable(page.m_create_table->item(0, 5)->toolTip()));
        QVERIFY(page.m_create_reasons->toPlainText().contains(too_long));
        QTest::qWait(200);
        QCOMPARE(m_station.request_count("editor_new_users"), creations);
        QVERIFY(zv_string(m_station.command({"user_named", username})).get_string("password").isEmpty());
        return;
    }
    QVERIFY(put_user(500 + row, username, 2, QString(), "Long"));
    QTRY_VERIFY_WITH_TIMEOUT(knows_user(page, username), k_wait);
    if (door == "view tab") {
        page.view_button_slot(zv_fixture_zvid("u", 500 + row));
        QLineEdit* edit = page.m_individual_password.m_line_edit;
        type_keys(edit, typed);
        QCOMPARE(edit->text(), typed);
        page.check_for_save(false);
    } else {
        QVERIFY(find_alone(page, username));
        page.m_found_table->item(0, 5)->setText(typed);
        page.check_for_save(false);
    }
    QVERIFY2(said().contains(not_changed), qPrintable(said().join(" | ")));
    QTest::qWait(200);
    QCOMPARE(m_station.request_count("editor_users_change"), changes);
    // The password it had still opens the record; the long one does not.
    QVERIFY(log_on_through_the_dialog(username, typed, quint16(200 + row))->m_state != cs_connected);
    QCOMPARE(log_on_through_the_dialog(username, username + "-pass", quint16(200 + row))->m_state,
             cs_connected);
}

// A password or user name counts what a reader sees once it is folded as it is stored: four zero-width
// characters are none, "ab" and two no-break spaces is "ab". Refused at every door of the page with its
// word; nothing is sent, and the text does not open the record.
void test_users_station::counts_a_password_as_a_reader_sees_it_data()
{
    QTest::addColumn<QString>("door");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    const QList<QPair<const char*, QString>> unseen = {
        {"four zero-width spaces", QString(4, QChar(0x200b))},
        {"four zero-width joiners", QString(4, QChar(0x200d))},
        {"ab and two no-break spaces", QStringLiteral("ab") + QString(2, QChar(0x00a0))},
        {"ab and two soft hyphens", QStringLiteral("ab") + QString(2, QChar(0x00ad))},
    };
    for (const char* door : {"view tab", "found table", "creation table"})
        for (const auto& text : unseen)
            QTest::newRow(qPrintable(QString("%1, %2").arg(door, text.first)))
                << door << "password" << text.second;
    for (const auto& text : unseen)
        QTest::newRow(qPrintable(QString("a user name of %1 created").arg(text.first)))
            << "creation table"
            << "username" << text.second;
}

void test_users_station::counts_a_password_as_a_reader_sees_it()
{
    QFETCH(QString, door);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    static int row = 0;
    ++row;
    zv_page_users& page = super_page();
    const bool password = field == "password";
    const QString username = password ? "unseen_pass" + QString::number(row) : typed;
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    const int changes = m_station.request_count("editor_users_change");
    const int creations = m_station.request_count("editor_new_users");
    if (door == "creation table") {
        page.m_create_table->setRowCount(0);
        page.m_create_table->setRowCount(1);
        page.m_create_reasons->clear();
        choose(page.m_create_account_menu, zv_fixture_zvid("ac", 1));
        page.m_create_email_users.m_check_box->setChecked(false);
        fill_create_row(page.m_create_table, 0,
                        {"Unseen", "Text", username, password ? typed : "secret9", "Tutor", ""});
        page.m_create_button->click();
        const QString warning =
            page.m_spec.get_string(password ? "password_too_short_warning" : "username_too_short_warning");
        QTableWidgetItem* marked = page.m_create_table->item(0, password ? 5 : 4);
        QVERIFY2(marked->toolTip().contains(warning), qPrintable(marked->toolTip()));
        // Nothing sent and nothing stored: the password does not open a record of that name.
        QVERIFY(log_on_through_the_dialog(username, typed, quint16(300 + row))->m_state != cs_connected);
        QCOMPARE(m_station.request_count("editor_new_users"), creations);
        QVERIFY(zv_string(m_station.command({"user_named", username})).get_string("zvid").isEmpty());
        return;
    }
    QVERIFY(put_user(600 + row, username, 2, QString(), "Unseen"));
    QTRY_VERIFY_WITH_TIMEOUT(knows_user(page, username), k_wait);
    if (door == "view tab") {
        page.view_button_slot(zv_fixture_zvid("u", 600 + row));
        type_keys(page.m_individual_password.m_line_edit, typed);
    } else {
        QVERIFY(find_alone(page, username));
        page.m_found_table->item(0, 5)->setText(typed);
    }
    page.check_for_save(false);
    QStringList said;
    for (const QList<QVariant>& message : qAsConst(messages))
        said << message.at(0).toString();
    // A text that folds to nothing leaves the view tab's field as good as empty: nothing is queued to refuse.
    if (door != "view tab" || !zv_string::folded_password(typed).isEmpty())
        QVERIFY2(said.contains(page.m_spec.get_string("password_length_warning")),
                 qPrintable(said.join(" | ")));
    // The unseen password does not open the record; the one it had still does.
    QVERIFY(log_on_through_the_dialog(username, typed, quint16(300 + row))->m_state != cs_connected);
    QCOMPARE(log_on_through_the_dialog(username, username + "-pass", quint16(300 + row))->m_state,
             cs_connected);
    QCOMPARE(m_station.request_count("editor_users_change"), changes);
}

// A record that an older client or another station's tool stored unfolded (capitals, a no-break
// space) opens with the password typed as it was set, and as the page's rule has it, in any case and
// without the blanks; one log-on each, a wrong password refused in one too.
void test_users_station::opens_a_record_stored_unfolded_as_typed_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");
    const QString capitals = QStringLiteral("Old-Tool-Pass9");
    const QString no_break = QString::fromUtf8("old\u00a0tool9");
    QTest::newRow("capitals, typed as stored") << capitals << capitals << true;
    QTest::newRow("a no-break space, typed as stored") << no_break << no_break << true;
    QTest::newRow("capitals, typed in lower case") << capitals << capitals.toLower() << true;
    QTest::newRow("a no-break space, typed without it") << no_break << QStringLiteral("oldtool9") << true;
    QTest::newRow("a wrong password") << capitals << QStringLiteral("Not-The-Pass9") << false;
}

void test_users_station::opens_a_record_stored_unfolded_as_typed()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    static int row = 0;
    ++row;
    const QString username = "unfolded" + QString::number(row);
    QVERIFY(m_station.put_record("users", "<zvid>" + zv_fixture_zvid("u", 600 + row) + "</zvid><username>" +
                                              username + "</username><password>" + stored +
                                              "</password><account_id>" + zv_fixture_zvid("ac", 1) +
                                              "</account_id><status>1</status><user_type>2</user_type>") >=
            0);
    const int tries = m_station.request_count("database_log_on");
    const auto connection = log_on_through_the_dialog(username, typed, quint16(300 + row));
    QCOMPARE(connection->m_state, opens ? cs_connected : cs_disconnected);
    QCOMPARE(m_station.request_count("database_log_on"), tries + 1);
}

QTEST_MAIN(test_users_station)
#include "test_users_station.moc"

// A global edit over more users than one slice: its progress box is gone when the question that ends
// it opens, the real question, and no late activation of the hidden box takes the question's place.
void test_users_station::the_global_edit_progress_leaves_before_its_question()
{
    for (int n = 1000; n < 1300; ++n)
        QVERIFY(put_user(n, "slice" + QString::number(n), 1, QString(), "Slices"));
    client manager = log_on_client("super", 120);
    QVERIFY(manager.page);
    manager.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager.view.get()));
    manager.view->combo_change("page_users");
    zv_page_users& page = *manager.page;
    QTRY_VERIFY_WITH_TIMEOUT(page.isVisible(), k_wait);
    page.m_find_last_name.m_line_edit->setText("Slices");
    QMetaObject::invokeMethod(page.m_find_last_name.m_line_edit, "returnPressed");
    QTRY_COMPARE_WITH_TIMEOUT(page.m_found_table->rowCount(), 300, k_wait);
    // The plus button shows the find's further rows, the global edit's the last.
    while (!page.m_global_edit_button.m_push_button->isEnabled() && page.m_find_plus_button->isEnabled())
        page.m_find_plus_button->click();
    choose(page.m_global_edit_what, "set_extra_time");
    choose(page.m_global_edit_range, "all");
    page.m_global_edit_extra_time.m_spin_box->setValue(25);

    // Earlier tests' views may still show their last word.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<zv_message*>(widget))
            box->display(QString());
    QSignalSpy said(&page, &zv_page_users::msg_display);
    const QString sending = page.m_spec.get_string("global_edit_save_warning");
    QStringList over_the_question;
    bool answered = false;
    zv_modal::set_handler([&](const s_modal_request& request) {
        s_modal_answer answer;
        answer.button = QMessageBox::Yes;
        if (!request.text.contains(sending))
            return answer;
        // The question as a person meets it: once it is the window in front, every box that stands
        // beside it is noted, and No is clicked.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question || !question->windowHandle() || !question->windowHandle()->isExposed())
                return;
            look.stop();
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<zv_message*>(widget))
                    if (box->isVisible() || box->m_activation.isActive())
                        over_the_question
                            << (box->isVisible() ? "shown: " : "to be made active: ") + box->m_label->text();
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(ZV_BINARY_DIR) +
                                                                     "/tests/global_edit_question.png");
            question->button(QMessageBox::No)->click();
        });
        look.start(10);
        answer = zv_modal::ask_in_person(request);
        answered = true;
        return answer;
    });
    page.m_global_edit_button.m_push_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(answered, k_wait);
    zv_answer_every_question_yes();
    // The box had said how far the pass was before the question came.
    const QString progress = page.m_spec.get_string("global_edit_progress_message").section("__", 0, 0);
    QVERIFY(std::any_of(said.cbegin(), said.cend(), [&](const QList<QVariant>& message) {
        return message.at(0).toString().startsWith(progress);
    }));
    QVERIFY2(over_the_question.isEmpty(), qPrintable(over_the_question.join(" | ")));
    QVERIFY(!manager.view->m_message->isVisible());
    QVERIFY(page.m_save_queue->in_flight().isEmpty());
}
