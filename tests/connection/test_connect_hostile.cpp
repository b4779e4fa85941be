// A station connection on a bad day: replies that break off, proxy pages, damaged and slow replies,
// hostile numbers, table writes that fail, and the warnings and time-outs that tell the user so.
#include "../core/zv_write_failure.h"
#include "connect_fixture.h"
#include "fake_station.h"
#include "sync_packages.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>

#include <limits>

namespace {

const int k_wait = 60000;

const QString k_being_prepared = "<cmd>sync_request_being_prepared</cmd>";

QString packs_available(int count)
{
    return "<cmd>download_packets_available</cmd><number_of_packs>" + QString::number(count) +
           "</number_of_packs>";
}

QString data_package(int number, const QString& zv_data)
{
    return "<cmd>data_package</cmd><pack_number>" + QString::number(number) + "</pack_number><zv_data>" +
           zv_data + "</zv_data>";
}

qint64 max_of(zv_connect& connection, const QString& table)
{
    for (const s_sync_state& state : connection.m_database_cache.sync_states)
        if (state.table_name == table)
            return state.max;
    return -100;
}

QStringList shown(const QSignalSpy& warnings)
{
    QStringList texts;
    for (const QList<QVariant>& warning : warnings)
        texts << warning.at(0).toString();
    return texts;
}

// A connection with open tables, not logged on, whose users table stands at `max` (none when empty).
std::unique_ptr<zv_connect> offline_at(connect_fixture& fixture, const QString& max)
{
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", 1));
    connection->create_table("all");
    if (!max.isEmpty())
        connection->reset_sync_position(
            "users", "<sync_log><db_name>db1</db_name><table_name>users</table_name><max>" + max +
                         "</max><min>0</min></sync_log>");
    return connection;
}

// Makes a table's first block unwritable (a folder stands where its file goes) or writable again.
void block_writes(zv_connect& connection, const QString& table, bool blocked)
{
    const QString path = connection.m_database_cache.db_folder + table + "/" + table + "0.zvdb";
    if (blocked) {
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
    } else {
        QVERIFY(QDir(path).removeRecursively());
    }
}

} // namespace

class tst_connect_hostile : public QObject
{
    Q_OBJECT

private slots:
    void asks_again_for_a_download_reply_that_breaks_off_data();
    void asks_again_for_a_download_reply_that_breaks_off();
    void asks_again_for_an_upload_part_data();
    void asks_again_for_an_upload_part();
    void refuses_hostile_log_numbers_data();
    void refuses_hostile_log_numbers();
    void refuses_hostile_part_and_pack_numbers();
    void keeps_held_changes_until_stored();
    void keeps_a_failed_deletion_in_the_queue();
    void warns_about_a_proxy_page_while_logged_on();
    void keeps_the_next_reply_after_a_damaged_one();
    void bounds_every_buffered_byte();
    void joins_a_long_reply_once();
    void decodes_a_long_reply_apart_in_order_data();
    void decodes_a_long_reply_apart_in_order();
    void tells_a_slow_reply_from_a_sleeping_machine();
    void ends_log_on_at_an_error_reply();
    void warns_after_thirty_seconds_data();
    void warns_after_thirty_seconds();
    void warns_about_lost_connection_and_socket_errors();
    void says_which_table_file_was_kept_aside();
    void ends_a_reply_that_never_ends();
    void tells_a_flood_of_damaged_replies_once();
    void keeps_the_user_on_when_one_request_is_ignored();
    void asks_again_when_the_station_closes_a_waiting_socket_data();
    void asks_again_when_the_station_closes_a_waiting_socket();
};

void tst_connect_hostile::asks_again_for_a_download_reply_that_breaks_off_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("failures");
    for (const char* fault : {"cut socket", "proxy page", "garbled package", "unclosed body", "silence"}) {
        QTest::newRow(qPrintable(QString(fault) + ", twice")) << fault << 2;
        QTest::newRow(qPrintable(QString(fault) + ", always")) << fault << 1000;
    }
}

