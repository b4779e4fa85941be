// A station connection against a scripted station on loopback: log-on and its refusals, the
// framing and keys of requests and replies, the state machine and its timers, uploads and the
// replies for the pages.
#include "../common/zv_test_port.h"
#include "connect_fixture.h"
#include "fake_station.h"
#include "zv_random.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace {

// Upper limit in milliseconds for the QTRY_ macros. They return as soon as the condition holds, so
// a generous limit costs time only when a test fails, while a short one could fail on a slow
// machine.
const int k_wait = 60000;

// Searches in the order of arrival and returns the text of the first request with this command, so
// for a command sent many times, such as an upload part, it is the earliest one. With no match the
// result is an empty string, which makes the caller's comparison fail instead of crashing.
QString request_of(const fake_station& station, const QString& command)
{
    for (const s_fake_request& request : station.m_requests)
        if (request.command == command)
            return request.text;
    return QString();
}

} // namespace

// QtTest runs each private slot as a test of its own, and a slot ending in _data fills the table
// of rows for the slot of the same name. Each test builds its own fixture, so no log-on, local
// folder or address list carries over from one test to the next.
class tst_connect_station : public QObject
{
    Q_OBJECT

private slots:
    void logs_on_with_default_keys_then_session_keys();
    void refuses_log_on_data();
    void refuses_log_on();
    void checks_editor_version_data();
    void checks_editor_version();
    void logs_off_and_withdraws_address();
    void quits_within_the_wait_when_station_is_silent();
    void keeps_alive_and_detects_lost_contact();
    void disconnects_after_machine_sleep();
    void ends_past_the_reply_deadline_data();
    void ends_past_the_reply_deadline();
    void uploads_in_one_hundred_parts();
    void resets_broken_off_upload();
    void shows_web_page_as_plain_text();
    void reassembles_replies_split_byte_by_byte();
    void ignores_unrecognised_commands();
    void cuts_off_oversized_reply();
    void refuses_address_in_use();
    void keeps_changed_objects_until_log_on_succeeds();
    void reports_socket_errors();
    void survives_station_closing_socket();
    void hands_replies_to_pages_data();
    void hands_replies_to_pages();
    void stores_content_version_inside_its_folder();
    void keeps_two_stations_apart();
    void ends_session_on_station_notice_data();
    void ends_session_on_station_notice();
    void stores_mismatched_objects_at_log_on();
    void refetches_a_cache_older_than_the_station_log();
    void ends_a_download_before_logging_off();
};

// Follows one complete log-on from the idle connection to the connected one: the buttons and
// timers before it, the exact bytes of the first request, the change from the default keys to
// those of the session, and the signals that reach the pages.
void tst_connect_station::logs_on_with_default_keys_then_session_keys()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    // Both spies must exist before the log-on starts, because the checks below look at the first
    // signal of each kind.
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    QSignalSpy changes(connection.get(), &zv_connect::connection_changed);

    QCOMPARE(connection->m_state, cs_disconnected);
    QCOMPARE(connection->m_display.button_text, connect_fixture::text("connect_label"));
    QVERIFY(connection->m_display.button_enabled);
    QVERIFY(!connection->m_activity_timer->isActive());

    connect_fixture::log_on(*connection);
    // The order is part of the check. A connection without a local copy asks for the whole
    // database after the log-on and for the status only after that; with a usable copy it sends
    // "sync_database" instead, as stores_mismatched_objects_at_log_on shows.
    QCOMPARE(station.commands(), QStringList({"database_log_on", "send_whole_database", "send_status_info"}));

    const s_fake_request& first = station.m_requests.first();
    // No session keys exist before the station has answered, so only the default keys can carry
    // the log-on request.
    QVERIFY(first.default_keys);
    QVERIFY(first.head.startsWith("POST /zv_station.zv HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    // The session tag is sent even though it is still empty here. The requests after the log-on
    // reply carry the id in the same place, which is compared below.
    QVERIFY(first.head.contains(
        "User-Agent: Zovira-Editor-4.0 <agent_type>zv_editor</agent_type><platform>1"
        "</platform>\r\nAccept: text/xml, text/plain, \r\nSession: <session_id></session_id>"
        "\r\nConnection: keep-alive\r\n\r\n"));
    // The text before the first tag may be 0 to 105 lower-case letters and digits, so the pattern
    // accepts any such length. The anchors at both ends make sure that nothing else precedes the
    // command or follows the host.
    const QRegularExpression prefixed("^([a-z0-9]{0,105})<cmd>database_log_on</cmd><username>ann</username>"
                                      "<password>secret</password><host>127.0.0.1</host>$");
    const QRegularExpressionMatch match = prefixed.match(first.text);
    QVERIFY2(match.hasMatch(), qPrintable(first.text));

    const s_fake_request& later = station.m_requests.at(1);
    // From the second request on, the id that the station gave out at log-on identifies the
    // session.
    QCOMPARE(later.session, QByteArray("session-1"));
    QVERIFY(later.text.startsWith("<cmd>send_whole_database</cmd><editor_sync_data>"));
    QVERIFY(later.text.endsWith("<sync_edit_data>2</sync_edit_data></editor_sync_data>"));

    QCOMPARE(connection->m_user_type, 4);
    QCOMPARE(connection->m_user_details.get_string("zvid"), QString("u-me"));
    QCOMPARE(connection->m_display.button_text, connect_fixture::text("disconnect_label"));
    QCOMPARE(connection->m_display.status_text, connect_fixture::text("connected_label"));
    QVERIFY(connection->m_display.button_enabled);
    // Two summaries arrive at the pages in a fixed order, the live results first and the status
    // last. The live one holds two parts, each in its own tag.
    QCOMPARE(pages.first().at(0).toString(), QString("live_result_info"));
    QCOMPARE(pages.first().at(1).toString(), QString("<lrs>live</lrs><prs>paused</prs>"));
    QCOMPARE(pages.last().at(0).toString(), QString("status_information"));
    QCOMPARE(changes.first().at(0).value<e_cs_state>(), cs_connecting);
    // The user table exists only once data has been loaded; logs_off_and_withdraws_address checks
    // that it is gone again after the log-off.
    QVERIFY(connection->m_users);

    // A view that binds the connection later gets the same summaries, not wrapped a second time.
    pages.clear();
    // The call emits its signals directly, without a round trip to the station, so they can be
    // compared at once: index 0 is the live summary and index 1 the status.
    connection->update_live_result_info();
    QCOMPARE(pages.at(0).at(1).toString(), QString("<lrs>live</lrs><prs>paused</prs>"));
    QCOMPARE(pages.at(1).at(1).toString(), QString("<servers>1</servers>"));
}

// Each row names a refusal, the text it must show and whether the user is asked for the log-on
// details again. Only "too many" does not ask, since other details would not make room for another
// user.
void tst_connect_station::refuses_log_on_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("asks_details");
    QTest::newRow("account") << "log_on_failed_account_inactive"
                             << "account_inactive_warning" << true;
    QTest::newRow("user") << "log_on_failed_user_inactive"
                          << "user_account_inactive" << true;
    QTest::newRow("unknown") << "log_on_failed"
                             << "username_not_recognized_warning" << true;
    QTest::newRow("too low") << "log_on_failed_too_low"
                             << "log_on_too_low_warning" << true;
    QTest::newRow("too many") << "log_on_failed_too_many_users"
                              << "log_on_too_many_users_warning" << false;
}

