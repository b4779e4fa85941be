// What a session, a creator's users and the connections of no session may take of the stand-in
// station beyond one request: fresh log-ons behind short prefixes are taken, a session is served by
// its user's rights as they stand, a captured request works once, one creator's users leave room
// for the others' log-ons, and unread replies and guests are bounded. Through real sockets against
// the real station process, with the bounds set small.
#include "station_process.h"
#include "test_raw_client.h"
#include "zv_encrypt.h"
#include "zv_string.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QString k_tutor = "u-00000000-0000-4000-8000-000000000002";
const QString k_manager = "u-00000000-0000-4000-8000-000000000003";
const QString k_dbmanager = "u-00000000-0000-4000-8000-000000000004";
const QString k_super = "u-00000000-0000-4000-8000-000000000005";
const QString k_account = "ac-00000000-0000-4000-8000-000000000001";

// The bytes one remembered log-on of the longest prefix a client sends takes.
constexpr qint64 k_log_on_cost = 205 * 2 + 160;

QString password_change(const QString& zvid, const QString& password)
{
    return "<cmd>editor_users_change</cmd><user0><zvid>" + zvid +
           "</zvid><change_list><tag>password</tag></change_list><change_data><password>" + password +
           "</password></change_data></user0>";
}

QString new_users(const QString& stem, int count, int type)
{
    QString request = "<cmd>editor_new_users</cmd>";
    for (int n = 0; n < count; ++n)
        request += "<user><username>" + stem + QString::number(n) + "</username><password>" + stem +
                   "-pass</password><first_name>New</first_name><last_name>User</last_name><account_id>" +
                   k_account + "</account_id><user_type>" + QString::number(type) +
                   "</user_type><status>1</status><extra_time>0</extra_time></user>";
    return request;
}

// A fresh prefix of the longest length a client sends, unlike any other of the test.
QString long_prefix()
{
    static int drawn = 0;
    return ("k" + QString::number(++drawn) + "x" + QUuid::createUuid().toString(QUuid::Id128).repeated(7))
        .left(205);
}

} // namespace

class test_station_sessions : public QObject
{
    Q_OBJECT

private:
    zv_encrypt m_cipher;
    station_process m_station;