// The second of two packages misbehaves a number of times; each time it is asked for again, and
// after five lost replies the download is given up with its warning and a new log-on works.
void tst_connect_hostile::asks_again_for_a_download_reply_that_breaks_off()
{
    QFETCH(QString, fault);
    QFETCH(int, failures);
    connect_fixture fixture;
    fake_station station;
    const QStringList packs = {package(settings_chunk()), package(block_chunk("users", 0, {user_row(1)}) +
                                                                  position_chunk("users", "db1", 3))};
    int attempts = 0;
    station.m_handler = [&](const s_fake_request& request) -> QStringList {
        if (request.command == "send_whole_database" || request.command == "sync_database")
            return {k_being_prepared, packs_available(2)};
        if (request.command != "send_pack")
            return station.default_replies(request);
        const int number = int(zv_string(request.text).get_int("pack_number", 0));
        const QString answer = data_package(number, packs.value(number));
        if (number != 1 || ++attempts > failures)
            return {answer};
        const QByteArray whole = station.reply(answer, false);
        if (fault == "cut socket") {
            station.write_raw(whole.left(whole.size() / 2));
            station.m_last->flush();
            station.m_last->disconnectFromHost();
        } else if (fault == "proxy page") {
            station.write_raw("HTTP/1.1 502 Bad Gateway\r\n\r\n<html><body><p>Bad gateway</p></body></html>");
        } else if (fault == "garbled package") {
            return {data_package(1, "bm90IGEgcGFja2FnZQ==")};
        } else if (fault == "unclosed body") {
            station.write_raw("HTTP/1.1 200 OK\r\n\r\n<zv_msg>" +
                              whole.mid(whole.indexOf("<zv_msg>") + 8, 40) + "<zv_ed_end>");
        } else {
            station.write_raw(whole.left(whole.size() / 2));
        }
        return {};
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    connection->change_state(cs_connected);

    if (fault == "silence") {
        // Half a reply keeps the request's time-out running; its end asks again.
        for (int round = 1; round <= qMin(failures, 5); ++round) {
            QTRY_VERIFY_WITH_TIMEOUT(attempts == round && !connection->m_receive_buffer.isEmpty(), k_wait);
            QVERIFY(connection->m_call_timer->isActive());
            QMetaObject::invokeMethod(connection.get(), "call_timer_slot");
        }
    }
    const QString given_up =
        "Test station - " + connect_fixture::text("download_failed_advice") + " 127.0.0.1";
    if (failures < 5) {
        QTRY_VERIFY2_WITH_TIMEOUT(station.commands().contains("send_status_info"),
                                  qPrintable(station.commands().join(",")), k_wait);
        QCOMPARE(station.commands().count("send_pack"), 2 + failures);
        QCOMPARE(connection->m_state, cs_connected);
        QVERIFY(!connection->m_display.downloading);
        QVERIFY(!connection->m_users->get_record("u-1").isEmpty());
        QVERIFY(!shown(warnings).contains(given_up));
        if (fault == "proxy page")
            QCOMPARE(shown(warnings).count("Test station - Bad gateway"), failures);
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(shown(warnings).contains(given_up), qPrintable(shown(warnings).join("\n")),
                              k_wait);
    QVERIFY2(attempts >= 5 && attempts <= 6, qPrintable(QString::number(attempts)));
    QVERIFY(!connection->m_display.downloading);
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    QVERIFY(connection->m_display.button_enabled);

    // The connection is usable again: the next log-on downloads what is missing.
    failures = 0;
    connection->change_state(cs_connected);
    QTRY_VERIFY_WITH_TIMEOUT(station.commands().contains("send_status_info"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(!connection->m_display.downloading, k_wait);
    QCOMPARE(connection->m_state, cs_connected);
    QVERIFY(connection->m_users);
    QVERIFY(!connection->m_users->get_record("u-1").isEmpty());
}

void tst_connect_hostile::asks_again_for_an_upload_part_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("failures");
    for (const char* fault : {"cut acknowledgement", "error", "proxy page", "garbled frame", "silence"}) {
        QTest::newRow(qPrintable(QString(fault) + ", twice")) << fault << 2;
        QTest::newRow(qPrintable(QString(fault) + ", always")) << fault << 1000;
    }
}

// Part 1 of an upload misbehaves a number of times while keep-alives go on being answered; each
// time the part is sent again, and after five lost acknowledgements the upload is given up with its
// warning (a refusal with the station's reason where the station answered with an error), the
// connection stays, and the next upload runs to its end.
void tst_connect_hostile::asks_again_for_an_upload_part()
{
    QFETCH(QString, fault);
    QFETCH(int, failures);
    const bool always = failures >= 5;
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    // The part's reply is lost: its deadline is passed at once, once what the station did send of it has
    // arrived, and for a silent part once a keep-alive was answered meanwhile (whose reply must not pass
    // for the part's). The real deadlines are long, so no reply still on its way times out however slow
    // the machine.
    const auto lose_reply = [&connection, &station](bool partial) {
        auto* lost = new QTimer(connection.get());
        const int before = connection->m_receive_buffer.size();
        const int alive = station.commands().count("stay_alive");
        QObject::connect(lost, &QTimer::timeout, connection.get(), [=, &connection, &station]() {
            if (partial ? connection->m_receive_buffer.size() == before
                        : station.commands().count("stay_alive") <= alive)
                return;
            lost->stop();
            lost->deleteLater();
            connection->expire_open_requests("editor_c_edit_upload_part");
        });
        lost->start(10);
    };
    int attempts = 0;
    station.m_handler = [&](const s_fake_request& request) -> QStringList {
        const QStringList answer = station.default_replies(request);
        if (request.command != "editor_c_edit_upload_part" ||
            zv_string(request.text).get_int("part_number", -1) != 1 || ++attempts > failures)
            return answer;
        if (fault == "cut acknowledgement") {
            const QByteArray ack = station.reply(answer.first(), false);
            station.write_raw(ack.left(ack.size() / 2));
            lose_reply(true);
        } else if (fault == "error") {
            return {"<cmd>error</cmd><explanation>Part refused</explanation>"};
        } else if (fault == "proxy page") {
            station.write_raw("HTTP/1.1 502 Bad Gateway\r\n\r\n<html><body><p>Bad gateway</p></body></html>");
        } else if (fault == "garbled frame") {
            station.write_raw("HTTP/1.1 200 OK\r\n\r\n<zv_msg>" + QByteArray(600, 'Q').toBase64() +
                              "</zv_msg><zv_ed_end>");
        } else {
            lose_reply(false);
        }
        return {};
    };
    QSignalSpy progress(connection.get(), &zv_connect::upload_change);
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    QTimer keep_alive;
    connect(&keep_alive, &QTimer::timeout, connection.get(), &zv_connect::activity_timer_slot);
    keep_alive.start(50);
    // A part refused every time ends the upload as refused, with the station's reason.
    const QString failed =
        "Test station - " +
        (fault == "error" ? connect_fixture::text("upload_refused_warning") + "Part refused - "
                          : connect_fixture::text("upload_failed_warning")) +
        "127.0.0.1";
    const QVariantList complete{QString("upload_complete"), QString()};

    connection->send(QString(300, 'x'), -1000);
    if (!always) {
        QTRY_VERIFY_WITH_TIMEOUT(pages.contains(complete), k_wait);
        QCOMPARE(attempts, failures + 1);
        QCOMPARE(station.commands().count("editor_c_edit_upload_part"), 100 + failures);
        QVERIFY(!shown(warnings).contains(failed));
    } else {
        QTRY_VERIFY2_WITH_TIMEOUT(shown(warnings).contains(failed), qPrintable(shown(warnings).join("\n")),
                                  k_wait);
        QCOMPARE(attempts, 5);
        QCOMPARE(progress.last().at(0).toInt(), -1);
        QCOMPARE(connection->m_upload_part, -1);
        QVERIFY(!pages.contains(complete));
        // The next upload runs to its end.
        failures = 0;
        connection->send(QString(300, 'y'), -1000);
        QTRY_VERIFY_WITH_TIMEOUT(pages.contains(complete), k_wait);
    }
    QCOMPARE(shown(warnings).count(failed), always ? 1 : 0);
    if (fault == "proxy page")
        QCOMPARE(shown(warnings).count("Test station - Bad gateway"), always ? 5 : 2);
    // Where the part waited out its deadline in silence, keep-alives were answered all the while.
    if (fault == "silence")
        QVERIFY(station.commands().count("stay_alive") >= 2);
    QCOMPARE(connection->m_state, cs_connected);
    QCOMPARE(progress.last().at(0).toInt(), 100);
}

void tst_connect_hostile::refuses_hostile_log_numbers_data()
{
    QTest::addColumn<QString>("cache_max");
    QTest::addColumn<QString>("log_num");
    QTest::addColumn<qint64>("max_after");
    const QString top = QString::number(std::numeric_limits<qint64>::max());
    QTest::newRow("largest number, table not seen") << QString() << top << qint64(-1);
    QTest::newRow("largest number after a position") << "5" << top << qint64(5);
    QTest::newRow("beyond 64 bits") << "5"
                                    << "99999999999999999999" << qint64(5);
    QTest::newRow("negative") << "5"
                              << "-7" << qint64(5);
    QTest::newRow("hostile position starts afresh") << top << "0" << qint64(0);
    QTest::newRow("next number still applies") << "5"
                                               << "6" << qint64(6);
}

void tst_connect_hostile::refuses_hostile_log_numbers()
{
    QFETCH(QString, cache_max);
    QFETCH(QString, log_num);
    QFETCH(qint64, max_after);
    connect_fixture fixture;
    auto connection = offline_at(fixture, cache_max);
    const QString change = "<zv_sync_data><zvid>u-1</zvid><log_num>" + log_num +
                           "</log_num><tags_changed><tag>create</tag></tags_changed><data_changed>" +
                           user_row(1) + "</data_changed></zv_sync_data>";
    connection->process_download_package(package(sync_chunk("users", change)));
    QCOMPARE(max_of(*connection, "users"), max_after);
    const int users = connection->find_sync_state("db1", "users");
    QVERIFY(connection->m_database_cache.sync_states.at(users).queue.isEmpty());
}

void tst_connect_hostile::refuses_hostile_part_and_pack_numbers()
{
    connect_fixture fixture;
    fake_station station;
    QString part_answer = QString::number(std::numeric_limits<int>::max());
    QString packs = QString::number(std::numeric_limits<qint64>::max());
    station.m_handler = [&](const s_fake_request& request) -> QStringList {
        if (request.command == "editor_c_edit_upload_part")
            return {"<cmd>part_received</cmd><part_number>" + part_answer + "</part_number>"};
        if (request.command == "send_whole_database")
            return {k_being_prepared,
                    "<cmd>download_packets_available</cmd><number_of_packs>" + packs + "</number_of_packs>"};
        return station.default_replies(request);
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);

    // A download of more packages than any may hold is given up at once.
    connection->change_state(cs_connected);
    QTRY_VERIFY_WITH_TIMEOUT(!warnings.isEmpty(), k_wait);
    QCOMPARE(warnings.first().at(0).toString(),
             "Test station - " + connect_fixture::text("download_failed_advice") + " 127.0.0.1");
    QVERIFY(!station.commands().contains("send_pack"));
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);

    packs = "0";
    connect_fixture::log_on(*connection);
    QSignalSpy progress(connection.get(), &zv_connect::upload_change);
    connection->send(QString(300, 'x'), -1000);
    QTRY_COMPARE_WITH_TIMEOUT(station.commands().count("editor_c_edit_upload_part"), 1, k_wait);
    QTest::qWait(100);
    // Neither the largest int nor a wrong part moves the upload on.
    part_answer = "7";
    station.answer({"<cmd>part_received</cmd><part_number>7</part_number>"});
    QTest::qWait(100);
    QVERIFY2(progress.isEmpty(), qPrintable(QString::number(progress.value(0).value(0).toInt())));
    QCOMPARE(connection->m_upload_part, 0);
    QCOMPARE(station.commands().count("editor_c_edit_upload_part"), 1);
}

void tst_connect_hostile::keeps_held_changes_until_stored()
{
    connect_fixture fixture;
    auto connection = offline_at(fixture, "10");
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    const int users = connection->find_sync_state("db1", "users");
    const QString create = "<tag>create</tag>";
    block_writes(*connection, "users", true);

    // 11 and 12 arrive in one push, 14 as the next (13 is missing); nothing can be stored.
    QVERIFY(!connection->process_download_package(package(sync_chunk(
        "users", item("u-11", 11, create, user_row(11)) + item("u-12", 12, create, user_row(12))))));
    connection->process_download_package(
        package(sync_chunk("users", item("u-14", 14, create, user_row(14)))));
    QCOMPARE(max_of(*connection, "users"), qint64(10));
    QCOMPARE(connection->m_database_cache.sync_states.at(users).queue.size(), 4);
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().at(0).toString(),
             "Test station - " + connect_fixture::text("table_write_failed_warning") + "127.0.0.1");

    // The missing change arrives while writes still fail: the queue keeps all.
    connection->release_held_items(zv_string(
        "<zv_chunk><zv_db_name>db1</zv_db_name><sync_type>users</sync_type><transfer>sync</transfer>" +
        item("u-13", 13, create, user_row(13)) + "</zv_chunk>"));
    QCOMPARE(max_of(*connection, "users"), qint64(10));
    QCOMPARE(connection->m_database_cache.sync_states.at(users).queue.size(), 4);
    QCOMPARE(warnings.count(), 1);

    // With the disk writable again the next package stores every held change in order.
    block_writes(*connection, "users", false);
    connection->process_download_package(
        package(sync_chunk("users", item("u-15", 15, create, user_row(15)))));
    QCOMPARE(max_of(*connection, "users"), qint64(15));
    QVERIFY(connection->m_database_cache.sync_states.at(users).queue.isEmpty());
    for (int n = 11; n <= 15; ++n)
        QVERIFY2(!connection->m_users->get_record("u-" + QString::number(n)).isEmpty(),
                 qPrintable(QString::number(n)));
    QCOMPARE(warnings.count(), 1);
}

void tst_connect_hostile::keeps_a_failed_deletion_in_the_queue()
{
    connect_fixture fixture;
    auto connection = offline_at(fixture, "10");
    connection->process_download_package(
        package(sync_chunk("users", item("u-11", 11, "<tag>create</tag>", user_row(11)))));
    QCOMPARE(max_of(*connection, "users"), qint64(11));

    {
        // A full disk: the table's journal cannot take the deletion, so the table refuses it.
        zv_write_failure full_disk;
        connection->process_download_package(
            package(sync_chunk("users", item("u-11", 12, "<tag>delete_record</tag>", ""))));
        QCOMPARE(max_of(*connection, "users"), qint64(11));
    }
    connection->process_download_package(package(
        sync_chunk("users", item("u-11", 13, "<tag>first_name</tag>", "<first_name>x</first_name>"))));
    QCOMPARE(max_of(*connection, "users"), qint64(13));
    QVERIFY(connection->m_users->get_record("u-11").isEmpty());
}

void tst_connect_hostile::warns_about_a_proxy_page_while_logged_on()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    station.m_handler = [&](const s_fake_request& request) -> QStringList {
        if (request.command == "send_user_activity") {
            station.write_raw(
                "HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/html\r\n\r\n<html><head><title>502"
                "</title></head><body><p>The <b>proxy</b> could not reach the station</p></body>"
                "</html>");
            return {};
        }
        return station.default_replies(request);
    };
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    connection->send("<cmd>send_user_activity</cmd>", 20000);
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    QCOMPARE(warnings.first().at(0).toString(),
             QString("Test station - The proxy could not reach the station"));
    QCOMPARE(connection->m_state, cs_connected);
    QVERIFY(connection->m_receive_buffer.isEmpty());

    // The page leaves nothing behind that could spoil the next reply.
    connection->send("<cmd>send_status_info</cmd>", 20000);
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 1, k_wait);
    QCOMPARE(pages.first().at(0).toString(), QString("status_information"));
}