// Runs one refusal from the table above. Whatever the reason, the connection must end as if it had
// never been opened: no user type, no entry in the list of live addresses and no waiting timer
// still running.
void tst_connect_station::refuses_log_on()
{
    QFETCH(QString, command);
    QFETCH(QString, key);
    QFETCH(bool, asks_details);
    connect_fixture fixture;
    fake_station station;
    // Every request gets the refusal as its answer. The lambda holds references to local
    // variables, so it is valid only while this test function runs.
    station.m_handler = [&](const s_fake_request&) { return QStringList{"<cmd>" + command + "</cmd>"}; };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy details(connection.get(), &zv_connect::need_log_on_details);

    connection->change_state(cs_connected);
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    // In this message the address follows the translated text directly, without a space between
    // them. Other warnings do put a space there, so the expected strings differ from test to test.
    QCOMPARE(warnings.first().at(0).toString(), "Test station - " + connect_fixture::text(key) + "127.0.0.1");
    QCOMPARE(connection->m_state, cs_disconnected);
    QCOMPARE(connection->m_user_type, 0);
    // The request for details is optional, but a second one would be a fault too, so the count is
    // compared and not only its presence.
    QCOMPARE(details.count(), asks_details ? 1 : 0);
    QVERIFY(fixture.m_live.isEmpty());
    QVERIFY(!connection->m_visible_timer->isActive());
}

// Versions are compared number by number and not as text or as one joined number. For example,
// 4.4.0 is newer than 4.3.500 because 4 is greater than 3 in the second place, although the joined
// digits 440 are less than 43500.
void tst_connect_station::checks_editor_version_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<bool>("refused");
    QTest::newRow("own version") << "4.3.500" << false;
    QTest::newRow("one more") << "4.3.501" << true;
    QTest::newRow("next minor with fewer digits") << "4.4.0" << true;
    QTest::newRow("older") << "4.2.999" << false;
    // A minimum that is empty or not made of numbers sets no limit, so the log-on goes on.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "4.x" << false;
}

// Puts the row's minimum into the log-on reply and checks that a log-on either ends with a warning
// or runs to its last request without one.
void tst_connect_station::checks_editor_version()
{
    QFETCH(QString, minimum);
    QFETCH(bool, refused);
    connect_fixture fixture;
    fake_station station;
    station.m_handler = [&](const s_fake_request& request) {
        // Only the log-on reply is changed. The text being replaced must match what fake_station
        // writes, or the reply stays as it was and the rows that expect a refusal fail.
        if (request.command == "database_log_on")
            return QStringList{
                QString(fake_station::log_on_reply())
                    .replace("<editor_minimum_version>4.0.0", "<editor_minimum_version>" + minimum)};
        return station.default_replies(request);
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    connection->change_state(cs_connected);
    if (refused) {
        QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
        // This warning ends without the address, unlike the refusals sent by the station.
        QCOMPARE(warnings.first().at(0).toString(),
                 "Test station - " + connect_fixture::text("editor_too_old_warning"));
        // The warning can come before the connection has finished closing, so the state is waited
        // for separately.
        QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    } else {
        // The status request is the last one of a log-on. Once it has arrived the version has been
        // checked, so an empty list of warnings means that the version was accepted and not that
        // the test looked too early.
        QTRY_VERIFY_WITH_TIMEOUT(station.commands().contains("send_status_info"), k_wait);
        QCOMPARE(connection->m_state, cs_connected);
        QVERIFY(warnings.isEmpty());
    }
}

// Covers an orderly log-off: the state between the request and its answer, the clearing of
// everything that belongs to the session, and then a quit from the disconnected state, which needs
// no word to the station.
void tst_connect_station::logs_off_and_withdraws_address()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    QCOMPARE(fixture.m_live, QString("127.0.0.1"));
    QSignalSpy changes(connection.get(), &zv_connect::connection_changed);

    // The station stays silent, so that the connection remains in the state in between long enough
    // to be checked. The answer is sent by hand further down.
    station.m_handler = [](const s_fake_request&) { return QStringList(); };
    connection->change_state(cs_disconnected);
    // change_state returns at once with the connection still waiting. It becomes cs_disconnected
    // only when the station has accepted the log-off.
    QCOMPARE(connection->m_state, cs_disconnecting);
    QCOMPARE(connection->m_display.status_text, connect_fixture::text("disconnecting_label"));
    QCOMPARE(connection->m_display.button_text, connect_fixture::text("disconnect_label"));
    QVERIFY(!connection->m_display.button_enabled);
    // This timer limits the wait; without it a silent station would hold the connection in this
    // state for good.
    QVERIFY(connection->m_visible_timer->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(station.commands().last(), QString("log_off"), k_wait);

    station.answer({"<cmd>log_off_accepted</cmd>"});
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    QCOMPARE(connection->m_display.button_text, connect_fixture::text("connect_label"));
    QVERIFY(connection->m_display.button_enabled);
    QCOMPARE(connection->m_user_type, 0);
    QVERIFY(connection->m_session_id.isEmpty());
    QVERIFY(!connection->m_users);
    QVERIFY(fixture.m_live.isEmpty());
    QVERIFY(!connection->m_activity_timer->isActive());
    QCOMPARE(changes.last().at(0).value<e_cs_state>(), cs_disconnected);

    // Closed for quitting: nothing more goes out and no false "machine asleep" appears.
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    // Without a session there is nothing to log off from, so the connection goes straight to
    // cs_quit and does not pass through cs_quitting.
    connection->change_state(cs_quit);
    QCOMPARE(connection->m_state, cs_quit);
    QCOMPARE(connection->m_display.button_text, connect_fixture::text("about_to_quit_label"));
    const int sent = station.m_requests.size();
    connection->send("<cmd>stay_alive</cmd>", 20000);
    // cs_quit is final: neither a request nor a new connect may leave it.
    connection->change_state(cs_connected);
    // That nothing is sent can't be waited for as a condition. The pause runs the event loop long
    // enough for an unwanted request to arrive and be counted.
    QTest::qWait(50);
    QCOMPARE(station.m_requests.size(), sent);
    QVERIFY(warnings.isEmpty());
    QCOMPARE(connection->m_state, cs_quit);
}

// A quit must end even if the station never answers. The connection waits in cs_quitting for a
// fixed number of ticks and then closes by itself with a warning.
void tst_connect_station::quits_within_the_wait_when_station_is_silent()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    station.m_handler = [](const s_fake_request&) { return QStringList(); };
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy pulses(connection.get(), &zv_connect::time_out_pulse);

    connection->change_state(cs_quit);
    QCOMPARE(connection->m_state, cs_quitting);
    QCOMPARE(connection->m_display.button_text, connect_fixture::text("disconnecting_label"));
    QTRY_COMPARE_WITH_TIMEOUT(station.commands().last(), QString("log_off"), k_wait);

    // The 30 s wait, tick by tick.
    connection->m_visible_timer->stop();
    // The wait of 30 s is 300 ticks of 100 ms. After 299 the connection must still be waiting and
    // the last pulse must read 299; the next tick ends it.
    for (int tick = 0; tick < 299; ++tick)
        QMetaObject::invokeMethod(connection.get(), "visible_timer_slot");
    QCOMPARE(connection->m_state, cs_quitting);
    QCOMPARE(pulses.last().at(0).toInt(), 299);
    QMetaObject::invokeMethod(connection.get(), "visible_timer_slot");
    QCOMPARE(connection->m_state, cs_quit);
    // The last tick reports 300 and then the counter is reset, which sends a final pulse of 0. For
    // this reason 300 is searched for in the list and 0 is expected at its end.
    QVERIFY(pulses.contains(QVariantList{300}));
    QCOMPARE(pulses.last().at(0).toInt(), 0);
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().at(0).toString(),
             "Test station - " + connect_fixture::text("failed_to_disconnect_for_quit_warning") +
                 " 127.0.0.1");
    // The address is given back even though the station never confirmed the log-off; otherwise it
    // would count as in use.
    QVERIFY(fixture.m_live.isEmpty());
}

