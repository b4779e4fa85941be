// The connection's deadlines against a wall clock that jumps: the machine's clock moved forward past
// the five minutes of the reply deadline, or an hour either way, while the stand-in station goes on
// answering. The connection stays logged on and says nothing: every deadline and idle time is kept on
// the monotonic clock. And against a machine that sleeps past the reply deadline in the middle of a
// download: the time asleep is not the station's silence.
#include "../common/zv_station_client.h"
#include "../common/zv_wall_clock.h"
#include "connect_fixture.h"
#include "station_process.h"

#include <QDateTime>
#include <QSignalSpy>

namespace {

const int k_wait = 60000;

QStringList shown(const QSignalSpy& warnings)
{
    QStringList texts;
    for (const QList<QVariant>& warning : warnings)
        texts << warning.at(0).toString();
    return texts;
}

} // namespace

class tst_connect_clock : public QObject
{
    Q_OBJECT

private slots:
    void moves_the_wall_clock_of_this_program();
    void stays_logged_on_when_the_wall_clock_jumps_data();
    void stays_logged_on_when_the_wall_clock_jumps();
    void asks_once_more_after_a_sleep_in_the_middle_of_a_download_data();
    void asks_once_more_after_a_sleep_in_the_middle_of_a_download();
    void keeps_the_sync_mark_when_the_wall_clock_moves_back();
};

// The shift reaches what the client reads the wall clock through, and no monotonic clock.
void tst_connect_clock::moves_the_wall_clock_of_this_program()
{
    QElapsedTimer monotonic;
    monotonic.start();
    const qint64 wall = QDateTime::currentMSecsSinceEpoch();
    const QDateTime local = QDateTime::currentDateTime();
    const time_t seconds = ::time(nullptr);
    {
        zv_wall_clock::scope shifted(3600 * 1000);
        QVERIFY(qAbs(QDateTime::currentMSecsSinceEpoch() - wall - 3600 * 1000) < 60000);
        QVERIFY(qAbs(local.secsTo(QDateTime::currentDateTime()) - 3600) < 60);
        QVERIFY(qAbs(qint64(::time(nullptr) - seconds) - 3600) < 60);
        QVERIFY(monotonic.elapsed() < 60000);
    }
    QVERIFY(qAbs(QDateTime::currentMSecsSinceEpoch() - wall) < 60000);
}

void tst_connect_clock::stays_logged_on_when_the_wall_clock_jumps_data()
{
    QTest::addColumn<int>("jump_seconds");
    QTest::newRow("forward 400 s") << 400;
    QTest::newRow("forward an hour") << 3600;
    QTest::newRow("back an hour") << -3600;
}

void tst_connect_clock::stays_logged_on_when_the_wall_clock_jumps()
{
    QFETCH(int, jump_seconds);
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    auto connection = fixture.station(station.connection_record("dbmanager", "dbmanager-pass", "Stand-in"));
    QVERIFY(zv_log_on_and_wait(*connection, k_wait));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);

    // A pushed change behind a lost one waits for it (the station leaves the request unanswered), held
    // as long as the idle check allows before it warns of a sync problem.
    const QString zvid = zv_fixture_zvid("u", 3);
    QVERIFY(station.misbehave("ignore", 1, "missing_sync_data"));
    QVERIFY(station.drop_pushes(1));
    QVERIFY(station.change_record("users", zvid, {"first_name", "Lost"}) > 0);
    QVERIFY(station.change_record("users", zvid, {"last_name", "Held"}) > 0);
    QVERIFY(station.wait_for_request("missing_sync_data", 1, k_wait));

    zv_wall_clock::scope jumped(qint64(jump_seconds) * 1000);
    // The sleep check, the keep-alive with its idle check, a request and a reply no request asked for.
    QMetaObject::invokeMethod(connection.get(), "sleep_timer_slot");
    QCOMPARE(connection->m_state, cs_connected);
    const int alive = station.request_count("stay_alive");
    QMetaObject::invokeMethod(connection.get(), "activity_timer_slot");
    QVERIFY(station.wait_for_request("stay_alive", alive + 1, k_wait));
    const int status = station.request_count("send_status_info");
    connection->send("<cmd>send_status_info</cmd>", 20000);
    QVERIFY(station.wait_for_request("send_status_info", status + 1, k_wait));
    QVERIFY(station.send_unrequested("<cmd>unknown_word</cmd>") > 0);
    // Still answered on the same session: a change the station pushes now arrives.
    QVERIFY(station.change_record("users", zv_fixture_zvid("u", 2), {"first_name", "After"}) > 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        zv_string(connection->m_users->get_record(zv_fixture_zvid("u", 2))).get_string("first_name"),
        QString("After"), k_wait);
    QMetaObject::invokeMethod(connection.get(), "sleep_timer_slot");
    QCOMPARE(connection->m_state, cs_connected);
    QVERIFY2(warnings.isEmpty(), qPrintable(shown(warnings).join(" | ")));
}