void tst_connect_hostile::keeps_the_next_reply_after_a_damaged_one()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    const QByteArray good = station.reply("<cmd>status_information</cmd><servers>2</servers>", false);

    // An unclosed body before its end marker, then a whole reply in the same read.
    station.write_raw("HTTP/1.1 200 OK\r\n\r\n<zv_msg>QUJD<zv_ed_end>" + good);
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 1, k_wait);
    QCOMPARE(pages.first().at(1).toString(), QString("<servers>2</servers>"));
    QCOMPARE(shown(warnings),
             QStringList{"Test station - " + connect_fixture::text("damaged_reply_warning") + "127.0.0.1"});

    // A broken-off reply followed by a whole one: only the whole one counts.
    station.write_raw(good.left(good.size() / 2) + good);
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 2, k_wait);
    QCOMPARE(pages.last().at(1).toString(), QString("<servers>2</servers>"));
    QCOMPARE(connection->m_state, cs_connected);
    QVERIFY(connection->m_receive_buffer.isEmpty());

    // Zero bytes inside a whole reply are dropped, wherever they lie: the reply reads as sent.
    const QByteArray other = station.reply("<cmd>status_information</cmd><servers>4</servers>", false);
    QByteArray zeroed = other;
    for (const int at : {int(zeroed.size()) - 3, int(zeroed.indexOf("<zv_msg>")) + 12, 5})
        zeroed.insert(at, QByteArray(2, '\0'));
    station.write_raw(zeroed);
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 3, k_wait);
    QCOMPARE(pages.last().at(1).toString(), QString("<servers>4</servers>"));
    QCOMPARE(shown(warnings).size(), 1);
    QVERIFY(connection->m_receive_buffer.isEmpty());
}

