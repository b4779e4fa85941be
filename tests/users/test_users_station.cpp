// The users page end to end: real views and connections against the stand-in station through real
// sockets. An edit saved in one client shows in a second, the station refuses what the sender may not
// do (a tutor's forged change of a manager among them) and the buttons come back, and a change queued
// while the connection is down goes after the next log-on.
#include "../common/zv_test_home.h"
#include "station_process.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_modal.h"
#include "zv_page_users.h"
#include "zv_password_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const int k_wait = 60000;

QString fixture_zvid(const char* prefix, int number)
{
    return QString::fromLatin1(prefix) + "-00000000-0000-4000-8000-" +
           QString::number(number).rightJustified(12, '0');
}

bool log_on(zv_connect& connection)
{
    connection.m_server_status.station_status.clear();
    connection.change_state(cs_connected);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < k_wait) {
        if (connection.m_state == cs_connected && !connection.m_display.downloading &&
            !connection.m_server_status.station_status.isEmpty())
            return true;
        if (connection.m_state == cs_disconnected)
            return false;
        QTest::qWait(5);
    }
    return false;
}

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

struct client
{
    std::unique_ptr<zv_connect> connection;
    std::unique_ptr<zv_dock> view;
    zv_page_users* page = nullptr;
};

QString change(const QString& zvid, const QString& key, const QString& value)
{
    // Set as the client's queue sets it: a dotted key nests.
    zv_string data;
    data.set(key, value);
    return "<cmd>editor_users_change</cmd><user0><zvid>" + zvid + "</zvid><change_list><tag>" + key +
           "</tag></change_list><change_data>" + data.m_text + "</change_data></user0>";
}

} // namespace

class test_users_station : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        zv_password_store::set_available(false);
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        zv_test_point_home(m_home.path());
        QVERIFY(m_specification.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt")));
        zv_modal::set_handler([](const s_modal_request&) {
            s_modal_answer answer;
            answer.button = QMessageBox::Yes;
            return answer;
        });
        QVERIFY(m_station.start("127.0.0.1"));
        auto user = [this](int number, const QString& username, int type, const QString& rights) {
            return m_station.put_record(
                       "users", "<zvid>" + fixture_zvid("u", number) + "</zvid><username>" + username +
                                    "</username><password>" + username + "-pass</password><first_name>" +
                                    username + "</first_name><last_name>Users</last_name><account_id>" +
                                    fixture_zvid("ac", 1) + "</account_id><status>1</status><user_type>" +
                                    QString::number(type) + "</user_type><edit_rs>" + rights +
                                    "</edit_rs>") >= 0;
        };
        QVERIFY(user(300, "us_candidate", 1, QString()));
        QVERIFY(user(301, "us_readonly", 4, "<read_only>1</read_only>"));
        QVERIFY(user(302, "us_no_names", 4, "<username_r>1</username_r>"));
        QVERIFY(user(303, "us_manager", 3, "<global_edit>1</global_edit>"));
        QVERIFY(user(304, "us_other", 1, QString()));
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

private:
    client log_on_client(const QString& user, quint16 number, bool with_view = true)
    {
        client made;
        const QString folder = m_home.path() + "/data" + QString::number(number) + "/";
        QDir().mkpath(folder);
        made.connection =
            std::make_unique<zv_connect>(nullptr, m_station.connection_record(user, user + "-pass"), number,
                                         folder, m_specification.get_string("connection_strings"));
        if (!log_on(*made.connection) || !with_view)
            return made;
        made.view = std::make_unique<zv_dock>(
            "View", nullptr, m_specification.m_text, QList<zv_connect*>{made.connection.get()},
            made.connection->m_connection.get_string("connection_id"), QString());
        if (made.view->m_connection_index < 0)
            made.view->make_connection(0);
        made.page = qobject_cast<zv_page_users*>(made.view->page("page_users"));
        return made;
    }

    QTemporaryDir m_home;
    zv_string m_specification;
    QHash<QString, std::shared_ptr<client>> m_writers;
    station_process m_station;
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
    const QString zvid = fixture_zvid("u", target);
    const QString before = m_station.record("users", zvid);
    QSignalSpy warnings(writer.connection.get(), &zv_connect::warning_message);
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
    QVERIFY(row_of(a.page->m_users_table, "candidate") >= 0);
    QVERIFY(row_of(b.page->m_users_table, "candidate") >= 0);

    QTableWidget* table = a.page->m_users_table;
    table->item(row_of(table, "candidate"), 3)->setText("  fixture  person ");
    QVERIFY(a.page->check_for_save(false));
    QVERIFY(!a.page->m_save_button->isEnabled());
    QVERIFY(m_station.wait_for_request("editor_users_change"));
    QTRY_COMPARE_WITH_TIMEOUT(cell(b.page->m_users_table, "candidate", 3), QString("Fixture person"), k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(cell(a.page->m_users_table, "candidate", 3), QString("Fixture person"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(a.page->m_save_button->isEnabled(), k_wait);
    QCOMPARE(zv_string(m_station.record("users", fixture_zvid("u", 1))).get_string("last_name"),
             QString("Fixture person"));
    // The second client's list is current too: a search by the new name finds the user.
    b.page->m_find_last_name.m_line_edit->setText("person");
    b.page->m_find_last_name.m_line_edit->returnPressed();
    QCOMPARE(b.page->m_users_table->rowCount(), 1);
}

void test_users_station::refuses_a_tutors_forged_change_and_gives_the_buttons_back()
{
    client tutor = log_on_client("tutor", 3);
    QVERIFY(tutor.page);
    // A tutor's page lists candidates only.
    QVERIFY(row_of(tutor.page->m_users_table, "manager") < 0);
    const QString zvid = fixture_zvid("u", 3);
    const QString stored = m_station.record("users", zvid);
    QSignalSpy warnings(tutor.connection.get(), &zv_connect::warning_message);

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
    QTableWidget* table = a.page->m_users_table;
    const int row = row_of(table, "us_other");
    QVERIFY(row >= 0);
    table->item(row, 2)->setText("queued");
    QCOMPARE(a.page->m_change_queue.size(), 1);

    // The connection goes: the page is emptied and nothing was sent; the page keeps the change for the
    // same user's next log-on.
    a.connection->change_state(cs_disconnected);
    QTRY_VERIFY_WITH_TIMEOUT(a.connection->m_state == cs_disconnected, k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(a.page->m_users_table->rowCount(), 0, k_wait);
    QVERIFY(a.page->m_change_queue.isEmpty());
    QCOMPARE(zv_string(m_station.record("users", fixture_zvid("u", 304))).get_string("first_name"),
             QString("us_other"));

    // At the next log-on the change is queued again (the search that the log-on runs offers it, and
    // the answer Yes sends it) and reaches the station.
    QVERIFY(log_on(*a.connection));
    QTRY_VERIFY_WITH_TIMEOUT(a.page->m_users_table->rowCount() > 0, k_wait);
    if (!a.page->m_change_queue.isEmpty())
        QVERIFY(a.page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(
        zv_string(m_station.record("users", fixture_zvid("u", 304))).get_string("first_name"),
        QString("Queued"), k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(cell(a.page->m_users_table, "us_other", 2), QString("Queued"), k_wait);
}

QTEST_MAIN(test_users_station)
#include "test_users_station.moc"