// Goes through the life of an idle session and its failure: a sign of life after a quiet minute,
// an overdue reply that is answered late, and one that is never answered. The timer slots are
// called by name, so that no real minutes pass.
void tst_connect_station::keeps_alive_and_detects_lost_contact()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    QVERIFY(connection->m_activity_timer->isActive());
    QCOMPARE(connection->m_activity_timer->interval(), 60000);

    // Sixty quiet seconds: the activity timer's tick sends "stay_alive".
    const zv_deadline before = connection->m_reply_deadline;
    // The pause lets the clock move on, so that a renewed deadline is strictly later than the old
    // one.
    QTest::qWait(20);
    QMetaObject::invokeMethod(connection.get(), "activity_timer_slot");
    QTRY_COMPARE_WITH_TIMEOUT(station.commands().last(), QString("stay_alive"), k_wait);
    // An acknowledged sign of life moves the reply deadline forward, which keeps an idle session
    // from running past it.
    QTRY_VERIFY_WITH_TIMEOUT(connection->m_reply_deadline > before, k_wait);

    // A request whose reply is overdue: checking; any data brings the connection back.
    station.m_handler = [](const s_fake_request&) { return QStringList(); };
    QSignalSpy updates(connection.get(), &zv_connect::connection_update);
    connection->send("<cmd>send_user_activity</cmd>", 20000);
    // A page's request shows at once that the program waits for the station.
    QCOMPARE(connection->m_display.status_text, connect_fixture::text("waiting_for_answer_label"));
    QVERIFY(!updates.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(station.commands().last(), QString("send_user_activity"), k_wait);
    // Calling the slot stands for the reply time running out. An overdue reply does not end the
    // session yet but starts a check with a visible wait.
    QMetaObject::invokeMethod(connection.get(), "call_timer_slot");
    QCOMPARE(connection->m_state, cs_checking);
    QCOMPARE(connection->m_display.status_text, connect_fixture::text("checking_connection_label"));
    QVERIFY(connection->m_visible_timer->isActive());
    // The answer need not be the one that was asked for; a plain acknowledgement is enough to end
    // the check and to stop its timer.
    station.answer({"<cmd>command_received</cmd>"});
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_connected, k_wait);
    QVERIFY(!connection->m_visible_timer->isActive());
    QCOMPARE(connection->m_display.status_text, connect_fixture::text("connected_label"));

    // Overdue again, and nothing within the 30 s wait: contact is lost once no page's request is
    // still within its own time (a station busy with it answers nothing else meanwhile).
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    connection->send("<cmd>send_user_activity</cmd>", 20000);
    // The first of the two came from the request above, so a count of 2 means that the new one has
    // arrived.
    QTRY_COMPARE_WITH_TIMEOUT(station.commands().count("send_user_activity"), 2, k_wait);
    QMetaObject::invokeMethod(connection.get(), "call_timer_slot");
    connection->m_visible_timer->stop();
    // All 300 ticks of the wait pass, and still the state must not change, because the request
    // sent above has its own time of 20000 ms, which has not run out.
    for (int tick = 0; tick < 300; ++tick)
        QMetaObject::invokeMethod(connection.get(), "visible_timer_slot");
    QCOMPARE(connection->m_state, cs_checking);
    QVERIFY(warnings.isEmpty());
    // Ends the time of that open request without waiting for it. After this the wait alone
    // decides, so one more tick is enough to give the contact up.
    connection->expire_open_requests("send_user_activity");
    connection->m_visible_timer->stop();
    QMetaObject::invokeMethod(connection.get(), "visible_timer_slot");
    QCOMPARE(connection->m_state, cs_disconnected);
    QCOMPARE(connection->m_user_type, 0);
    QCOMPARE(warnings.last().at(0).toString(),
             "Test station - " + connect_fixture::text("lost_contact_warning") + " 127.0.0.1");
    // A lost station gets no log-off, since there is no one to answer it.
    QCOMPARE(station.commands().count("log_off"), 0);

    // Not connected: the activity tick only stops its timer.
    connection->m_activity_timer->start();
    QMetaObject::invokeMethod(connection.get(), "activity_timer_slot");
    QVERIFY(!connection->m_activity_timer->isActive());
}