void tst_connect_hostile::bounds_every_buffered_byte()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    connection->m_receive_cap = 4096;
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);

    // Many small pieces that each end in the end marker are taken out once and never pile up.
    QByteArray pieces;
    for (int i = 0; i < 40; ++i)
        pieces += "<zv_msg>" + QByteArray(1000, 'A') + "<zv_ed_end>";
    station.write_raw(pieces + station.reply("<cmd>status_information</cmd><servers>3</servers>", false));
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 1, k_wait);
    QCOMPARE(connection->m_state, cs_connected);
    QVERIFY(connection->m_receive_buffer.isEmpty());

    // A reply that grows past the cap is cut off however it arrives.
    for (int i = 0; i < 5; ++i) {
        station.write_raw(i == 0 ? "<zv_msg>" + QByteArray(1000, 'B') : QByteArray(1000, 'B'));
        station.m_last->flush();
        QTest::qWait(20);
    }
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    QVERIFY(connection->m_receive_buffer.isEmpty());
}

// A long reply is kept in its pieces while it arrives; markers split between pieces are still found.
void tst_connect_hostile::joins_a_long_reply_once()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    connection->m_receive_join_bytes = 64;
    connection->m_receive_cap = 100000;
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    const QByteArray bytes =
        station.reply("<cmd>status_information</cmd><servers>" + QString(2000, 'x') + "</servers>", false) +
        station.reply("<cmd>status_information</cmd><servers>2</servers>", false) +
        "HTTP/1.1 502 Bad Gateway\r\n\r\n<html><p>Gateway down</p></html>";
    for (int at = 0; at < bytes.size(); at += 7) {
        station.write_raw(bytes.mid(at, 7));
        station.m_last->flush();
        if (at % 700 == 0)
            QTest::qWait(1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.at(0).at(1).toString().size(), 2000 + 19);
    QCOMPARE(pages.at(1).at(1).toString(), QString("<servers>2</servers>"));
    QCOMPARE(warnings.first().at(0).toString(), QString("Test station - Gateway down"));
    QVERIFY(connection->m_receive_buffer.isEmpty());
    QCOMPARE(connection->m_state, cs_connected);
}