void tst_connect_clock::asks_once_more_after_a_sleep_in_the_middle_of_a_download_data()
{
    // Whether the station answers after the machine wakes.
    QTest::addColumn<bool>("answers");
    QTest::newRow("the station answers") << true;
    QTest::newRow("the station is silent") << false;
}

// The machine suspended for 400 s while a download of many packs is under way (the suspend-counting clock
// moved on, the monotonic one not; no real wait). At the sleep check that follows, the connection reads
// what waits and asks the station once more: the download ends whole with no warning. A station that
// stays silent then logs the user off with the machine-asleep warning and the offer to log on again,
// which logs on.
void tst_connect_clock::asks_once_more_after_a_sleep_in_the_middle_of_a_download()
{
    QFETCH(bool, answers);
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    constexpr int users = 3000;
    QVERIFY(station.generate_users(users) > 0);
    // Each pack a little late, so that the download is still under way when the machine sleeps.
    QVERIFY(station.set("delay_ms", "150"));
    QVERIFY(station.misbehave("delay", 0, "send_pack"));
    auto connection = fixture.station(station.connection_record("dbmanager", "dbmanager-pass", "Stand-in"));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy offers(connection.get(), &zv_connect::log_on_again_offered);
    connection->change_state(cs_connected);
    QTRY_VERIFY_WITH_TIMEOUT(connection->m_display.downloading && connection->m_display.pack_number >= 2,
                             k_wait);
    const qint64 packs = connection->m_display.number_of_packs;
    QVERIFY2(connection->m_display.pack_number < packs, qPrintable(QString::number(packs)));

    const int alive = station.request_count("stay_alive");
    if (!answers)
        QVERIFY(station.misbehave("ignore", 0));
    zv_wall_clock::suspend_ms(400 * 1000);
    QMetaObject::invokeMethod(connection.get(), "sleep_timer_slot");
    QCOMPARE(connection->m_state, cs_connected);
    QVERIFY(station.wait_for_request("stay_alive", alive + 1, k_wait));
    if (answers) {
        QTRY_VERIFY_WITH_TIMEOUT(connection->m_state == cs_connected && !connection->m_display.downloading &&
                                     connection->m_users && connection->m_users->m_row_count >= users,
                                 k_wait);
        QMetaObject::invokeMethod(connection.get(), "sleep_timer_slot");
        QCOMPARE(connection->m_state, cs_connected);
        QVERIFY2(warnings.isEmpty(), qPrintable(shown(warnings).join(" | ")));
        QCOMPARE(offers.count(), 0);
        return;
    }
    // Asked once: past the short deadline of that question, the silence counts.
    zv_wall_clock::suspend_ms(40 * 1000);
    QMetaObject::invokeMethod(connection.get(), "sleep_timer_slot");
    QCOMPARE(connection->m_state, cs_disconnected);
    QCOMPARE(shown(warnings).size(), 1);
    QVERIFY2(shown(warnings).first().contains(connection->m_texts.get_string("machine_asleep_warning")),
             qPrintable(shown(warnings).first()));
    QCOMPARE(offers.count(), 1);
    QVERIFY(station.misbehave("normal", 0));
    QVERIFY(station.set("delay_ms", "0"));
    QVERIFY(zv_log_on_and_wait(*connection, 4 * k_wait));
}

// The wall clock moved back a day while logged on, and a pushed change stored: the next log-on does not
// take the copy as older than the station's oldest change (an hour ago) and download it all again.
void tst_connect_clock::keeps_the_sync_mark_when_the_wall_clock_moves_back()
{
    connect_fixture fixture;
    station_process station;
    QVERIFY(station.start("127.0.0.1"));
    QVERIFY(station.set("db_oldest_sync_date",
                        QDateTime::currentDateTime().addSecs(-3600).toString("yyyyMMddhhmmss")));
    auto connection = fixture.station(station.connection_record("dbmanager", "dbmanager-pass", "Stand-in"));
    QVERIFY(zv_log_on_and_wait(*connection, k_wait));
    const QString zvid = zv_fixture_zvid("u", 2);
    {
        zv_wall_clock::scope moved_back(-24 * 3600 * 1000LL);
        QVERIFY(station.change_record("users", zvid, {"first_name", "Moved back"}) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(zv_string(connection->m_users->get_record(zvid)).get_string("first_name"),
                                  QString("Moved back"), k_wait);
        connection->change_state(cs_disconnected);
        QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    }
    const int whole = station.request_count("send_whole_database");
    QVERIFY(zv_log_on_and_wait(*connection, k_wait));
    QCOMPARE(station.request_count("send_whole_database"), whole);
    QCOMPARE(zv_string(connection->m_users->get_record(zvid)).get_string("first_name"),
             QString("Moved back"));
}

QTEST_MAIN(tst_connect_clock)
#include "test_connect_clock.moc"