// Checks the two ways in which a passed reply deadline is noticed: by the next request, and by the
// sleep timer when nothing is sent. Both end the session on this side with the same warning.
void tst_connect_station::disconnects_after_machine_sleep()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    const QString asleep = "Test station - " + connect_fixture::text("machine_asleep_warning") + "127.0.0.1";

    // A sleep tick before the deadline does nothing.
    QMetaObject::invokeMethod(connection.get(), "sleep_timer_slot");
    QCOMPARE(connection->m_state, cs_connected);

    const int sent = station.m_requests.size();
    // A deadline one second in the past gives the same picture as a machine that slept through it.
    connection->m_reply_deadline = zv_deadline::in_ms(-1000);
    connection->send("<cmd>send_user_activity</cmd>", 20000);
    // The deadline is examined inside send, before anything is written, so the new state is there
    // without running the event loop.
    QCOMPARE(connection->m_state, cs_disconnected);
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().at(0).toString(), asleep);
    QTest::qWait(50);
    // The request that uncovered the passed deadline is dropped and not sent late.
    QCOMPARE(station.m_requests.size(), sent);

    // A deadline that has passed does not block the next log-on; the same connection can be used
    // again.
    connect_fixture::log_on(*connection);
    connection->m_reply_deadline = zv_deadline::in_ms(-1000);
    QMetaObject::invokeMethod(connection.get(), "sleep_timer_slot");
    QCOMPARE(connection->m_state, cs_disconnected);
    QCOMPARE(warnings.last().at(0).toString(), asleep);
}

// Each row is a final state. Normally it is reached through a state that waits for the log-off,
// such as cs_disconnecting, cs_quitting or cs_deleting; here it must be reached directly.
void tst_connect_station::ends_past_the_reply_deadline_data()
{
    QTest::addColumn<e_cs__status>("requested");
    QTest::newRow("log-off") << cs_disconnected;
    QTest::newRow("quit") << cs_quit;
    QTest::newRow("deletion") << cs_deleted;
}

// A log-off, quit or deletion asked for once the reply deadline has passed (the machine slept): the
// station has ended the session, so the connection ends at once, nothing is sent, and it does not stay
// waiting for a log-off that never went.
void tst_connect_station::ends_past_the_reply_deadline()
{
    QFETCH(e_cs__status, requested);
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    const int sent = station.m_requests.size();
    connection->m_reply_deadline = zv_deadline::in_ms(-1000);
    connection->change_state(requested);
    // The comparison follows the call without a wait, so the connection must have passed over the
    // waiting state within change_state itself.
    QCOMPARE(connection->m_state, requested);
    QCOMPARE(connection->m_user_type, 0);
    QVERIFY(!connection->m_visible_timer->isActive());
    QTest::qWait(50);
    QCOMPARE(station.m_requests.size(), sent);
}

// An upload is cut into exactly 100 parts whatever its length, so that a part number is also a
// percentage. The test collects the parts at the station and joins them again to show that none is
// lost, doubled or out of order.
void tst_connect_station::uploads_in_one_hundred_parts()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    QSignalSpy progress(connection.get(), &zv_connect::upload_change);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);

    QString upload;
    // 250 characters don't divide evenly by 100: a part holds 2.5 on average, so the parts differ
    // in length. Changing letters make a wrong boundary or order visible in the joined text.
    for (int i = 0; i < 250; ++i)
        upload += QChar('a' + i % 26);
    // The negative time marks the text as an upload. It is not used as a time: each part goes out
    // as a request of its own with 40000 ms to be answered.
    connection->send(upload, -1000);
    QCOMPARE(connection->m_open_requests.last().command, QByteArray("editor_c_edit_upload_part"));
    QCOMPARE(connection->m_open_requests.last().timeout, 40000);
    QVERIFY(connection->m_call_timer->isActive());
    // A second upload while this one runs is refused.
    connection->send("<cmd>other</cmd>", -1000);
    QTRY_COMPARE_WITH_TIMEOUT(progress.count(), 100, k_wait);
    // One message to the pages reports the end, with no data attached. It is waited for separately
    // from the progress, which reaches its count by itself.
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 1, k_wait);
    QCOMPARE(pages.first().at(0).toString(), QString("upload_complete"));
    QCOMPARE(pages.first().at(1).toString(), QString());
    QCOMPARE(progress.last().at(0).toInt(), 100);
    // -1 means that no upload is running, which is what allows the next one to start.
    QCOMPARE(connection->m_upload_part, -1);

    QString joined;
    QStringList numbers;
    for (const s_fake_request& request : station.m_requests) {
        // The station's list also holds the requests of the log-on, which are no part of the
        // upload.
        if (request.command != "editor_c_edit_upload_part")
            continue;
        const zv_string part(request.text);
        numbers << part.get_string("part_number");
        joined += part.get_string("zv44pack");
    }
    QCOMPARE(numbers.size(), 100);
    QCOMPARE(numbers.first(), QString("0"));
    // Parts are numbered from 0, so the last of 100 is 99, while the progress shown to the user
    // ends at 100.
    QCOMPARE(numbers.last(), QString("99"));
    QCOMPARE(joined, upload);
    // The share of 2.5 characters is rounded down for the first part, which gives it two.
    QCOMPARE(zv_string(request_of(station, "editor_c_edit_upload_part")).get_string("zv44pack"),
             QString("ab"));
}

// A log-off in the middle of an upload must clear the upload as well. If its part number were left
// behind, the connection would take the old upload for a running one and refuse the next.
void tst_connect_station::resets_broken_off_upload()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    station.m_handler = [&](const s_fake_request& request) {
        // Only the upload parts go unanswered, so the upload hangs at its first part while the
        // log-off still gets its reply.
        return request.command == "editor_c_edit_upload_part" ? QStringList()
                                                              : station.default_replies(request);
    };
    QSignalSpy progress(connection.get(), &zv_connect::upload_change);
    connection->send(QString(300, 'x'), -1000);
    QTRY_COMPARE_WITH_TIMEOUT(station.commands().last(), QString("editor_c_edit_upload_part"), k_wait);

    connection->change_state(cs_disconnected);
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    // A progress of -1 tells the page that the upload was broken off, as opposed to complete at
    // 100.
    QCOMPARE(progress.last().at(0).toInt(), -1);
    QCOMPARE(connection->m_upload_part, -1);

    station.m_handler = [&](const s_fake_request& request) { return station.default_replies(request); };
    connect_fixture::log_on(*connection);
    // Logging on again and uploading over the same connection shows that nothing of the first
    // upload remained.
    connection->send(QString(300, 'y'), -1000);
    // The last progress value is still -1 from the broken-off upload when the wait begins, so only
    // a second upload that runs to its end can satisfy it.
    QTRY_COMPARE_WITH_TIMEOUT(progress.last().at(0).toInt(), 100, k_wait);
}

