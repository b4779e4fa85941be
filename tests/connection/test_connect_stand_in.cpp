// The connection against the stand-in station through real sockets: log-on and its refusals, whole
// and incremental synchronisation, gaps, a large push stored over several turns of the event loop,
// a whole sync and a sync of changes stored the same way, keep-alive, lost contact, uploads, quitting,
// misbehaviour and two stations kept apart.
#include "../common/zv_station_client.h"
#include "connect_fixture.h"
#include "station_process.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSignalSpy>
#include <QTimer>

namespace {

// A ceiling in milliseconds, not a delay: the waits that take it end as soon as their condition
// holds, so the full minute is only spent when a test is about to fail.
const int k_wait = 60000;
// An upload the station keeps: the preview of a content the fixture's super user may publish.
const QString kept_upload_name =
    QStringLiteral("<file_name>c_00000000_0000_4000_8000_000000000001_preview</file_name>");

// Returns the outcome instead of asserting it, because some tests need the log-on to fail.
bool log_on(zv_connect& connection)
{
    return zv_log_on_and_wait(connection, k_wait);
}

// The log numbers of the changes a connection hands to the pages, each with the turn of the event loop
// it was handed on in.
struct fed_changes
{
    // Filled together with turns, so the same index in both lists speaks of the same change.
    QList<qint64> log_numbers;
    QList<int> turns;
    int turn = 0;
    // Also the receiver of the change signal, which ties the recording to this object's life and
    // keeps it apart from handlers whose receiver is the connection.
    QTimer turner;

    explicit fed_changes(zv_connect& connection)
    {
        // A zero interval fires once per pass of the event loop, so two changes get different turn
        // numbers only if the connection gave control back to the loop between them.
        turner.setInterval(0);
        QObject::connect(&turner, &QTimer::timeout, [this]() { ++turn; });
        turner.start();
        // With the turner as receiver, disconnecting the handlers received by the connection
        // leaves this one in place. The large push test relies on that to go on recording over a
        // log-off.
        QObject::connect(&connection, &zv_connect::data_change_signal, &turner,
                         [this](const QStringList& types, const QStringList& entries) {
                             for (int i = 0; i < entries.size(); ++i) {
                                 // The two lists run in parallel, type i naming the table of entry
                                 // i. value() gives an empty string past the end, so a short list
                                 // of types skips entries and does not crash.
                                 if (types.value(i) != "users")
                                     continue;
                                 log_numbers << zv_string(entries.at(i)).get_int("log_num", -1);
                                 turns << turn;
                             }
                         });
    }
};

// Everything a connection hands to the pages, flattened to one line per table announced or change
// stored (a signal that names nothing stands as "none"), and the most changes one signal carried.
struct handed_on
{
    // One text such as "users <entry>" for each item, in the order handed on, so two connections
    // can be compared by comparing lists and one table can be picked out with filter("users ").
    QStringList lines;
    int most_in_one = 0;

    explicit handed_on(zv_connect& connection)
    {
        // The connection is its own receiver here, unlike in fed_changes, so a disconnect that
        // names the connection as receiver ends this recording too.
        QObject::connect(&connection, &zv_connect::data_change_signal, &connection,
                         [this](const QStringList& types, const QStringList& entries) {
                             if (types.isEmpty())
                                 lines << "none";
                             // Goes by the types, as a table may be announced without an entry;
                             // value() then leaves the part after the space empty.
                             for (int i = 0; i < types.size(); ++i)
                                 lines << types.at(i) + " " + entries.value(i);
                             // Counts entries, not types, so a bare announcement of tables does
                             // not raise the figure.
                             most_in_one = qMax(most_in_one, entries.size());
                         });
    }
};

// Plays the 30 s wait for an answer through without spending the time. The real timer is stopped
// first so that no tick of its own mixes with the 300 made here, and each call runs the slot at
// once because caller and connection share a thread.
void tick_wait_out(zv_connect& connection)
{
    connection.m_visible_timer->stop();
    for (int tick = 0; tick < 300; ++tick)
        QMetaObject::invokeMethod(&connection, "visible_timer_slot");
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without the ending. Each test starts its own station process and fixture,
// so request counts and local copies begin afresh and the tests do not depend on their order.
class tst_connect_stand_in : public QObject
{
    Q_OBJECT

private slots:
    void refuses_log_on_data();
    void refuses_log_on();
    void synchronises_whole_then_changes();
    void fills_a_gap_in_pushed_changes();
    void stores_a_large_push_a_slice_at_a_time_data();
    void stores_a_large_push_a_slice_at_a_time();
    void stores_a_sync_a_slice_at_a_time_data();
    void stores_a_sync_a_slice_at_a_time();
    void keeps_alive_and_loses_contact();
    void uploads_in_parts_and_quits();
    void survives_misbehaviour_data();
    void survives_misbehaviour();
    void asks_again_for_a_transfer_left_unanswered_data();
    void asks_again_for_a_transfer_left_unanswered();
    void ends_an_upload_the_station_refuses();
    void keeps_two_stations_apart();
    void starts_another_user_from_its_own_copy();
    void talks_in_plain_text_when_told();
};

void tst_connect_stand_in::refuses_log_on_data()
{
    // An empty refusal means the station turns the log-on down by itself because of the user's
    // details; a filled one is a refusal the station is told to give although the details are
    // right. The key names the text the user must be shown.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("key");
    QTest::newRow("wrong password") << "tutor"
                                    << "nope" << QString() << "username_not_recognized_warning";
    QTest::newRow("candidate") << "candidate"
                               << "candidate-pass" << QString() << "log_on_too_low_warning";
    QTest::newRow("inactive user") << "inactive"
                                   << "inactive-pass" << QString() << "user_account_inactive";
    QTest::newRow("inactive account") << "closed"
                                      << "closed-pass" << QString() << "account_inactive_warning";
    QTest::newRow("support mode") << "tutor (w)"
                                  << "tutor-pass" << QString() << "log_on_too_low_warning";
    QTest::newRow("too many") << "tutor"
                              << "tutor-pass"
                              << "log_on_failed_too_many_users"
                              << "log_on_too_many_users_warning";
}

// Checks that each refusal gives exactly one warning, with the right text, and leaves the
// connection without a user type or a live entry.
void tst_connect_stand_in::refuses_log_on()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, refusal);
    QFETCH(QString, key);
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    if (!refusal.isEmpty())
        QVERIFY(station.refuse_next_log_on(refusal));
    // The last argument is the station's name, which the connection puts in front of its warnings.
    auto connection = fixture.station(station.connection_record(user, password, "Stand-in"));
    // The spy has to exist before the log-on, or the warning would go by unrecorded.
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QVERIFY(!log_on(*connection));
    // Runs the event loop until the warning is in, in case it comes after log_on has returned.
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    QCOMPARE(warnings.first().at(0).toString(), "Stand-in - " + connect_fixture::text(key) + "127.0.0.1");
    QCOMPARE(connection->m_user_type, 0);
    QVERIFY(fixture.m_live.isEmpty());