void tst_connect_hostile::decodes_a_long_reply_apart_in_order_data()
{
    QTest::addColumn<QString>("shape");
    QTest::newRow("long, then short") << "long";
    QTest::newRow("broken-off rest in front") << "rest";
    QTest::newRow("body never closed") << "unclosed";
}

// A long reply is deciphered apart from the event loop; what arrives behind it is handled after it,
// a broken-off rest in front of it is dropped, and a damaged one is reported as any damaged reply.
void tst_connect_hostile::decodes_a_long_reply_apart_in_order()
{
    QFETCH(QString, shape);
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    connection->m_receive_join_bytes = 64;
    connection->m_reply_job_bytes = 4096;
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    const QString servers = QString::fromUtf8("\xc3\xa9") + QString(300000, 'x');
    QByteArray whole =
        station.reply("<cmd>status_information</cmd><servers>" + servers + "</servers>", false);
    if (shape == "unclosed")
        whole.replace("</zv_msg>", "");
    if (shape == "rest") {
        const QByteArray other = station.reply("<cmd>status_information</cmd><servers>9</servers>", false);
        whole.prepend(other.left(other.size() / 2));
    }
    const QByteArray behind = station.reply("<cmd>status_information</cmd><servers>2</servers>", false);
    // In pieces, the short reply written once the long one has gone apart: read together with its
    // last piece, it would keep the long one on the usual road.
    for (int at = 0; at < whole.size(); at += 20000) {
        station.write_raw(whole.mid(at, 20000));
        station.m_last->flush();
        QTest::qWait(1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_replies_decoded_apart, 1, k_wait);
    station.write_raw(behind);
    QTRY_VERIFY_WITH_TIMEOUT(!pages.isEmpty() && pages.last().at(1).toString() == "<servers>2</servers>",
                             k_wait);
    QCOMPARE(connection->m_state, cs_connected);
    QVERIFY(connection->m_receive_buffer.isEmpty());
    QCOMPARE(connection->m_replies_decoded_apart, 1);
    if (shape == "unclosed") {
        QCOMPARE(pages.count(), 1);
        QCOMPARE(shown(warnings), QStringList{"Test station - " +
                                              connect_fixture::text("damaged_reply_warning") + "127.0.0.1"});
        return;
    }
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.first().at(1).toString(), "<servers>" + servers + "</servers>");
    QVERIFY(warnings.isEmpty());
}