// Something other than a station may answer at the address, such as a web server that is closed
// for upkeep. Its page must reach the user as readable text and end the attempt to log on.
void tst_connect_station::shows_web_page_as_plain_text()
{
    connect_fixture fixture;
    fake_station station;
    station.m_handler = [&](const s_fake_request&) {
        // Written without the framing and encryption of a station's reply. The empty list returned
        // below keeps fake_station from adding a reply of its own.
        station.write_raw("HTTP/1.1 503 Busy\r\n\r\n<html><body><p>Service <b>closed</b> for &amp; upkeep "
                          "<a href=\"x\">now</a></p></body></html>");
        return QStringList();
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    connection->change_state(cs_connected);
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    // Tags vanish without leaving a gap, the entity is dropped rather than turned into its
    // character, and the spaces around it become one: "for &amp; upkeep" is shown as "for upkeep".
    QCOMPARE(warnings.first().at(0).toString(), QString("Test station - Service closed for upkeep now"));
    QCOMPARE(connection->m_state, cs_disconnected);
}

// TCP keeps the order of the bytes but not the borders between messages. Here two replies arrive
// one byte at a time, so the connection has to collect them and act only when a reply is complete.
void tst_connect_station::reassembles_replies_split_byte_by_byte()
{
    connect_fixture fixture;
    fake_station station;
    QByteArray pending;
    station.m_handler = [&](const s_fake_request& request) {
        // Both replies are built at once and joined, so the end of the first and the start of the
        // second lie in the middle of one stream. Nothing is sent yet: the handler returns an
        // empty list and the loop below does the writing.
        if (request.command == "database_log_on")
            pending = station.reply(fake_station::log_on_reply(), true) +
                      station.reply("<cmd>stay_alive_acknowleged</cmd>", false);
        return request.command == "database_log_on" ? QStringList() : station.default_replies(request);
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    connection->change_state(cs_connected);
    QTRY_VERIFY_WITH_TIMEOUT(!pending.isEmpty(), k_wait);
    for (const char byte : qAsConst(pending)) {
        station.m_last->write(&byte, 1);
        station.m_last->flush();
        // Runs the event loop after each byte, so that the connection gets the chance to read it
        // on its own. Without this the bytes could gather and arrive together.
        QTest::qWait(0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_connected, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(station.commands().contains("send_status_info"), k_wait);
    QCOMPARE(pages.first().at(0).toString(), QString("live_result_info"));
    // Although the buffer was looked at many times while it filled, the log-on reply took effect
    // once.
    QCOMPARE(station.commands().count("send_whole_database"), 1);
}

// Replies that can't be understood are passed over without a warning and without ending the
// session. They do not prove that the session is alive either, so they leave the reply deadline
// where it is.
void tst_connect_station::ignores_unrecognised_commands()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);

    const zv_deadline deadline = connection->m_reply_deadline;
    // The first word differs from a known command only by its capital letter, which shows that
    // commands are matched with regard to case. The other two have an empty command and none at
    // all.
    station.answer({"<cmd>Stay_alive_acknowleged</cmd>", "<cmd></cmd>", "<nothing/>"});
    // The frame is complete but its content can't be deciphered, so it has to be taken out of the
    // buffer and dropped.
    station.write_raw("<zv_msg>not a cipher text</zv_msg><zv_ed_end>");
    QTest::qWait(100);
    QCOMPARE(connection->m_state, cs_connected);
    QCOMPARE(connection->m_reply_deadline, deadline);
    QVERIFY(warnings.isEmpty());
    QVERIFY(pages.isEmpty());

    connection->m_reply_deadline = zv_deadline::in_ms(-1000);
    // With the deadline already passed, even an unknown command ends the session, so the deadline
    // is checked whether or not the command is recognised.
    station.answer({"<cmd>unknown_word</cmd>"});
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    QCOMPARE(warnings.first().at(0).toString(),
             "Test station - " + connect_fixture::text("machine_asleep_warning") + "127.0.0.1");
}

// A reply that never ends must not fill the memory. Once the buffer goes over its limit the
// connection is closed and the buffer emptied.
void tst_connect_station::cuts_off_oversized_reply()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    // The limit is lowered so that a small amount of data exceeds it: 8192 bytes after an opening
    // tag, with no end mark, against 4096.
    connection->m_receive_cap = 4096;
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    station.write_raw("<zv_msg>" + QByteArray(8192, 'A'));
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    QVERIFY(connection->m_receive_buffer.isEmpty());
    // This message has a colon after the station's name where the other warnings have a dash.
    QCOMPARE(warnings.first().at(0).toString(),
             "Test station: " + connect_fixture::text("connection_problem_warning") + "127.0.0.1");
}

// One address may have only one live connection. The test covers an address that only looks the
// same, one that is really taken, and two records that can't be used for a log-on at all.
void tst_connect_station::refuses_address_in_use()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy changes(connection.get(), &zv_connect::connection_changed);

    // Another station whose address merely contains this one does not block it.
    connection->m_live_addresses = "127.0.0.10";
    fixture.m_live = "127.0.0.10";
    connect_fixture::log_on(*connection);
    QVERIFY(warnings.isEmpty());

    changes.clear();
    // The address now belongs to a live session, so asking again must give a warning and leave the
    // running session as it is, with no change of state reported.
    connection->change_state(cs_connected);
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().at(0).toString(),
             connect_fixture::text("single_connection_only_warning") + "127.0.0.1");
    QVERIFY(changes.isEmpty());

    // Too short an address, or no password: nothing or the log-on details are asked for.
    auto short_one = fixture.station(connect_fixture::record("a.b", station.port()), 2);
    QSignalSpy short_changes(short_one.get(), &zv_connect::connection_changed);
    short_one->change_state(cs_connected);
    QVERIFY(short_changes.isEmpty());
    auto no_password =
        fixture.station(connect_fixture::record("127.0.0.2", station.port()).replace("secret", ""), 3);
    QSignalSpy details(no_password.get(), &zv_connect::need_log_on_details);
    no_password->change_state(cs_connected);
    QCOMPARE(details.count(), 1);
    // The signal carries the number under which the fixture built the station, so that the
    // receiver knows whose details to ask for.
    QCOMPARE(details.first().at(0).toInt(), 3);
    QCOMPARE(no_password->m_state, cs_disconnected);
}