    // A log-on on a connection of its own; the client is kept open when it is given.
    bool log_on(const QString& user, const QString& password, const QString& prefix = long_prefix(),
                raw_client* kept = nullptr)
    {
        raw_client own(m_cipher);
        raw_client& client = kept ? *kept : own;
        client.prefix = prefix;
        return client.open(m_station) && client.log_on(user, password);
    }

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
        m_cipher.initialize();
    }
    void init() { QVERIFY(m_station.start()); }
    void cleanup() { m_station.stop(); }

    // A prefix too short to show a changed character is taken as fresh: one user's second log-on
    // behind another short prefix opens its session. A longer prefix changed in one place is still
    // a captured log-on changed.
    void takes_fresh_log_ons_behind_short_prefixes_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("taken");
        QTest::newRow("1 character") << "a"
                                     << "b" << true;
        QTest::newRow("2 characters") << "k3"
                                      << "9z" << true;
        QTest::newRow("3 characters") << "k3y"
                                      << "q7z" << true;
        QTest::newRow("4 characters, one changed") << "abcd"
                                                   << "abce" << true;
        QTest::newRow("5 characters, one changed") << "abcde"
                                                   << "abcdf" << true;
        QTest::newRow("12 characters, one changed") << "abcdefghijkl"
                                                    << "abcdefghijkz" << false;
        QTest::newRow("40 characters, three changed")
            << QString("p").repeated(40) << QString("p").repeated(37) + "qrs" << false;
    }

    void takes_fresh_log_ons_behind_short_prefixes()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, taken);
        QVERIFY(log_on("tutor", "tutor-pass", first));
        raw_client again(m_cipher);
        QCOMPARE(log_on("tutor", "tutor-pass", second, &again), taken);
        if (taken)
            QCOMPARE(again.reply("<cmd>stay_alive</cmd>").get_string("cmd"),
                     QString("stay_alive_acknowleged"));
        else
            QTRY_VERIFY_WITH_TIMEOUT(m_station.refusals().contains("replayed_log_on"), 10000);
    }

    // Every request and every push is answered for the user's rights as they are now: a user made
    // inactive, of an expired account, deleted or lowered below what a log-on takes hears no other
    // user's change and gets nothing; a download prepared before is not handed out after a change of
    // type, and a user lowered but still served hears pushes within its new reach.
    void serves_a_session_by_its_users_rights_of_now_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("support");
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<bool>("served");
        QTest::newRow("database manager made inactive")
            << "dbmanager" << false << QStringList{"change", "users", k_dbmanager, "status", "0"} << false;
        QTest::newRow("database manager whose account expired")
            << "dbmanager" << false << QStringList{"change", "accounts", k_account, "expiry", "20000101"}
            << false;
        QTest::newRow("database manager deleted")
            << "dbmanager" << false << QStringList{"delete", "users", k_dbmanager} << false;
        QTest::newRow("tutor lowered to candidate")
            << "tutor" << false << QStringList{"change", "users", k_tutor, "user_type", "1"} << false;
        QTest::newRow("super user in support mode lowered")
            << "super" << true << QStringList{"change", "users", k_super, "user_type", "4"} << false;
        QTest::newRow("database manager lowered to learning manager")
            << "dbmanager" << false << QStringList{"change", "users", k_dbmanager, "user_type", "3"} << true;
    }

    void serves_a_session_by_its_users_rights_of_now()
    {
        QFETCH(QString, user);
        QFETCH(bool, support);
        QFETCH(QStringList, change);
        QFETCH(bool, served);
        QVERIFY(m_station.generate_users(300) > 0);
        QVERIFY(m_station.set("pack_bytes", "4000"));
        raw_client session(m_cipher);
        QVERIFY(session.open(m_station));
        const QString request = support ? "server_log_on" : "database_log_on";
        QCOMPARE(session
                     .reply("<cmd>" + request + "</cmd><username>" + user + "</username><password>" + user +
                            "-pass</password><host>127.0.0.1</host>")
                     .get_string("cmd"),
                 QString("log_on_successful"));
        session.send("<cmd>send_whole_database</cmd>");
        const QList<zv_string> announced = session.replies(2);
        QCOMPARE(announced.size(), 2);
        QVERIFY(announced.at(1).get_int("number_of_packs", 0) > 1);

        bool ok = false;
        m_station.command(change, &ok);
        QVERIFY(ok);
        // The account's candidate renamed: a push that every user of type 2 to 5 hears in some form.
        QVERIFY(m_station.change_record("users", "u-00000000-0000-4000-8000-000000000001",
                                        {"first_name", "Renamed"}) > 0);
        // Served, it hears the pushes of its own change and of the rename ahead of the keep-alive's reply.
        session.send("<cmd>stay_alive</cmd>");
        const QList<zv_string> heard = session.replies(served ? 3 : 1);
        QCOMPARE(heard.size(), served ? 3 : 1);
        QCOMPARE(heard.first().get_string("cmd"), QString(served ? "sync_update" : "stay_alive_acknowleged"));
        QCOMPARE(heard.last().get_string("cmd"), QString("stay_alive_acknowleged"));
        const zv_string pack = session.reply("<cmd>send_pack</cmd><pack_number>1</pack_number>");
        QCOMPARE(pack.get_string("cmd"), QString("error"));
        QVERIFY(!pack.m_text.contains("zv_data"));
        session.send("<cmd>send_whole_database</cmd>");
        QCOMPARE(session.replies(1).value(0).get_string("cmd"),
                 QString(served ? "sync_request_being_prepared" : "error"));
    }

    // A captured request that writes, sent again from a connection of the stranger's own, is refused
    // and undoes nothing; the owner's pushes stay with the owner's connection. The last write sent
    // again once its connection has closed, as the client does when its reply was lost, is taken.
    void refuses_a_captured_request_sent_again_data()
    {
        QTest::addColumn<bool>("owner_connected");
        QTest::addColumn<bool>("resend_last");
        QTest::newRow("while the owner is connected") << true << false;
        QTest::newRow("after the owner's connection closed") << false << false;
        QTest::newRow("the last change again after its connection closed") << false << true;
    }

    void refuses_a_captured_request_sent_again()
    {
        QFETCH(bool, owner_connected);
        QFETCH(bool, resend_last);
        auto owner = std::make_unique<raw_client>(m_cipher);
        QVERIFY(owner->open(m_station));
        QVERIFY(owner->log_on("super", "super-pass"));
        QCOMPARE(owner->reply(password_change(k_tutor, "first-pass")).get_string("cmd"),
                 QString("command_received"));
        const QByteArray first = owner->m_last_body;
        QCOMPARE(owner->reply(password_change(k_tutor, "second-pass")).get_string("cmd"),
                 QString("command_received"));
        const QByteArray second = owner->m_last_body;

        raw_client stranger(m_cipher);
        stranger.m_session = owner->m_session;
        stranger.m_key_a = owner->m_key_a;
        stranger.m_key_b = owner->m_key_b;
        stranger.m_keys_set = true;
        if (!owner_connected)
            owner->m_socket.abort();
        QVERIFY(stranger.open(m_station));
        // Until the station has seen the owner's connection close, a request of another is refused.
        if (!owner_connected)
            QTRY_VERIFY_WITH_TIMEOUT(
                stranger.reply("<cmd>stay_alive</cmd>").get_string("cmd") == "stay_alive_acknowleged", 10000);
        stranger.send_body(resend_last ? second : first);
        QCOMPARE(stranger.replies(1).value(0).get_string("cmd"),
                 QString(resend_last ? "command_received" : "error"));

        QVERIFY(!log_on("tutor", "first-pass"));
        QVERIFY(log_on("tutor", "second-pass"));
        if (owner_connected) {
            stranger.m_buffer.clear();
            QVERIFY(m_station.change_record("users", k_manager, {"first_name", "Pushed"}) > 0);
            QCOMPARE(owner->replies(1, 20000).value(0).get_string("cmd"), QString("sync_update"));
            QVERIFY(!stranger.replies(1, 500).value(0).m_text.contains("sync_update"));
        }
    }

    // One creator's users together take a bounded share of the log-on memory, also through a creator
    // the creator made: once it is full, the others' fresh log-ons are taken, the creator's own too.
    void keeps_room_for_others_past_one_creators_users_data()
    {
        QTest::addColumn<bool>("through_a_made_manager");
        QTest::newRow("tutors the manager made") << false;
        QTest::newRow("tutors of a manager the manager made") << true;
    }

    void keeps_room_for_others_past_one_creators_users()
    {
        QFETCH(bool, through_a_made_manager);
        // Scaled down: a user's share holds three log-ons, a creator's twelve, the whole sixty.
        QVERIFY(m_station.set("log_on_memory_user_bytes", QString::number(3 * k_log_on_cost)));
        QVERIFY(m_station.set("log_on_memory_creator_bytes", QString::number(12 * k_log_on_cost)));
        QVERIFY(m_station.set("log_on_memory_bytes", QString::number(60 * k_log_on_cost)));
        raw_client manager(m_cipher);
        QVERIFY(log_on("manager", "manager-pass", long_prefix(), &manager));
        raw_client creator(m_cipher);
        if (through_a_made_manager) {
            QCOMPARE(manager.reply(new_users("made", 1, 3)).get_string("cmd"), QString("db_users_created"));
            QVERIFY(log_on("made0", "made-pass", long_prefix(), &creator));
        }
        raw_client& maker = through_a_made_manager ? creator : manager;
        constexpr int tutors = 25;
        const zv_string created = maker.reply(new_users("flood", tutors, 2));
        QCOMPARE(created.get_string("cmd"), QString("db_users_created"));
        QVERIFY2(!created.m_text.contains("warning"), qPrintable(created.m_text));
        int taken = 0;
        for (int n = 0; n < tutors; ++n)
            for (int round = 0; round < 4; ++round)
                taken += log_on("flood" + QString::number(n), "flood-pass") ? 1 : 0;
        QVERIFY2(taken <= 12, qPrintable(QString::number(taken)));
        QVERIFY(m_station.held("log_ons_created_by:" + k_manager) <= 12 * k_log_on_cost);
        for (const char* user : {"dbmanager", "tutor", "super", "manager"})
            QVERIFY2(log_on(user, QString(user) + "-pass"), user);
    }

    // Replies that connections never take are bounded over all connections: the connections holding
    // most are ended, and another user's fresh log-on and keep-alive are answered.
    void bounds_replies_that_readers_never_take()
    {
        QVERIFY(m_station.generate_users(3000) > 0);
        QVERIFY(m_station.set("send_held_bytes", "8000000"));
        QVERIFY(m_station.set("send_held_total_bytes", "2500000"));
        std::vector<std::unique_ptr<raw_client>> stalled;
        for (const char* user : {"super", "dbmanager", "manager"}) {
            stalled.push_back(std::make_unique<raw_client>(m_cipher));
            QVERIFY(log_on(user, QString(user) + "-pass", long_prefix(), stalled.back().get()));
            stalled.back()->send("<cmd>send_whole_database</cmd>");
            QCOMPARE(stalled.back()->replies(2).size(), 2);
            stalled.back()->m_socket.setReadBufferSize(1024);
        }
        m_station.clear_received();
        // What the station holds is looked at between rounds of requests, not only after them.
        qint64 most = 0;
        for (int round = 0; round < 40 && !m_station.refusals().contains("unread_replies"); ++round) {
            for (int n = 0; n < 20; ++n)
                for (const auto& client : stalled)
                    client->send("<cmd>send_pack</cmd><pack_number>0</pack_number>");
            most = qMax(most, m_station.held("replies"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_station.refusals().contains("unread_replies"), 20000);
        QVERIFY2(most <= 2500000, qPrintable(QString::number(most)));
        raw_client reader(m_cipher);
        QVERIFY(log_on("tutor", "tutor-pass", long_prefix(), &reader));
        QCOMPARE(reader.reply("<cmd>stay_alive</cmd>").get_string("cmd"), QString("stay_alive_acknowleged"));
    }

    // Connections that never log on are ended within the bound however they keep sending small whole
    // requests, and are bounded in number per address and in all: the oldest go, and a fresh log-on
    // is taken.
    void bounds_guests_that_never_log_on()
    {
        QVERIFY(m_station.set("guest_log_on_ms", "1500"));
        QTcpSocket chatty;
        chatty.connectToHost(m_station.address(), m_station.port());
        QVERIFY(chatty.waitForConnected(5000));
        QElapsedTimer clock;
        clock.start();
        while (chatty.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 20000) {
            chatty.write(
                "POST /zv_station.zv HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n<zv_msg><cmd>send_status_info"
                "</cmd></zv_msg><zvend><zvend>");
            chatty.flush();
            chatty.waitForReadyRead(100);
            chatty.readAll();
            // The station's event lines are read, so that its output never fills.
            QCoreApplication::processEvents();
        }
        QCOMPARE(chatty.state(), QAbstractSocket::UnconnectedState);
        QTRY_VERIFY_WITH_TIMEOUT(m_station.refusals().contains("guest_not_logged_on"), 10000);

        QVERIFY(m_station.set("guest_log_on_ms", "600000"));
        QVERIFY(m_station.set("guests_per_address", "4"));
        QVERIFY(m_station.set("guests_total", "6"));
        std::vector<std::unique_ptr<QTcpSocket>> silent;
        for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
            for (int n = 0; n < 6; ++n) {
                silent.push_back(std::make_unique<QTcpSocket>());
                QVERIFY(silent.back()->bind(QHostAddress(QString(from))));
                silent.back()->connectToHost(m_station.address(), m_station.port());
                QVERIFY(silent.back()->waitForConnected(5000));
            }
        }
        auto open_count = [&silent](int first, int count) {
            int open = 0;
            for (int n = first; n < first + count; ++n)
                open += silent.at(n)->state() == QAbstractSocket::ConnectedState ? 1 : 0;
            return open;
        };
        QTRY_VERIFY_WITH_TIMEOUT(open_count(0, 12) <= 6, 10000);
        QVERIFY(open_count(0, 6) <= 4);
        QVERIFY(open_count(6, 6) <= 4);
        // The newest of each address are the ones kept.
        QCOMPARE(silent.back()->state(), QAbstractSocket::ConnectedState);
        QVERIFY(log_on("manager", "manager-pass"));
        QTRY_VERIFY_WITH_TIMEOUT(m_station.refusals().contains("too_many_guests"), 10000);
    }
};

QTEST_GUILESS_MAIN(test_station_sessions)
#include "test_station_sessions.moc"