void tst_connect_hostile::tells_a_slow_reply_from_a_sleeping_machine()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    station.m_handler = [&](const s_fake_request& request) -> QStringList {
        if (request.command == "send_user_activity") {
            const QByteArray reply = station.reply("<cmd>db_user_activity_data</cmd><zvid>u-1</zvid>", false);
            station.write_raw(reply.left(reply.size() / 3));
            return {};
        }
        return station.default_replies(request);
    };
    connection->send("<cmd>send_user_activity</cmd>", 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!connection->m_receive_buffer.isEmpty(), k_wait);
    // The drip outlasts the five minutes, with bytes still arriving.
    connection->m_reply_deadline = zv_deadline::in_ms(-1000);
    QMetaObject::invokeMethod(connection.get(), "sleep_timer_slot");
    QCOMPARE(shown(warnings),
             QStringList{"Test station - " + connect_fixture::text("slow_reply_warning") + "127.0.0.1"});
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);

    // Nothing received for as long: the machine slept.
    connect_fixture::log_on(*connection);
    connection->m_reply_deadline = zv_deadline::in_ms(-1000);
    QMetaObject::invokeMethod(connection.get(), "sleep_timer_slot");
    QCOMPARE(warnings.last().at(0).toString(),
             "Test station - " + connect_fixture::text("machine_asleep_warning") + "127.0.0.1");
}

void tst_connect_hostile::ends_log_on_at_an_error_reply()
{
    connect_fixture fixture;
    fake_station station;
    station.m_handler = [&](const s_fake_request& request) -> QStringList {
        if (request.command == "database_log_on")
            return {"<cmd>error</cmd><explanation>Station closed for upkeep</explanation>"};
        return station.default_replies(request);
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    connection->change_state(cs_connected);
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    QCOMPARE(warnings.first().at(0).toString(),
             connect_fixture::text("error_label") + " Station closed for upkeep - 127.0.0.1");
    QCOMPARE(connection->m_state, cs_disconnected);
    QVERIFY(!connection->m_visible_timer->isActive());
    QVERIFY(connection->m_display.button_enabled);
    QVERIFY(fixture.m_live.isEmpty());
}

void tst_connect_hostile::warns_after_thirty_seconds_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("final");
    QTest::addColumn<QString>("key");
    QTest::newRow("connecting") << int(cs_connected) << int(cs_disconnected) << "failed_to_connect_warning";
    QTest::newRow("disconnecting") << int(cs_disconnected) << int(cs_disconnected)
                                   << "failed_to_disconnect_warning";
    QTest::newRow("deleting") << int(cs_deleted) << int(cs_deleted)
                              << "failed_to_disconnect_for_delete_warning";
}