    // The right details afterwards log on.
    if (refusal.isEmpty() && key != "username_not_recognized_warning")
        return;
    // Only two rows get here: "wrong password", which now gets the right one, and "too many",
    // whose password was right all along and whose refusal was meant for one log-on only.
    connection->m_connection.set("password", "tutor-pass");
    QVERIFY(log_on(*connection));
    QCOMPARE(connection->m_user_type, 2);
}

// Follows one client through the three ways data reaches it: the whole database at the first
// log-on, a push while logged on, and only the changes at the next log-on.
void tst_connect_stand_in::synchronises_whole_then_changes()
{
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    // Made before the first log-on, so these users come with the whole download and not as pushes.
    QVERIFY(station.generate_users(10000) > 0);
    auto connection = fixture.station(station.connection_record("dbmanager", "dbmanager-pass", "Stand-in"));
    QSignalSpy changes(connection.get(), &zv_connect::data_change_signal);
    QVERIFY(log_on(*connection));
    // There is no local copy yet, so the client must ask for everything, and ask once.
    QCOMPARE(station.request_count("send_whole_database"), 1);
    QVERIFY(connection->m_users);
    QVERIFY(connection->m_users->m_row_count >= 10000);
    const QString zvid = "u-00000000-0000-4000-8000-000000000002";
    QCOMPARE(zv_string(connection->m_users->get_record(zvid)).get_string("username"), QString("tutor"));
    QVERIFY(!connection->m_accounts->get_record("ac-00000000-0000-4000-8000-000000000001").isEmpty());
    QVERIFY(connection->m_database_cache.db_settings.m_text.length() >= 200);
    QVERIFY(!connection->m_database_cache.db_name.isEmpty());

    // A change while logged on is pushed and stored, and announced as one pair.
    changes.clear();
    // The result is compared with nought because a change that was stored has a positive log
    // number.
    QVERIFY(station.change_record("users", zvid, {"first_name", "Pushed"}) > 0);
    // The push arrives through the event loop, which this macro keeps running while it looks at
    // the record again and again.
    QTRY_VERIFY_WITH_TIMEOUT(
        zv_string(connection->m_users->get_record(zvid)).get_string("first_name") == "Pushed", k_wait);
    QVERIFY(changes.count() >= 1);
    // Argument 0 holds the types and argument 1 the entries, so one changed user gives one element
    // in each.
    QCOMPARE(changes.last().at(0).toStringList(), QStringList({"users"}));
    QVERIFY(changes.last().at(1).toStringList().first().contains(zvid));

    // Logged off, then a change: the next log-on brings only what changed.
    connection->change_state(cs_disconnected);
    // Waits for the log-off to be complete, so that the following change cannot reach the client
    // as a push.
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    QVERIFY(station.change_record("users", zvid, {"first_name", "Later"}) > 0);
    // The station goes on counting across log-ons, so the packages of the first download have to
    // be taken off.
    const int packs_before = station.request_count("send_pack");
    QVERIFY(log_on(*connection));
    QCOMPARE(station.request_count("sync_database"), 1);
    // At most two packages for one changed record, which shows that the 10000 users were not sent
    // again.
    QVERIFY(station.request_count("send_pack") - packs_before <= 2);
    QCOMPARE(zv_string(connection->m_users->get_record(zvid)).get_string("first_name"), QString("Later"));
    // The rows from the first download must still be there, as this log-on brought a single user.
    QVERIFY(connection->m_users->m_row_count >= 10000);
    // The object check of that log-on named the record that the push had changed.
    QVERIFY(station.last_request("database_log_on").contains("<ob><t>u</t><zvid>" + zvid + "</zvid>"));
}

// Loses one push on purpose: the next one then arrives with a log number that does not follow the
// last, and the client has to fetch what lies between.
void tst_connect_stand_in::fills_a_gap_in_pushed_changes()
{
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    auto connection = fixture.station(station.connection_record("dbmanager", "dbmanager-pass", "Stand-in"));
    QVERIFY(log_on(*connection));
    const QString zvid = "u-00000000-0000-4000-8000-000000000003";
    // Must come before the changes: the push of "One" is the one dropped, and the push of "Two"
    // reveals the gap.
    QVERIFY(station.drop_pushes(1));
    QVERIFY(station.change_record("users", zvid, {"first_name", "One"}) > 0);
    QVERIFY(station.change_record("users", zvid, {"last_name", "Two"}) > 0);
    // Shows that the client noticed the gap and asked for the missing change without a new log-on.
    QVERIFY(station.wait_for_request("missing_sync_data", 1, k_wait));
    QTRY_COMPARE_WITH_TIMEOUT(zv_string(connection->m_users->get_record(zvid)).get_string("last_name"),
                              QString("Two"), k_wait);
    const zv_string record(connection->m_users->get_record(zvid));
    QCOMPARE(record.get_string("first_name"), QString("One"));
    // A change held back behind a gap sits in the queue, so an empty queue for every table shows
    // that nothing was left waiting once the gap was filled.
    for (const s_sync_state& state : connection->m_database_cache.sync_states)
        QVERIFY(state.queue.isEmpty());
}