// Changes made locally but not yet confirmed by the station must survive both a restart and a
// refused log-on. They are kept in a file that may be deleted only after a log-on has succeeded.
void tst_connect_station::keeps_changed_objects_until_log_on_succeeds()
{
    connect_fixture fixture;
    fake_station station;
    const QString record = connect_fixture::record("127.0.0.1", station.port());
    QString id_list;
    {
        auto connection = fixture.station(record);
        // The two lists run in parallel: the entry at one index of the ids belongs to the record
        // at the same index of the other list.
        connection->m_database_cache.changed_object_zvid_list = QStringList{"u-1", "screen-2"};
        connection->m_database_cache.changed_object_list =
            QStringList{"<zvid>u-1</zvid><username>abc</username>", "<zvid>screen-2</zvid><zvml>abc</zvml>"};
        id_list = connection->m_database_cache.db_folder + "id_list.zvc";
        connection->change_state(cs_disconnected); // ends the connection, which writes the lists
        QVERIFY(QFile::exists(id_list));
    }
    station.m_handler = [](const s_fake_request& request) {
        return request.command == "database_log_on" ? QStringList{"<cmd>log_on_failed</cmd>"} : QStringList();
    };
    auto connection = fixture.station(record);
    // The lists are already there before any log-on, so they were read from the file when the
    // connection was built.
    QCOMPARE(connection->m_database_cache.changed_object_zvid_list, QStringList({"u-1", "screen-2"}));
    connection->change_state(cs_connected);
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    // The refused log-on did carry the list to the station, but without an accepted reply the file
    // has to stay for the next attempt.
    QVERIFY(QFile::exists(id_list));
    const zv_string sent(request_of(station, "database_log_on"));
    // Each changed object is described by its kind, id, size and check totals and not sent in
    // full. The size is the length of the record: for u-1 it is 16 characters for the id with its
    // tags and 24 for the user name with its tags, 40 together.
    QVERIFY(sent.m_text.contains(
        "<obs_to_check><ob><t>u</t><zvid>u-1</zvid><size>40</size><total>941094</total></ob>"
        "<ob><t>s</t><zvid>screen-2</zvid>"));
    QVERIFY(sent.m_text.contains("<total>1</total><s_total>589</s_total></ob></obs_to_check>"));

    station.m_handler = [&](const s_fake_request& request) { return station.default_replies(request); };
    connect_fixture::log_on(*connection);
    // Only now are both the file and the list in memory cleared; doing so any earlier would lose
    // the changes if the log-on failed.
    QVERIFY(!QFile::exists(id_list));
    QVERIFY(connection->m_database_cache.changed_object_zvid_list.isEmpty());
}

// Two failures before any data is exchanged get different texts: the machine exists but nothing
// listens on the port, and the name can't be resolved.
void tst_connect_station::reports_socket_errors()
{
    connect_fixture fixture;
    const quint16 closed_port = zv_test_free_port();
    auto refused = fixture.station(connect_fixture::record("127.0.0.1", closed_port));
    QSignalSpy warnings(refused.get(), &zv_connect::warning_message);
    refused->change_state(cs_connected);
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    QCOMPARE(warnings.first().at(0).toString(),
             "Test station - " + connect_fixture::text("address_found_service_not_found") + "127.0.0.1");
    QCOMPARE(refused->m_state, cs_disconnected);
    // The failed attempt must not leave its address in the live list, or the next attempt would be
    // refused as already in use.
    QVERIFY(fixture.m_live.isEmpty());

    // Names ending in .invalid are reserved and never resolve, so this case does not depend on the
    // network of the machine.
    auto unknown = fixture.station(connect_fixture::record("no-such-station.invalid", 80), 2);
    QSignalSpy unknown_warnings(unknown.get(), &zv_connect::warning_message);
    unknown->change_state(cs_connected);
    QTRY_COMPARE_WITH_TIMEOUT(unknown_warnings.count(), 1, k_wait);
    QCOMPARE(unknown_warnings.first().at(0).toString(),
             "Test station - " + connect_fixture::text("address_not_found_warning") +
                 "no-such-station.invalid");
    QCOMPARE(unknown->m_state, cs_disconnected);
}

// The session belongs to the id in the requests and not to the socket. A station may close the
// socket after a reply, and the next request has to open a new one without a new log-on.
void tst_connect_station::survives_station_closing_socket()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    connect_fixture::log_on(*connection);
    station.m_close_after_reply = true;
    connection->send("<cmd>stay_alive</cmd>", 20000);
    // The two checks belong together: the socket is closed while the connection still counts as
    // connected.
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_socket->state(), QAbstractSocket::UnconnectedState, k_wait);
    QCOMPARE(connection->m_state, cs_connected);
    connection->send("<cmd>send_status_info</cmd>", 20000);
    QTRY_COMPARE_WITH_TIMEOUT(station.commands().count("send_status_info"), 2, k_wait);
    // The last two requests follow each other directly, so no second log-on was slipped in
    // between. The count above is 2 because the log-on already asked for the status once.
    QCOMPARE(station.commands().mid(station.commands().size() - 2),
             QStringList({"stay_alive", "send_status_info"}));
    QCOMPARE(connection->m_state, cs_connected);
    QVERIFY(warnings.isEmpty());
}

// Each row maps a command from the station to the name under which the pages receive it, which is
// often a different word. The last column says whether the message renews the reply deadline: the
// forced pause and the log-on of a user do not.
void tst_connect_station::hands_replies_to_pages_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("renews");
    QTest::newRow("history") << "db_change_data"
                             << "change_history_data" << true;
    QTest::newRow("new users") << "db_users_created"
                               << "new_users_feedback" << true;
    QTest::newRow("results") << "db_individual_results"
                             << "individual_results" << true;
    QTest::newRow("force pause") << "db_force_pause_ruid"
                                 << "db_force_pause" << false;
    QTest::newRow("user log on") << "db_user_log_on"
                                 << "db_user_log_on" << false;
    QTest::newRow("logs") << "ed_log_request"
                          << "log_files" << true;
    QTest::newRow("report") << "ed_report_request"
                            << "report_file" << true;
    QTest::newRow("status") << "status_information"
                            << "status_information" << true;
}