// The station stays silent through the 30 s wait of a log-on, a log-off or a removal.
void tst_connect_hostile::warns_after_thirty_seconds()
{
    QFETCH(int, requested);
    QFETCH(int, final);
    QFETCH(QString, key);
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    if (requested != cs_connected)
        connect_fixture::log_on(*connection);
    station.m_handler = [](const s_fake_request&) { return QStringList(); };
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    const int sent = station.m_requests.size();
    connection->change_state(e_cs__status(requested));
    QTRY_COMPARE_WITH_TIMEOUT(station.m_requests.size(), sent + 1, k_wait);
    QVERIFY(connection->m_visible_timer->isActive());
    connection->m_visible_timer->stop();
    for (int tick = 0; tick < 300; ++tick)
        QMetaObject::invokeMethod(connection.get(), "visible_timer_slot");
    QCOMPARE(int(connection->m_state), final);
    QCOMPARE(shown(warnings), QStringList{"Test station - " + connect_fixture::text(key) + " 127.0.0.1"});
    QVERIFY(fixture.m_live.isEmpty());
}

void tst_connect_hostile::warns_about_lost_connection_and_socket_errors()
{
    connect_fixture fixture;
    auto station = std::make_unique<fake_station>();
    const quint16 port = station->port();
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", port));
    connect_fixture::log_on(*connection);
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);

    // A network fault that ends nothing by itself is reported and the connection stays.
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    QMetaObject::invokeMethod(connection.get(), "socket_error",
                              Q_ARG(QAbstractSocket::SocketError, QAbstractSocket::NetworkError));
    QCOMPARE(shown(warnings), QStringList{"Test station: " +
                                          connect_fixture::text("connection_problem_warning") + "127.0.0.1"});
    QCOMPARE(connection->m_state, cs_connected);

    // The station goes away while logged on: the next request finds nobody listening.
    station.reset();
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_socket->state(), QAbstractSocket::UnconnectedState, k_wait);
    connection->send("<cmd>stay_alive</cmd>", 20000);
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 2, k_wait);
    QCOMPARE(warnings.last().at(0).toString(),
             "Test station - " + connect_fixture::text("connection_lost_warning") + "127.0.0.1");
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
}

// A table journal that no table of this program can read (here one of a newer program) is kept aside
// when the connection opens its tables; the user is told which file, and the table stores again.
void tst_connect_hostile::says_which_table_file_was_kept_aside()
{
    connect_fixture fixture;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", 1));
    connection->get_database_path();
    const QString folder = connection->m_database_cache.db_folder + "users/";
    QVERIFY(QDir().mkpath(folder));
    QFile journal(folder + "usersdbjournal");
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray("ZVJ1") + QByteArray(60, '\x02'));
    journal.close();
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    connection->create_table("all");
    QCOMPARE(warnings.count(), 1);
    const QString said = "Test station - " + connect_fixture::text("table_kept_aside_warning");
    QVERIFY2(shown(warnings).first().startsWith(said + folder + "usersdbjournal.damaged-"),
             qPrintable(shown(warnings).first()));
    QVERIFY(QFileInfo::exists(shown(warnings).first().mid(said.size())));
    QCOMPARE(connection->m_users->amend_record("<zvid>u-1</zvid>"), QString("u-1"));
}

// A reply that trickles in a byte at a time and never ends has its request's time for its whole
// arrival; then it is cut off with its socket, and the request that waited behind it is answered on a
// new one.
void tst_connect_hostile::ends_a_reply_that_never_ends()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    QPointer<QTcpSocket> dripping;
    QTimer drip;
    connect(&drip, &QTimer::timeout, &drip, [&dripping]() {
        if (dripping && dripping->state() == QAbstractSocket::ConnectedState)
            dripping->write("A");
    });
    station.m_handler = [&](const s_fake_request& request) -> QStringList {
        if (request.command == "send_user_activity") {
            const QByteArray reply = station.reply(
                "<cmd>db_user_activity_data</cmd><zvid>u-1</zvid><x>" + QString(2000, 'x') + "</x>", false);
            station.write_raw(reply.left(reply.indexOf("</zv_msg>")));
            dripping = station.m_last;
            drip.start(20);
            return {};
        }
        // As a web server does, the station answers nothing behind the reply it is still sending.
        if (dripping && dripping == station.m_last)
            return {};
        return station.default_replies(request);
    };
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    connection->send("<cmd>send_user_activity</cmd>", 500);
    connection->send("<cmd>send_status_info</cmd>", 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!pages.isEmpty(), k_wait);
    QCOMPARE(pages.first().at(0).toString(), QString("status_information"));
    QCOMPARE(shown(warnings), QStringList{"Test station - " +
                                          connect_fixture::text("unfinished_reply_warning") + "127.0.0.1"});
    QCOMPARE(station.commands().count("send_status_info"), 2 + 1); // one of the log-on
    QCOMPARE(connection->m_state, cs_connected);
    QVERIFY(connection->m_receive_buffer.isEmpty());
    drip.stop();
}