void tst_connect_stand_in::stores_a_large_push_a_slice_at_a_time_data()
{
    // The two flags are independent, and the four rows are all their combinations.
    QTest::addColumn<bool>("log_off_mid_way");
    QTest::addColumn<bool>("decoded_apart");
    QTest::newRow("a second push arrives mid-way") << false << false;
    QTest::newRow("a log-off mid-way") << true << false;
    QTest::newRow("decoded apart, a second push arrives meanwhile") << false << true;
    QTest::newRow("decoded apart, a log-off mid-way") << true << true;
}

// Sends one push of 400 changes followed by a push of one, and checks that the first is stored in
// slices, that the second waits for it, and that a log-off between two slices neither loses nor
// repeats a change.
void tst_connect_stand_in::stores_a_large_push_a_slice_at_a_time()
{
    QFETCH(bool, log_off_mid_way);
    QFETCH(bool, decoded_apart);
    const int pushed = 400;
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    auto connection = fixture.station(station.connection_record("super", "super-pass", "Stand-in"));
    QVERIFY(log_on(*connection));
    // At 50 items a slice the 400 changes need eight slices, enough for a log-off or another push
    // to fall between two of them.
    connection->m_push_slice_items = 50;
    if (decoded_apart)
        connection->m_push_apart_chars = 1000;
    const int rows_before = connection->m_users->m_row_count;
    // The log number the first generated user will get. If the highest so far is 12, the large
    // push carries 13 to 412 and the single change after it is 413.
    const qint64 first = station.table_max("users") + 1;
    const QString zvid = zv_fixture_zvid("u", 2);
    station.clear_received();

    // Both pushes are in before the client reads a byte: the second waits behind the first.
    QTcpSocket* socket = connection->m_socket;
    // Cut off from its reader, the socket goes on receiving and buffers both pushes.
    QObject::disconnect(socket, SIGNAL(readyRead()), connection.get(), SLOT(socket_read()));
    QVERIFY(station.generate_users(pushed) == first + pushed - 1);
    // change_record returns the new change's log number; it must follow directly on those of the
    // large push, or the expected sequence further down would not hold.
    QVERIFY(station.change_record("users", zvid, {"first_name", "After"}) == first + pushed);
    // Starting at -1 makes the loop run at least once, as bytesAvailable is never negative. It
    // ends when 100 ms bring no further bytes, and qWait keeps the event loop turning so that the
    // socket can take them in.
    qint64 available = -1;
    while (socket->bytesAvailable() != available) {
        available = socket->bytesAvailable();
        QTest::qWait(100);
    }
    // Made before reading is switched on again, so that it sees the first slice.
    fed_changes fed(*connection);
    QObject::connect(socket, SIGNAL(readyRead()), connection.get(), SLOT(socket_read()));
    // The handler is connected before the first byte is read, since the first change handed on has
    // to trigger the log-off.
    if (log_off_mid_way) {
        QObject::connect(connection.get(), &zv_connect::data_change_signal, connection.get(), [&]() {
            // Deferred by a zero timer so that the log-off comes in a later turn, between slices,
            // and not inside the signal while a slice is still being handed on. The test of the
            // state stops further log-offs once the connection is down.
            if (connection->m_state == cs_connected)
                QTimer::singleShot(0, connection.get(), [&]() { connection->change_state(cs_disconnected); });
        });
    }
    // Bytes already in the buffer cause no new readyRead, so the slot is called once by hand to
    // start the reading.
    QMetaObject::invokeMethod(connection.get(), "socket_read");

    if (log_off_mid_way) {
        // The log-off runs from a timer, so the event loop has to turn before the state can
        // change.
        QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
        // Stopped mid-way; the next log-on asks for what follows the last change handed on.
        QVERIFY2(fed.log_numbers.size() < pushed, qPrintable(QString::number(fed.log_numbers.size())));
        // At least one slice must have been handed on, or the log-off would not have been mid-way
        // and last() below would have nothing to return.
        QVERIFY(!fed.log_numbers.isEmpty());
        const qint64 handed_on = fed.log_numbers.last();
        // Removes the log-off handler, which would otherwise end the next log-on at its first
        // change. The recorder in fed stays connected because its receiver is its own timer.
        disconnect(connection.get(), &zv_connect::data_change_signal, connection.get(), nullptr);
        QVERIFY(log_on(*connection));
        // The client must go on from the last change it handed on: a lower number would bring
        // changes twice, a higher one would skip some.
        QVERIFY(
            station.last_request("sync_database")
                .contains("<table_name>users</table_name>\n<max>" + QString::number(handed_on) + "</max>"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(zv_string(connection->m_users->get_record(zvid)).get_string("first_name"),
                              QString("After"), k_wait);

    // Every change handed on once, in the station's order, the push over several turns.
    QList<qint64> expected;
    // The upper end is included, which gives 401 numbers: the 400 of the large push and the single
    // change after it.
    for (qint64 n = first; n <= first + pushed; ++n)
        expected << n;
    // Equal lists rule out a lost, a repeated and a misplaced change at once, also across the
    // log-off and the second log-on.
    QCOMPARE(fed.log_numbers, expected);
    // Taken in order as they came: nothing was asked for again but what the log-off left.
    QCOMPARE(station.request_count("sync_database"), log_off_mid_way ? 1 : 0);
    // The second push was in while the first was still being stored; had it been taken out of
    // turn, it would have looked like a gap and caused this request.
    QCOMPARE(station.request_count("missing_sync_data"), 0);
    // Index 0 is the first change of the large push and index 399 its last, so a later turn for
    // the last proves that the event loop ran in between.
    QVERIFY(fed.turns.first() < fed.turns.at(pushed - 1));
    // The last entry is the single change of the second push, which may not overtake the end of
    // the first.
    QVERIFY(fed.turns.at(pushed - 1) <= fed.turns.last());
    // Only the generated users add rows, as the last change edits a user who was there before.
    QCOMPARE(connection->m_users->m_row_count, rows_before + pushed);
    const int state = connection->find_sync_state(connection->m_database_cache.db_name, "users");
    // The stored position must have reached the very last change, as the next log-on asks from
    // there.
    QCOMPARE(connection->m_database_cache.sync_states.at(state).max, first + pushed);
    // Checks both directions: the low limit must lead to decoding apart, and without it the push
    // must have been decoded in place.
    QCOMPARE(connection->m_pushes_decoded_apart > 0, decoded_apart);
}

void tst_connect_stand_in::stores_a_sync_a_slice_at_a_time_data()
{
    // whole chooses between a first download and a sync of changes to an existing copy. A limit of
    // 512 * 1024 characters is not reached by these packages, while 1000 is, which the test
    // confirms through the count of pushes decoded apart.
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("log_off_mid_way");
    QTest::addColumn<int>("apart_chars");
    QTest::newRow("whole tables") << true << false << 512 * 1024;
    QTest::newRow("whole tables, decoded apart") << true << false << 1000;
    QTest::newRow("changes since the last log-on") << false << false << 512 * 1024;
    QTest::newRow("changes, a log-off mid-way") << false << true << 512 * 1024;
    QTest::newRow("changes decoded apart, a log-off mid-way") << false << true << 1000;
}

// Runs the same sync through two clients, one storing each package in one go and one in slices,
// and takes the first as the measure for the second: same signals, same records, same positions.
void tst_connect_stand_in::stores_a_sync_a_slice_at_a_time()
{
    QFETCH(bool, whole);
    QFETCH(bool, log_off_mid_way);
    QFETCH(int, apart_chars);
    const int generated = whole ? 2000 : 400;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    // One client stores each package at once, the other a few items a turn; both start alike.
    connect_fixture whole_fixture;
    // Separate fixtures give each client its own local copy, so neither finds what the other has
    // stored.
    connect_fixture sliced_fixture;
    const QString record = station.connection_record("dbmanager", "dbmanager-pass", "Stand-in");
    auto at_once = whole_fixture.station(record);
    auto sliced = sliced_fixture.station(record);
    // A negative slice size switches slicing off; the count of resumed slices is checked to be
    // nought after the log-on.
    at_once->m_push_slice_items = -1;
    // Three items a turn for whole tables and 50 for changes, so both kinds of sync are spread
    // over many turns.
    sliced->m_push_slice_items = whole ? 3 : 50;
    sliced->m_push_apart_chars = apart_chars;
    if (whole) {
        QVERIFY(station.generate_users(generated) > 0);
    } else {
        // A sync of changes needs an older copy to start from, so each client logs on once before
        // the new users exist. They take turns because both use the same user.
        for (zv_connect* connection : {at_once.get(), sliced.get()}) {
            QVERIFY(log_on(*connection));
            connection->change_state(cs_disconnected);
            QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
        }
        QVERIFY(station.generate_users(generated) > 0);
    }
    // The log number of the newest user, which both the sliced client's position and the point of
    // the log-off are measured against.
    const qint64 last = station.table_max("users");
    // Sets the request counts back to nought, so that the preparing log-ons do not enter the
    // totals checked at the end.
    station.clear_received();

    // What the first stored, taken before it logs off so that the same user can log on again.
    handed_on at_once_fed(*at_once);
    QVERIFY(log_on(*at_once));
    QCOMPARE(at_once->m_slices_resumed, 0);
    const qint64 at_once_rows = at_once->m_users->m_row_count;
    // A QMap keeps its keys sorted, which allows keys() to be compared with the sorted ids of the
    // other client.
    QMap<QString, QString> at_once_records;
    for (const QString& zvid : at_once->m_users->zvids())
        at_once_records.insert(zvid, at_once->m_users->get_record(zvid));
    // Taken as a copy while the client is still logged on, to be compared after its connection is
    // down.
    const QList<s_sync_state> at_once_states = at_once->m_database_cache.sync_states;
    at_once->change_state(cs_disconnected);
    QTRY_COMPARE_WITH_TIMEOUT(at_once->m_state, cs_disconnected, k_wait);

    handed_on sliced_fed(*sliced);
    // -2 means no user change seen yet, -1 that the log-off is scheduled, and nought or more is
    // the position at which the client was logged off.
    qint64 stopped_at = -2;
    if (log_off_mid_way) {
        // Logged off in the turn after the first slice of changes.
        QObject::connect(
            sliced.get(), &zv_connect::data_change_signal, sliced.get(), [&](const QStringList& types) {
                // Leaving -2 at the first match makes sure that one log-off is scheduled, however
                // many slices still come in.
                if (stopped_at == -2 && types.contains("users")) {
                    stopped_at = -1;
                    QTimer::singleShot(0, sliced.get(), [&]() {
                        // The position is read in the same turn as the log-off and just before it,
                        // so no slice can move it in between.
                        const int state = sliced->find_sync_state(sliced->m_database_cache.db_name, "users");
                        stopped_at = sliced->m_database_cache.sync_states.at(state).max;
                        sliced->change_state(cs_disconnected);
                    });
                }
            });
        // Calls change_state directly because log_on would wait for a log-on that this test breaks
        // off half-way.
        sliced->change_state(cs_connected);
        QTRY_VERIFY_WITH_TIMEOUT(stopped_at >= 0, k_wait);
        QTRY_COMPARE_WITH_TIMEOUT(sliced->m_state, cs_disconnected, k_wait);
        // A position below the newest change proves that the log-off came before the sync was
        // finished.
        QVERIFY2(stopped_at < last, qPrintable(QString::number(stopped_at)));
        // The position stands at the last change handed on, and the next log-on asks from there.
        const QString handed = sliced_fed.lines.filter("users ").last();
        // mid(6) cuts off "users " (five letters and a space) and leaves the entry, whose log
        // number must be the position read at the log-off.
        QCOMPARE(zv_string(handed.mid(6)).get_int("log_num", -1), stopped_at);
        // Both the log-off handler and the recorder in sliced_fed have the connection as receiver,
        // so this ends both. The first would break off the next log-on, and the second would
        // record each line twice beside the new recorder.
        disconnect(sliced.get(), &zv_connect::data_change_signal, sliced.get(), nullptr);
        handed_on resumed(*sliced);
        QVERIFY(log_on(*sliced));
        QVERIFY(
            station.last_request("sync_database")
                .contains("<table_name>users</table_name>\n<max>" + QString::number(stopped_at) + "</max>"));
        // Joined in the order of the two log-ons, so that a change lost or repeated at the seam
        // shows up in the comparison with the other client.
        sliced_fed.lines += resumed.lines;
        sliced_fed.most_in_one = qMax(sliced_fed.most_in_one, resumed.most_in_one);
    } else {
        QVERIFY(log_on(*sliced));
    }

    // Stored over several turns, and the same as storing each package at once.
    QVERIFY(sliced->m_slices_resumed > 0);
    // As with the large push, this also fails if a package was decoded apart although the limit
    // was high.
    QCOMPARE(sliced->m_pushes_decoded_apart > 0, apart_chars < 512 * 1024);
    // Fifty is the larger of the two slice sizes, so the bound holds for every row.
    QVERIFY(sliced_fed.most_in_one <= 50);
    // The other client hands all 400 changes on in one signal, which shows that the small signals
    // of the sliced client come from slicing and not from the way the station sends.
    if (!whole)
        QCOMPARE(at_once_fed.most_in_one, generated);
    QCOMPARE(sliced_fed.lines.filter("users ").size(), at_once_fed.lines.filter("users ").size());
    // A second log-on brings announcements of its own, so after a log-off only the lines about
    // users can be expected to match.
    if (!log_off_mid_way)
        QCOMPARE(sliced_fed.lines, at_once_fed.lines);
    QCOMPARE(sliced_fed.lines.filter("users "), at_once_fed.lines.filter("users "));
    QVERIFY(sliced->m_users);
    QCOMPARE(sliced->m_users->m_row_count, at_once_rows);
    QStringList sliced_zvids = sliced->m_users->zvids();
    sliced_zvids.sort();
    QVERIFY(sliced_zvids.size() >= generated);
    // Comparing ids first makes sure that each lookup in the loop below finds a record and that
    // the sliced client has none too many.
    QCOMPARE(sliced_zvids, at_once_records.keys());
    for (const QString& zvid : qAsConst(sliced_zvids))
        QCOMPARE(sliced->m_users->get_record(zvid), at_once_records.value(zvid));
    // States are looked up by database and table, so the order in which each client lists them
    // does not matter.
    for (const s_sync_state& state : at_once_states) {
        const int index = sliced->find_sync_state(state.db_name, state.table_name);
        QCOMPARE(sliced->m_database_cache.sync_states.at(index).max, state.max);
    }
    const int users = sliced->find_sync_state(sliced->m_database_cache.db_name, "users");
    QCOMPARE(sliced->m_database_cache.sync_states.at(users).max, last);
    // One sync request from each client, and a third from the sliced client's second log-on when
    // it was logged off mid-way.
    QCOMPARE(station.request_count("sync_database") + station.request_count("send_whole_database"),
             log_off_mid_way ? 3 : 2);
    QCOMPARE(station.request_count("missing_sync_data"), 0);
}

// Drives the timers' slots by hand, so that the minute of quiet and the wait for an answer need
// not pass in real time.
void tst_connect_stand_in::keeps_alive_and_loses_contact()
{
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    auto connection = fixture.station(station.connection_record("manager", "manager-pass", "Stand-in"));
    QVERIFY(log_on(*connection));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);

    // Sixty quiet seconds end in a keep-alive.
    QMetaObject::invokeMethod(connection.get(), "activity_timer_slot");
    QVERIFY(station.wait_for_request("stay_alive", 1, k_wait));
    // Gives the reply time to arrive; an answered keep-alive must leave the connection as it was.
    QTest::qWait(50);
    QCOMPARE(connection->m_state, cs_connected);

    // A keep-alive without an answer: checking, then contact lost after the 30 s wait.
    QVERIFY(station.misbehave("silent", 1, "stay_alive"));
    QMetaObject::invokeMethod(connection.get(), "activity_timer_slot");
    // Counts from the start of the station: the answered keep-alive was the first, the silent one
    // is the second.
    QVERIFY(station.wait_for_request("stay_alive", 2, k_wait));
    // Stands for the timer that runs out while a reply is due; the state is compared straight
    // away, so the change to checking happens inside the slot.
    QMetaObject::invokeMethod(connection.get(), "call_timer_slot");
    QCOMPARE(connection->m_state, cs_checking);
    tick_wait_out(*connection);
    QCOMPARE(connection->m_state, cs_disconnected);
    QCOMPARE(warnings.last().at(0).toString(),
             "Stand-in - " + connect_fixture::text("lost_contact_warning") + " 127.0.0.1");

    // A machine that slept past the reply deadline logs off at its next request.
    QVERIFY(log_on(*connection));
    // Puts the deadline 301 seconds into the past, as it would look to a machine waking from a
    // long sleep.
    connection->m_reply_deadline = zv_deadline::in_ms(-301000);
    connection->send("<cmd>send_status_info</cmd>", 20000);
    // Compared without waiting: send itself must notice the passed deadline and log off.
    QCOMPARE(connection->m_state, cs_disconnected);
    QCOMPARE(warnings.last().at(0).toString(),
             "Stand-in - " + connect_fixture::text("machine_asleep_warning") + "127.0.0.1");
}

// Sends a text long enough to be split and checks that the station puts it together again
// unchanged, then quits while logged on.
void tst_connect_stand_in::uploads_in_parts_and_quits()
{
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    auto connection = fixture.station(station.connection_record("super", "super-pass", "Stand-in"));
    QVERIFY(log_on(*connection));
    QSignalSpy progress(connection.get(), &zv_connect::upload_change);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    QString upload = "<cmd>editor_upload</cmd>" + kept_upload_name + "<files>";
    // The letter in the middle takes two bytes in UTF-8, so the comparison at the end also covers
    // text whose length in characters differs from that in bytes.
    for (int i = 0; i < 2000; ++i)
        upload += QString::number(i) + QString::fromUtf8(" \xc3\xa9 ");
    upload += "</files>";
    connection->send(upload, -1000);
    // An upload is made of 100 parts, as the request counts in the other upload tests show, and
    // the progress signal must come 100 times.
    QTRY_COMPARE_WITH_TIMEOUT(progress.count(), 100, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(pages.contains(QVariantList{QString("upload_complete"), QString()}), k_wait);
    QCOMPARE(station.last_upload(), upload);

    // Quitting while logged on sends the log-off and ends well within the 30 s wait.
    QElapsedTimer clock;
    clock.start();
    connection->change_state(cs_quit);
    // Quitting is not immediate: the state first becomes cs_quitting while the log-off goes out,
    // and cs_quit follows through the event loop.
    QCOMPARE(connection->m_state, cs_quitting);
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_quit, k_wait);
    // Staying under 25 s shows that the answer ended the wait and not the 30 s limit.
    QVERIFY(clock.elapsed() < 25000);
    QVERIFY(station.request_count("log_off") == 1);
    QVERIFY(fixture.m_live.isEmpty());
}

void tst_connect_stand_in::survives_misbehaviour_data()
{
    // final_state is stored as an int, so the enum values are cast here and compared as numbers in
    // the test. Only the page at log-on and the flood are expected to end the connection.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("final_state");
    QTest::newRow("html page at log-on") << "html"
                                         << "database_log_on" << int(cs_disconnected);
    QTest::newRow("garbage") << "garbage"
                             << "send_status_info" << int(cs_connected);
    QTest::newRow("empty frame") << "garbage_frame"
                                 << "send_status_info" << int(cs_connected);
    QTest::newRow("closed mid reply") << "close_mid_reply"
                                      << "send_status_info" << int(cs_connected);
    QTest::newRow("dribbled reply") << "dribble"
                                    << "send_status_info" << int(cs_connected);
    QTest::newRow("error reply") << "error"
                                 << "send_status_info" << int(cs_connected);
    QTest::newRow("flood") << "flood"
                           << "send_status_info" << int(cs_disconnected);
    QTest::newRow("wrong package") << "wrong_pack"
                                   << "send_pack" << int(cs_connected);
}

// Lets the station misbehave once in a given way and checks that the connection ends in the
// expected state and, where it stays up, that its data and the next exchange are sound.
void tst_connect_stand_in::survives_misbehaviour()
{
    QFETCH(QString, mode);
    QFETCH(QString, command);
    QFETCH(int, final_state);
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    QVERIFY(station.set("flood_bytes", "200000"));
    auto connection = fixture.station(station.connection_record("dbmanager", "dbmanager-pass", "Stand-in"));
    // Half of the 200000 bytes of the flood, so the flood must go over the cap, while ordinary
    // replies stay under it.
    connection->m_receive_cap = 100000;
    const QString zvid = "u-00000000-0000-4000-8000-000000000004";
    // These two commands are sent during the log-on itself, so the misbehaviour has to be set
    // before it; for the others it is set afterwards, so that the log-on goes through undisturbed.
    if (command == "database_log_on" || command == "send_pack") {
        QVERIFY(station.misbehave(mode, 1, command));
        const bool logged_on = log_on(*connection);
        // The wrong package must not stop the log-on from succeeding in the end, while the page in
        // place of a reply must.
        QCOMPARE(logged_on, final_state == cs_connected);
    } else {
        QVERIFY(log_on(*connection));
        QVERIFY(station.misbehave(mode, 1, command));
        connection->send("<cmd>" + command + "</cmd>", 20000);
        QVERIFY(station.wait_for_request(command, 2, k_wait));
        // A flood ends the connection once enough of it is read, however slowly; a misbehaviour that
        // must leave it standing has had a while to end it.
        QTest::qWait(300);
        QTRY_COMPARE_WITH_TIMEOUT(int(connection->m_state), final_state, k_wait);
        if (final_state == cs_connected) {
            // The next exchange works as before.
            connection->m_server_status.station_status.clear();
            // The status was emptied just before, so it can only be filled again by a reply to
            // this request.
            connection->send("<cmd>send_status_info</cmd>", 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!connection->m_server_status.station_status.isEmpty(), k_wait);
        }
    }
    if (final_state == cs_connected) {
        // Nothing in the local tables was damaged, and the connection still works.
        QCOMPARE(zv_string(connection->m_users->get_record(zvid)).get_string("username"),
                 QString("dbmanager"));
        // A push that arrives and is stored shows that the stream is still read at the right place
        // after the misbehaviour.
        QVERIFY(station.change_record("users", zvid, {"first_name", "Still"}) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(zv_string(connection->m_users->get_record(zvid)).get_string("first_name"),
                                  QString("Still"), k_wait);
    }
}

void tst_connect_stand_in::asks_again_for_a_transfer_left_unanswered_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("count"); // 0: every time
    // Gives four rows, silent and garbage for a package and for an upload part, each failing once;
    // the two rows below never get an answer.
    for (const char* mode : {"silent", "garbage"}) {
        QTest::newRow(qPrintable(QString(mode) + " package")) << mode << "send_pack" << 1;
        QTest::newRow(qPrintable(QString(mode) + " upload part")) << mode << "editor_c_edit_upload_part" << 1;
    }
    QTest::newRow("package never answered") << "silent"
                                            << "send_pack" << 0;
    QTest::newRow("upload part never answered") << "silent"
                                                << "editor_c_edit_upload_part" << 0;
}

// One request of a transfer goes unanswered, or is answered with garbage, while keep-alives are
// answered all along: the package or part is asked for again after its own deadline, or the
// transfer fails with its warning after five tries, and the next one works.
void tst_connect_stand_in::asks_again_for_a_transfer_left_unanswered()
{
    QFETCH(QString, mode);
    QFETCH(QString, command);
    QFETCH(int, count);
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    auto connection = fixture.station(station.connection_record("super", "super-pass", "Stand-in"));
    // Each request the station leaves silent has its deadline passed by the test once two keep-alives
    // were answered meanwhile (whose replies must not pass for its own): the real deadlines are long, so
    // no reply still on its way times out however slow the machine.
    int silent = mode == "silent" ? (count == 0 ? 5 : count) : 0;
    // -1 while no silent request is open, otherwise the number of keep-alives the station has
    // received since that request.
    int alive_since = -1;
    // For one silent request, silent goes from 1 to 0 and alive_since to 0; the first keep-alive
    // makes it 1, the second 2, and then the deadline is made to pass and alive_since returns to
    // -1 until the next silent request.
    connect(&station, &station_process::request_received, connection.get(), [&, command](const QString& cmd) {
        if (cmd == command && silent > 0) {
            --silent;
            alive_since = 0;
        } else if (cmd == "stay_alive" && alive_since >= 0 && ++alive_since == 2) {
            alive_since = -1;
            // Deferred to a turn of its own, so that the deadline does not pass while the
            // station's signal is still being handled.
            QTimer::singleShot(0, connection.get(), [&connection, command]() {
                connection->expire_open_requests(command.toUtf8());
            });
        }
    });
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    QTimer keep_alive;
    connect(&keep_alive, &QTimer::timeout, connection.get(), &zv_connect::activity_timer_slot);
    // A keep-alive every 250 ms in place of the usual minute, so two of them follow a silent
    // request in about half a second.
    keep_alive.start(250);
    // Looks at all warnings so far and only at their beginning, as further text such as the
    // address may follow.
    const auto warned = [&](const QString& key) {
        for (const QList<QVariant>& warning : qAsConst(warnings))
            if (warning.at(0).toString().startsWith("Stand-in - " + connect_fixture::text(key)))
                return true;
        return false;
    };

    if (command == "send_pack") {
        // Packages are fetched during the log-on, so the misbehaviour must be in place before it.
        QVERIFY(station.misbehave(mode, count, command));
        if (count == 0) {
            // This log-on is bound to fail, so it is started directly and the warning and the
            // log-off are waited for instead.
            connection->change_state(cs_connected);
            QTRY_VERIFY_WITH_TIMEOUT(warned("download_failed_advice"), k_wait);
            QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
            // Five tries and no more: a sixth request would mean that the client does not give up.
            QCOMPARE(station.request_count("send_pack"), 5);
            QVERIFY(station.misbehave("normal", 0));
        }
        QVERIFY(log_on(*connection));
        // Counts from the start: five failed tries and at least one good one make 6, or one failed
        // try and its repeat make 2.
        QVERIFY(station.request_count("send_pack") >= (count == 0 ? 6 : 2));
        QCOMPARE(zv_string(connection->m_users->get_record("u-00000000-0000-4000-8000-000000000002"))
                     .get_string("username"),
                 QString("tutor"));
    } else {
        QVERIFY(log_on(*connection));
        // Set after the log-on, as upload parts are only sent once the upload starts.
        QVERIFY(station.misbehave(mode, count, command));
        const QString upload =
            "<cmd>editor_upload</cmd>" + kept_upload_name + "<files>" + QString(3000, 'u') + "</files>";
        const QVariantList complete{QString("upload_complete"), QString()};
        connection->send(upload, -1000);
        if (count == 0) {
            QTRY_VERIFY_WITH_TIMEOUT(warned("upload_failed_warning"), k_wait);
            QCOMPARE(station.request_count(command), 5);
            // -1 means that no upload is under way, which must be so before the next one can
            // start.
            QCOMPARE(connection->m_upload_part, -1);
            QVERIFY(!pages.contains(complete));
            QVERIFY(station.misbehave("normal", 0));
            connection->send(upload, -1000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(pages.contains(complete), k_wait);
        QCOMPARE(station.last_upload(), upload);
        // A good upload takes 100 requests. One repeated part makes 101; five tries of the first
        // part in the failed upload and then a full second upload make 105.
        QCOMPARE(station.request_count(command), count == 0 ? 105 : 101);
    }
    // Makes sure keep-alives really ran beside the transfer, as otherwise their replies could not
    // have been mistaken for those of the transfer.
    QVERIFY(station.request_count("stay_alive") >= 2);
    QCOMPARE(connection->m_state, cs_connected);
}

// The station refuses a whole upload at its last part: asked again, the part is refused again (the
// upload's other parts are gone), so the upload ends refused, with the station's first reason (not as a
// station that stopped answering), and is never taken for a finished one.
void tst_connect_stand_in::ends_an_upload_the_station_refuses()
{
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    auto connection = fixture.station(station.connection_record("super", "super-pass", "Stand-in"));
    QVERIFY(log_on(*connection));
    QSignalSpy refused(connection.get(), &zv_connect::upload_refused);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    // The name is what the station objects to; the content is an ordinary one of 3000 letters.
    connection->send("<cmd>editor_upload</cmd><file_name>../nowhere</file_name><files>" + QString(3000, 'u') +
                         "</files>",
                     -1000);
    // Compares with exactly 1, and the count is checked again at the end, so a refusal reported
    // twice would be noticed.
    QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, k_wait);
    QCOMPARE(connection->m_upload_part, -1);
    const QString reason = refused.at(0).at(0).toString();
    QVERIFY2(reason.startsWith(connect_fixture::text("upload_refused_warning") +
                               "The upload's name ../nowhere names no content of this station."),
             qPrintable(reason));
    // The refusal reaches the user through the ordinary warning as well, with the station's name
    // in front of the same reason.
    QCOMPARE(warnings.last().at(0).toString(), "Stand-in - " + reason);
    for (const QList<QVariant>& warning : qAsConst(warnings))
        QVERIFY(!warning.at(0).toString().contains(connect_fixture::text("upload_failed_warning")));
    const int parts = station.request_count("editor_c_edit_upload_part");
    // More than the 100 parts of one upload, so the last part was asked for again at least once
    // before the client gave up.
    QVERIFY(parts > 100);
    const QVariantList complete{QString("upload_complete"), QString()};
    QVERIFY(!pages.contains(complete));
    // The next upload goes as ever, and no part of the refused one went again meanwhile.
    connection->send("<cmd>editor_upload</cmd>" + kept_upload_name + "<files>x</files>", -1000);
    QTRY_VERIFY_WITH_TIMEOUT(pages.contains(complete), k_wait);
    // Even an upload this short goes in 100 parts, so exactly 100 more requests leave no room for
    // a late part of the refused one.
    QCOMPARE(station.request_count("editor_c_edit_upload_part"), parts + 100);
    QCOMPARE(refused.size(), 1);
    QCOMPARE(connection->m_state, cs_connected);
}

// Runs two connections side by side and checks that folders, rows and pushes of one do not show up
// in the other.
void tst_connect_stand_in::keeps_two_stations_apart()
{
    connect_fixture fixture;
    station_process first;
    station_process second;
    QVERIFY(first.start("127.0.0.1"));
    // Another loopback address, so that both stations run on this machine and still differ by
    // address.
    QVERIFY(second.start("127.0.0.2"));
    QVERIFY(second.generate_users(50) > 0);
    auto a = fixture.station(first.connection_record("dbmanager", "dbmanager-pass", "First"), 1);
    auto b = fixture.station(second.connection_record("dbmanager", "dbmanager-pass", "Second"), 2);
    QVERIFY(log_on(*a));
    QVERIFY(log_on(*b));
    QVERIFY(a->m_database_cache.db_folder != b->m_database_cache.db_folder);
    // Both stations start with the same users, so the difference must be the 50 generated on the
    // second.
    QCOMPARE(b->m_users->m_row_count - a->m_users->m_row_count, qint64(50));
    const QString zvid = "u-00000000-0000-4000-8000-000000000002";
    QVERIFY(second.change_record("users", zvid, {"first_name", "Second only"}) > 0);
    QTRY_COMPARE_WITH_TIMEOUT(zv_string(b->m_users->get_record(zvid)).get_string("first_name"),
                              QString("Second only"), k_wait);
    // A push that went to the wrong connection would need a moment to show, so the first one is
    // given 100 ms before it is looked at.
    QTest::qWait(100);
    QVERIFY(zv_string(a->m_users->get_record(zvid)).get_string("first_name") != "Second only");
    QCOMPARE(first.request_count("database_log_on"), 1);
    QCOMPARE(second.request_count("database_log_on"), 1);
}

// A tutor who logs on where a super user's copy lies reads nothing of it: the copy is downloaded
// again, as the tutor may see it.
void tst_connect_stand_in::starts_another_user_from_its_own_copy()
{
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    auto connection = fixture.station(station.connection_record("super", "super-pass", "Stand-in"));
    QVERIFY(log_on(*connection));
    const QString folder = connection->m_database_cache.db_folder;
    // A user whom the super user may see and the tutor may not, which makes the record a sign of
    // whose copy is being read.
    const QString beyond = "u-00000000-0000-4000-8000-000000000007";
    QVERIFY(!connection->m_users->get_record(beyond).isEmpty());
    connection->change_state(cs_disconnected);
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);

    // The same connection object is used again with other details, so it meets the folder the
    // super user's copy is in.
    connection->m_connection.set("username", "tutor");
    connection->m_connection.set("password", "tutor-pass");
    QVERIFY(log_on(*connection));
    // The folder is shared by both users, so keeping them apart cannot rest on the path and the
    // old copy has to be replaced.
    QCOMPARE(connection->m_database_cache.db_folder, folder);
    // One whole download for each user; a sync of changes here would have built on the super
    // user's copy.
    QCOMPARE(station.request_count("send_whole_database"), 2);
    QVERIFY(connection->m_users->get_record(beyond).isEmpty());
    QVERIFY(connection->m_users->get_record("u-00000000-0000-4000-8000-000000000005").isEmpty());
    // A user the tutor may see, which shows that the records missing above are missing by
    // permission and not because the table is empty.
    QVERIFY(!connection->m_users->get_record("u-00000000-0000-4000-8000-000000000001").isEmpty());
    // The same user again goes on from its copy.
    connection->change_state(cs_disconnected);
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    QVERIFY(log_on(*connection));
    // Still two, so the copy was only given up for the change of user and not at every log-on.
    QCOMPARE(station.request_count("send_whole_database"), 2);
}

void tst_connect_stand_in::talks_in_plain_text_when_told()
{
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    // Switches encryption off in the settings text before the connection is made, as the
    // connection already has its choice right after it is created.
    const QString texts =
        connect_fixture::texts().replace("<zv_use_editor_encryption>1<", "<zv_use_editor_encryption>0<");
    auto connection = fixture.station(station.connection_record("tutor", "tutor-pass", "Stand-in"), 1, texts);
    QVERIFY(!connection->m_encrypted);
    // The packages are long replies here, arriving in pieces and decoded apart from the event loop
    // part by part.
    QVERIFY(station.set("dribble_bytes", "700"));
    // The count 0 makes the station send every package in small pieces, not just the first.
    QVERIFY(station.misbehave("dribble", 0, "send_pack"));
    // Both limits are set far below the size of a package, so joining the pieces and decoding part
    // by part happen with the little data of this test.
    connection->m_receive_join_bytes = 64;
    connection->m_reply_job_bytes = 2048;
    QVERIFY(log_on(*connection));
    QCOMPARE(connection->m_user_type, 2);
    // Without this check the test could pass with every reply decoded in place, and the path meant
    // here would not have run.
    QVERIFY(connection->m_replies_decoded_apart > 0);
    QCOMPARE(zv_string(connection->m_users->get_record("u-00000000-0000-4000-8000-000000000002"))
                 .get_string("username"),
             QString("tutor"));
    QVERIFY(station.last_request("database_log_on").startsWith("<cmd>database_log_on</cmd>"));
    QMetaObject::invokeMethod(connection.get(), "activity_timer_slot");
    QVERIFY(station.wait_for_request("stay_alive", 1, k_wait));
    QTest::qWait(100);
    QCOMPARE(connection->m_state, cs_connected);
}

// Makes a main function with an event loop but without a GUI, which is enough for sockets and
// timers. The moc file is included below it because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_GUILESS_MAIN(tst_connect_stand_in)
#include "test_connect_stand_in.moc"