// Sends one message that was not asked for and checks that the page gets its content without the
// command tag, under the name from the table.
void tst_connect_station::hands_replies_to_pages()
{
    QFETCH(QString, command);
    QFETCH(QString, type);
    QFETCH(bool, renews);
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    // The deadline is set to 100 s from now, a known value that a renewal must exceed. An
    // untouched deadline stays equal to it, so one comparison covers both kinds of row.
    const zv_deadline old_deadline = zv_deadline::in_ms(100000);
    connection->m_reply_deadline = old_deadline;
    station.answer({"<cmd>" + command + "</cmd><zvid>u-7</zvid>"});
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 1, k_wait);
    QCOMPARE(pages.first().at(0).toString(), type);
    QCOMPARE(pages.first().at(1).toString(), QString("<zvid>u-7</zvid>"));
    QCOMPARE(connection->m_reply_deadline > old_deadline, renews);
}

// The station names the file in which a content version is stored, so the name has to be checked
// before it becomes part of a path. Only a plain name is accepted, and the folder is always the
// connection's own.
void tst_connect_station::stores_content_version_inside_its_folder()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    QSignalSpy changes(connection.get(), &zv_connect::data_change_signal);
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    const QString folder = connection->m_database_cache.db_folder;

    // Three messages go out together: a name that leads out of the folder, a proper one that also
    // proposes another folder, and a warning meant for a page.
    station.answer(
        {"<cmd>ed_content_download</cmd><ctnt_file>../../escape</ctnt_file><package>bad</package>",
         "<cmd>ed_content_download</cmd><ctnt_file>v-1</ctnt_file><package>version text</package>"
         "<client_db_path>/tmp/elsewhere/</client_db_path>",
         // A warning for a table whose page asks no question of its own (the records pages take
         // theirs as a reply).
         "<cmd>db_warning</cmd><explanation>Disk nearly full</explanation><notify>database</notify>"});
    // The change signal belongs to the last of the three messages, so both downloads have been
    // dealt with when it arrives.
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, k_wait);
    // Two downloads were sent but only one is announced; the one with the bad name is dropped as a
    // whole.
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.first().at(0).toString(), QString("content_download"));
    zv_string stored;
    // The file lies in the connection's folder although the message named another one, so that
    // path had no effect.
    QVERIFY(stored.load_file(folder + "zvcontent/v-1.zvef"));
    QCOMPARE(stored.m_text, QString("version text"));
    // Taken from the content folder, the two steps up in the name would lead to the parent of the
    // database folder, so this is where the file would have appeared.
    QVERIFY(!QFile::exists(folder + "../escape.zvef"));
    QVERIFY(!QFile::exists(fixture.m_data_folder + "escape.zvef"));
    QCOMPARE(warnings.first().at(0).toString(),
             connect_fixture::text("warning_label") + " Disk nearly full - 127.0.0.1");
    // The table named in the warning is passed on so that its page can refresh. The second list is
    // empty because the message names no single objects.
    QCOMPARE(changes.first().at(0).toStringList(), QStringList({"database"}));
    QVERIFY(changes.first().at(1).toStringList().isEmpty());
}

// Two connections live side by side in one program. Ending one must not touch the other, and each
// address has its own folder on disk.
void tst_connect_station::keeps_two_stations_apart()
{
    connect_fixture fixture;
    fake_station first(nullptr, "127.0.0.1");
    fake_station second(nullptr, "127.0.0.2");
    // Some systems don't set up the second loopback address by default. The check at this point
    // names the reason instead of letting the log-on time out.
    QVERIFY2(second.m_server.isListening(), "127.0.0.2 is not available on this machine");
    auto a = fixture.station(connect_fixture::record("127.0.0.1", first.port()), 1);
    auto b = fixture.station(connect_fixture::record("127.0.0.2", second.port()), 2);
    QVERIFY(a->m_database_cache.db_folder != b->m_database_cache.db_folder);
    connect_fixture::log_on(*a);
    connect_fixture::log_on(*b);
    // Live addresses are joined by a space, in the order in which the stations logged on.
    QCOMPARE(fixture.m_live, QString("127.0.0.1 127.0.0.2"));
    QCOMPARE(first.commands().count("database_log_on"), 1);
    QCOMPARE(second.commands().count("database_log_on"), 1);
    a->change_state(cs_disconnected);
    QTRY_COMPARE_WITH_TIMEOUT(a->m_state, cs_disconnected, k_wait);
    QCOMPARE(b->m_state, cs_connected);
    QCOMPARE(fixture.m_live, QString("127.0.0.2"));

    // A connection built later for the same address reuses its folder.
    auto again = fixture.station(connect_fixture::record("127.0.0.1", first.port()), 3);
    // The folder depends on the address and not on the number of the station, which is 3 here and
    // 1 for the first connection.
    QCOMPARE(again->m_database_cache.db_folder, a->m_database_cache.db_folder);
}

// Each row is a message with which the station ends the session by itself. The last has no key,
// because a log-off that was accepted without being asked for ends the session without a warning.
void tst_connect_station::ends_session_on_station_notice_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("key");
    QTest::newRow("elsewhere") << "logged_on_elsewhere"
                               << "logged_on_elsewhere";
    QTest::newRow("host") << "host_not_found"
                          << "host_not_found";
    QTest::newRow("unasked log-off") << "log_off_accepted" << QString();
}