// A flood of damaged replies shows its message once and logs one line with their number.
void tst_connect_hostile::tells_a_flood_of_damaged_replies_once()
{
    connect_fixture fixture;
    const QString log_path = qEnvironmentVariable("XDG_DATA_HOME") + "/Zovira/logs/editor.log";
    QVERIFY(QDir().mkpath(QFileInfo(log_path).path()));
    QFile log(log_path);
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.close();
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    QByteArray flood;
    for (int i = 0; i < 1024; ++i)
        flood += "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(1000, 'G') + "<zv_ed_end>";
    station.write_raw(flood + station.reply("<cmd>status_information</cmd><servers>4</servers>", false));
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 1, k_wait);
    QCOMPARE(pages.first().at(1).toString(), QString("<servers>4</servers>"));
    QCOMPARE(shown(warnings),
             QStringList{"Test station - " + connect_fixture::text("damaged_reply_warning") + "127.0.0.1"});
    // The run's count is logged when it ends, at the latest with the connection.
    connection->change_state(cs_disconnected);
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    QCOMPARE(logged.count("without a closed body element"), 1);
    QVERIFY2(logged.contains("1024 replies from the station without a closed body element were dropped."),
             qPrintable(logged.right(2000)));
    QCOMPARE(warnings.count(), 1);
}

// A station that answers everything but one request: the passed deadline checks the link with a
// keep-alive, whose answer keeps the user logged on; the ignored request ends alone.
void tst_connect_hostile::keeps_the_user_on_when_one_request_is_ignored()
{
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    station.m_handler = [&](const s_fake_request& request) -> QStringList {
        if (request.command == "send_user_activity")
            return {};
        return station.default_replies(request);
    };
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy states(connection.get(), &zv_connect::connection_changed);
    const int keep_alives = station.commands().count("stay_alive");
    connection->send("<cmd>send_user_activity</cmd>", 300);
    QTRY_VERIFY_WITH_TIMEOUT(station.commands().count("stay_alive") > keep_alives, k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_connected, k_wait);
    bool checked = false;
    for (const QList<QVariant>& state : states)
        checked = checked || state.at(0).value<e_cs__status>() == cs_checking;
    QVERIFY(checked);
    QVERIFY(!connection->m_visible_timer->isActive());
    for (const s_open_request& request : connection->m_open_requests)
        QVERIFY(request.command != "send_user_activity");
    // The 30 s of checking pass without a log-off.
    for (int tick = 0; tick < 300; ++tick)
        QMetaObject::invokeMethod(connection.get(), "visible_timer_slot");
    QCOMPARE(connection->m_state, cs_connected);
    QVERIFY(warnings.isEmpty());
    QVERIFY(!station.commands().contains("log_off"));
}

void tst_connect_hostile::asks_again_when_the_station_closes_a_waiting_socket_data()
{
    QTest::addColumn<int>("closes");
    QTest::addColumn<QString>("command");
    QTest::newRow("closed once") << 1 << "send_user_activity";
    QTest::newRow("closed every time") << 1000 << "send_user_activity";
    QTest::newRow("a creation, closed once") << 1 << "editor_new_users";
}

// The station closes the socket while a page's request waits on it: the request is sent again on a
// new socket, once; lost a second time, it ends alone and the user stays logged on. A request that
// makes something is not sent again: the station may have made it already.
void tst_connect_hostile::asks_again_when_the_station_closes_a_waiting_socket()
{
    QFETCH(int, closes);
    QFETCH(QString, command);
    const bool creation = command == "editor_new_users";
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connect_fixture::log_on(*connection);
    int asked = 0;
    station.m_handler = [&](const s_fake_request& request) -> QStringList {
        if (request.command != command)
            return station.default_replies(request);
        if (++asked <= closes) {
            station.m_last->disconnectFromHost();
            return {};
        }
        return {"<cmd>db_user_activity_data</cmd><zvid>u-1</zvid>"};
    };
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    connection->send("<cmd>" + command + "</cmd>", 20000);
    if (creation) {
        QTRY_VERIFY_WITH_TIMEOUT(connection->m_open_requests.isEmpty(), k_wait);
        QCOMPARE(asked, 1);
        QVERIFY(pages.isEmpty());
    } else if (closes == 1) {
        QTRY_VERIFY_WITH_TIMEOUT(!pages.isEmpty(), k_wait);
        QCOMPARE(pages.first().at(0).toString(), QString("user_activity_data"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(asked, 2, k_wait);
        QTRY_VERIFY_WITH_TIMEOUT(connection->m_open_requests.isEmpty(), k_wait);
        QVERIFY(pages.isEmpty());
    }
    QCOMPARE(asked, creation ? 1 : 2);
    QCOMPARE(connection->m_state, cs_connected);
    QVERIFY(warnings.isEmpty());
    // The connection goes on: the next request is answered.
    connection->send("<cmd>send_status_info</cmd>", 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!pages.isEmpty() && pages.last().at(0).toString() == "status_information",
                             k_wait);
}

QTEST_GUILESS_MAIN(tst_connect_hostile)
#include "test_connect_hostile.moc"