// Receives the notice twice: first in a running session, then while a deletion is waiting for its
// log-off. In both cases the session is over and no further answer may be expected.
void tst_connect_station::ends_session_on_station_notice()
{
    QFETCH(QString, command);
    QFETCH(QString, key);
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    const int sent = station.m_requests.size();
    station.answer({"<cmd>" + command + "</cmd>"});
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    QCOMPARE(connection->m_user_type, 0);
    QVERIFY(connection->m_user_details.is_empty());
    QVERIFY(fixture.m_live.isEmpty());
    // The count is compared for the silent row as well, so that an unexpected warning would be
    // noticed there.
    QCOMPARE(warnings.count(), key.isEmpty() ? 0 : 1);
    if (!key.isEmpty())
        QCOMPARE(warnings.first().at(0).toString(), "Test station - " + connect_fixture::text(key));
    QTest::qWait(50);
    // No log-off goes out in return, because the station has already closed the session.
    QCOMPARE(station.m_requests.size(), sent);

    // Arriving while a deletion waits for the log-off, the notice completes the deletion.
    connect_fixture::log_on(*connection);
    station.m_handler = [](const s_fake_request&) { return QStringList(); };
    connection->change_state(cs_deleted);
    // The deletion first waits for the log-off. The notice then takes the place of the awaited
    // reply, without which the connection would stay in this state until the wait ran out.
    QCOMPARE(connection->m_state, cs_deleting);
    QTRY_COMPARE_WITH_TIMEOUT(station.commands().last(), QString("log_off"), k_wait);
    station.answer({"<cmd>" + command + "</cmd>"});
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_deleted, k_wait);
    QCOMPARE(connection->m_display.button_text, connect_fixture::text("deleted_label"));
}

// The log-on reply can list objects whose local copy differs, together with their records. The
// test sends more than are taken over, and one without a record, and looks at what ends up in the
// user table.
void tst_connect_station::stores_mismatched_objects_at_log_on()
{
    connect_fixture fixture;
    fake_station station;
    QString objects;
    for (int i = 0; i < 12; ++i) {
        const QString zvid = "u-" + QString::number(i);
        objects += "<ob><t>u</t><zvid>" + zvid + "</zvid></ob>";
        // Object 3 is listed but its record is left out, so it must be passed over without harm to
        // those after it.
        if (i != 3)
            objects += "<" + zvid + "><zvid>" + zvid + "</zvid><username>fixed</username></" + zvid + ">";
    }
    station.m_handler = [&](const s_fake_request& request) {
        if (request.command == "database_log_on")
            return QStringList{fake_station::log_on_reply(4, objects)};
        return station.default_replies(request);
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    // A local copy that is up to date: settings present, so only the changes are asked for.
    QDir().mkpath(connection->m_database_cache.db_folder);
    // Encrypted with the connection's own object, so that the connection can read the file back at
    // log-on.
    zv_string(connection->m_encrypt.encrypt_string("<db_name>db1</db_name>" + QString(250, 's')))
        .save_file(connection->m_database_cache.db_folder + "db.zveset");
    connect_fixture::log_on(*connection);
    // With the settings in place the connection asks for the changes only. Asking for everything
    // would replace the table and hide what the log-on reply put there.
    QVERIFY(station.commands().contains("sync_database"));
    QVERIFY(!station.commands().contains("send_whole_database"));
    // Objects 0 to 9 are taken over and 10 is not, although its record was sent. The limit
    // therefore counts the ten objects listed first, including number 3, which had no record.
    QCOMPARE(zv_string(connection->m_users->get_record("u-9")).get_string("username"), QString("fixed"));
    QVERIFY(connection->m_users->get_record("u-3").isEmpty());
    QVERIFY(connection->m_users->get_record("u-10").isEmpty());
    // The settings file written above holds no such value, so it was added from what the station
    // sent.
    QCOMPARE(connection->m_database_cache.db_settings.get_string("server_version_number"), QString("9.1"));
}

// A local copy can be brought up to date only if the station's log of changes reaches back to the
// last sync. If the log begins later, changes in between would be missed, so the copy is thrown
// away and everything is fetched again.
void tst_connect_station::refetches_a_cache_older_than_the_station_log()
{
    connect_fixture fixture;
    fake_station station;
    station.m_handler = [&](const s_fake_request& request) {
        if (request.command == "database_log_on")
            return QStringList{
                // The oldest date the station can still sync from is far later than the last sync
                // written to the cache below.
                fake_station::log_on_reply(4, "<db_oldest_sync_date>20990101000000</db_oldest_sync_date>")};
        return station.default_replies(request);
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    const QString folder = connection->m_database_cache.db_folder;
    QDir().mkpath(folder);
    zv_string(connection->m_encrypt.encrypt_string(QString(250, 's'))).save_file(folder + "db.zveset");
    // The settings file alone would lead to a request for changes. This second file adds the date
    // of the last sync, which is what makes the copy too old.
    zv_string(connection->m_encrypt.encrypt_string("<last_sync>20200101000000</last_sync>"))
        .save_file(folder + "cache.zvc");
    connect_fixture::log_on(*connection);
    QVERIFY(station.commands().contains("send_whole_database"));
    // Deleting the old settings keeps a later start from taking the outdated copy for a usable
    // one.
    QVERIFY(!QFile::exists(folder + "db.zveset"));
}

// A log-off asked for during a download has to finish the download first, so that the pages leave
// the downloading display before the disconnecting one appears.
void tst_connect_station::ends_a_download_before_logging_off()
{
    connect_fixture fixture;
    fake_station station;
    station.m_handler = [&](const s_fake_request& request) {
        // The station announces three packs and then never sends one, which holds the download
        // open for as long as the test needs.
        if (request.command == "send_whole_database")
            return QStringList{"<cmd>download_packets_available</cmd><number_of_packs>3</number_of_packs>"};
        return request.command == "send_pack" ? QStringList() : station.default_replies(request);
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connection->change_state(cs_connected);
    QTRY_VERIFY_WITH_TIMEOUT(station.commands().contains("send_pack"), k_wait);
    QVERIFY(connection->m_display.downloading);
    QCOMPARE(connection->m_display.status_text, connect_fixture::text("downloading_label"));
    QSignalSpy changes(connection.get(), &zv_connect::connection_changed);
    QStringList shown;
    // The text is copied at each signal, because by the time of the checks the display has already
    // moved on and would show only the last one.
    connect(connection.get(), &zv_connect::connection_update, this,
            [&]() { shown << connection->m_display.status_text; });

    connection->change_state(cs_disconnected);
    QVERIFY(!connection->m_display.downloading);
    // The first change reported is cs_connected and not the log-off, which shows that the download
    // was closed as its own step within the same call.
    QCOMPARE(changes.first().at(0).value<e_cs_state>(), cs_connected);
    QCOMPARE(shown.first(), connect_fixture::text("connected_label"));
    QCOMPARE(connection->m_state, cs_disconnecting);
    // The user table exists even though no pack arrived, so pages that react to the end of the
    // download find a table to read.
    QVERIFY(connection->m_users);
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
}

// Provides a main function with an event loop but no windows, which the sockets, timers and queued
// signals need. The moc file is included after it because a class with Q_OBJECT that is defined in
// a source file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(tst_connect_station)
#include "test_connect_station.moc"
