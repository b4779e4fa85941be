// Keeping the local tables in step: whole and incremental synchronisation from a scripted station,
// gaps in the log numbers, failed downloads, and the package reader's handling of rows, names,
// settings, styles and changed records.
#include "connect_fixture.h"
#include "fake_station.h"
#include "sync_packages.h"
#include "zv_connect_protocol.h"

#include <QSignalSpy>

namespace {

const int k_wait = 60000;

// A station connection with a station-database folder and open tables, not logged on.
std::unique_ptr<zv_connect> offline(connect_fixture& fixture)
{
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", 1));
    connection->create_table("all");
    return connection;
}

// A created user as the station sends it in answer to "missing_sync_data".
QString missing_user(int n)
{
    return "<cmd>sync_missing_data</cmd><zv_chunk><zv_db_name>db1</zv_db_name><sync_type>users</sync_type>"
           "<transfer>sync</transfer>" +
           item("u-" + QString::number(n), n, "<tag>create</tag>", user_row(n)) + "</zv_chunk>";
}

// A connection logged on to station, its local tables open; null when the log-on did not end.
std::unique_ptr<zv_connect> logged_on_with_tables(connect_fixture& fixture, fake_station& station)
{
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connection->m_database_cache.db_settings = zv_string(QString(300, 'x'));
    connection->change_state(cs_connected);
    if (!QTest::qWaitFor(
            [&]() { return !connection->m_display.downloading && connection->m_state == cs_connected; },
            k_wait))
        return nullptr;
    connection->create_table("all");
    return connection;
}

qint64 max_of(zv_connect& connection, const QString& table)
{
    for (const s_sync_state& state : connection.m_database_cache.sync_states)
        if (state.table_name == table)
            return state.max;
    return -100;
}

} // namespace

class tst_connect_sync : public QObject
{
    Q_OBJECT

private slots:
    void synchronises_whole_database_then_changes();
    void asks_for_a_gap_and_fills_it();
    void fills_a_placeholder_with_a_late_push();
    void lets_the_event_loop_turn_between_pushes_of_a_flood();
    void resynchronises_when_a_change_is_far_ahead();
    void gives_up_after_five_wrong_packages();
    void warns_about_stalled_changes_data();
    void warns_about_stalled_changes();
    void rejects_undecodable_packages();
    void reads_base64_as_it_comes_data();
    void reads_base64_as_it_comes();
    void stores_every_row_enciphered();
    void leaves_no_old_block_of_a_smaller_whole_table();
    void keeps_station_names_inside_their_folder();
    void stops_at_a_bad_chunk();
    void applies_changes_in_log_order();
    void keeps_ten_newest_changed_records();
    void logs_off_when_own_account_changes();
    void replaces_styles_from_settings();
    void clears_cache();
    void reads_and_writes_sync_log();
};

void tst_connect_sync::synchronises_whole_database_then_changes()
{
    connect_fixture fixture;
    fake_station station;
    const int records = 10000;
    QStringList packs;
    for (int pack = 0; pack < 2; ++pack) {
        QString text;
        if (pack == 0)
            text += settings_chunk();
        for (int block = pack * 50; block < pack * 50 + 50; ++block) {
            QStringList rows;
            for (int row = 0; row < 100; ++row)
                rows << user_row(block * 100 + row);
            text += block_chunk("users", block, rows);
        }
        if (pack == 1)
            text += position_chunk("users", "db1", 9);
        packs << package(text);
    }
    station.m_handler = [&](const s_fake_request& request) {
        const QStringList download = fake_station::download_replies(request, "send_whole_database", packs);
        if (!download.isEmpty())
            return download;
        if (request.command == "sync_database")
            return QStringList{"<cmd>sync_request_being_prepared</cmd>",
                               "<cmd>download_packets_available</cmd><number_of_packs>0</number_of_packs>"};
        return station.default_replies(request);
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    QSignalSpy pulses(connection.get(), &zv_connect::time_out_pulse);
    QSignalSpy texts(connection.get(), &zv_connect::text_pulse);
    QSignalSpy changes(connection.get(), &zv_connect::data_change_signal);

    connection->change_state(cs_connected);
    QTRY_VERIFY2_WITH_TIMEOUT(station.commands().contains("send_status_info"),
                              qPrintable(station.commands().join(",")), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(!connection->m_display.downloading, k_wait);
    QCOMPARE(station.commands().count("send_pack"), 2);
    QCOMPARE(connection->m_display.status_text, connect_fixture::text("connected_label"));
    QVERIFY(pulses.contains(QVariantList{150}));
    QVERIFY(texts.contains(QVariantList{connect_fixture::text("preparing_advice")}));
    QCOMPARE(connection->m_database_cache.db_name, QString("db1"));
    QVERIFY(changes.contains(QVariantList{QStringList{"users"}, QStringList()}));

    QVERIFY(connection->m_users);
    QCOMPARE(connection->m_users->m_row_count, qint64(records));
    QCOMPARE(zv_string(connection->m_users->get_record("u-9999")).get_string("username"),
             QString("user9999"));
    QCOMPARE(max_of(*connection, "users"), qint64(9));
    zv_string cache;
    cache.load_file(connection->m_database_cache.db_folder + "cache.zvc");
    QVERIFY(connection->m_encrypt.decrypt_to_string(cache.m_text.toUtf8()).contains("<max>9</max>"));

    // The next log-on reports its position and receives only the changes.
    connection->change_state(cs_disconnected);
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    connection->change_state(cs_connected);
    QTRY_VERIFY_WITH_TIMEOUT(station.commands().contains("sync_database"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(!connection->m_display.downloading, k_wait);
    const zv_string sync(station.m_requests.at(station.commands().lastIndexOf("sync_database")).text);
    QVERIFY(sync.get_string("editor_sync_data").contains("<table_name>users</table_name>\n<max>9</max>"));
    QCOMPARE(station.commands().count("send_pack"), 2);

    changes.clear();
    const QString change = item("u-5", 10, "<tag>first_name</tag>", "<first_name>Changed</first_name>");
    station.answer({"<cmd>sync_update</cmd><zv_data>" + package(sync_chunk("users", change)) + "</zv_data>"});
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, k_wait);
    QCOMPARE(changes.first().at(0).toStringList(), QStringList({"users"}));
    QCOMPARE(changes.first().at(1).toStringList(), QStringList({change.mid(14, change.size() - 29)}));
    const zv_string changed(connection->m_users->get_record("u-5"));
    QCOMPARE(changed.get_string("first_name"), QString("Changed"));
    QCOMPARE(changed.get_string("username"), QString("user5"));
    QCOMPARE(max_of(*connection, "users"), qint64(10));
    QCOMPARE(connection->m_database_cache.changed_object_zvid_list, QStringList({"u-5"}));
}

void tst_connect_sync::asks_for_a_gap_and_fills_it()
{
    connect_fixture fixture;
    fake_station station;
    QString missing_request;
    station.m_handler = [&](const s_fake_request& request) {
        if (request.command == "missing_sync_data")
            missing_request = request.text;
        return request.command == "missing_sync_data" ? QStringList() : station.default_replies(request);
    };
    const std::unique_ptr<zv_connect> connection = logged_on_with_tables(fixture, station);
    QVERIFY(connection);
    const int users = connection->find_sync_state("db1", "users");
    connection->m_database_cache.sync_states[users].max = 5;
    const QString create = "<tag>create</tag>";

    station.answer({"<cmd>sync_update</cmd><zv_data>" +
                    package(sync_chunk("users", item("u-6", 6, create, user_row(6)) +
                                                    item("u-9", 9, create, user_row(9)) +
                                                    item("u-4", 4, create, user_row(4)))) +
                    "</zv_data>"});
    QTRY_VERIFY_WITH_TIMEOUT(!missing_request.isEmpty(), k_wait);
    QCOMPARE(missing_request, QString("<cmd>missing_sync_data</cmd><miss_list><table_name>users</table_name>"
                                      "<zv_db_name>db1</zv_db_name><missing>7,8</missing></miss_list>"));
    QCOMPARE(max_of(*connection, "users"), qint64(6));
    QVERIFY(!connection->m_users->get_record("u-6").isEmpty());
    QVERIFY(connection->m_users->get_record("u-9").isEmpty());
    // A change sent again at or below the position is not held.
    QCOMPARE(connection->m_database_cache.sync_states.at(users).queue.size(), 3);
    for (const s_sync_queue_item& entry : connection->m_database_cache.sync_states.at(users).queue)
        QVERIFY(entry.created != std::numeric_limits<qint64>::min());

    station.answer({missing_user(7)});
    QTRY_COMPARE_WITH_TIMEOUT(max_of(*connection, "users"), qint64(7), k_wait);
    QVERIFY(connection->m_users->get_record("u-9").isEmpty());
    station.answer({missing_user(8)});
    QTRY_COMPARE_WITH_TIMEOUT(max_of(*connection, "users"), qint64(9), k_wait);
    QVERIFY(!connection->m_users->get_record("u-9").isEmpty());
    QVERIFY(connection->m_database_cache.sync_states.at(users).queue.isEmpty());
}

void tst_connect_sync::fills_a_placeholder_with_a_late_push()
{
    connect_fixture fixture;
    fake_station station;
    station.m_handler = [&](const s_fake_request& request) {
        return request.command == "missing_sync_data" ? QStringList() : station.default_replies(request);
    };
    const std::unique_ptr<zv_connect> connection = logged_on_with_tables(fixture, station);
    QVERIFY(connection);
    const int users = connection->find_sync_state("db1", "users");
    connection->m_database_cache.sync_states[users].max = 6;
    const QString create = "<tag>create</tag>";

    // 9 opens a gap (7 and 8 wait as placeholders); 8 then comes as a push, 7 as missing data.
    station.answer({"<cmd>sync_update</cmd><zv_data>" +
                    package(sync_chunk("users", item("u-9", 9, create, user_row(9)))) + "</zv_data>"});
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_database_cache.sync_states.at(users).queue.size(), 3, k_wait);
    station.answer({"<cmd>sync_update</cmd><zv_data>" +
                    package(sync_chunk("users", item("u-8", 8, create, user_row(8)))) + "</zv_data>"});
    QTRY_VERIFY_WITH_TIMEOUT(!connection->m_database_cache.sync_states.at(users).queue.at(2).missing, k_wait);
    QCOMPARE(connection->m_database_cache.sync_states.at(users).queue.size(), 3);

    station.answer({missing_user(7)});
    QTRY_COMPARE_WITH_TIMEOUT(max_of(*connection, "users"), qint64(9), k_wait);
    QVERIFY(!connection->m_users->get_record("u-8").isEmpty());
    QVERIFY(connection->m_database_cache.sync_states.at(users).queue.isEmpty());
}

// A station that sends pushes faster than they are stored: the replies that arrive in one piece are
// taken a few at a time, with the event loop turning between them, and every one is stored in order.
void tst_connect_sync::lets_the_event_loop_turn_between_pushes_of_a_flood()
{
    connect_fixture fixture;
    fake_station station;
    const std::unique_ptr<zv_connect> connection = logged_on_with_tables(fixture, station);
    QVERIFY(connection);
    const int users = connection->find_sync_state("db1", "users");
    connection->m_database_cache.sync_states[users].max = 0;
    // Each reply a turn of its own, however fast this machine takes them.
    connection->m_frame_slice_ms = 0;
    const int pushes = 300;
    QStringList replies;
    for (int n = 1; n <= pushes; ++n)
        replies << "<cmd>sync_update</cmd><zv_data>" +
                       package(sync_chunk(
                           "users", item("u-" + QString::number(n), n, "<tag>create</tag>", user_row(n)))) +
                       "</zv_data>";
    // The pushes stored, and for each one whether the event loop had turned since the one before: a
    // queued call made as each is stored has run by the time the next one is.
    int stored = 0;
    int turns = 0;
    bool turned = true;
    QObject turn_context;
    connect(connection.get(), &zv_connect::data_change_signal, this, [&](const QStringList& tables) {
        if (!tables.contains("users"))
            return;
        ++stored;
        turns += turned ? 1 : 0;
        turned = false;
        QMetaObject::invokeMethod(
            &turn_context, [&turned]() { turned = true; }, Qt::QueuedConnection);
    });
    station.answer(replies);
    QTRY_COMPARE_WITH_TIMEOUT(max_of(*connection, "users"), qint64(pushes), k_wait);
    QCOMPARE(stored, pushes);
    QCOMPARE(turns, pushes);
    QCOMPARE(
        zv_string(connection->m_users->get_record("u-" + QString::number(pushes))).get_string("username"),
        "user" + QString::number(pushes));
}

void tst_connect_sync::resynchronises_when_a_change_is_far_ahead()
{
    connect_fixture fixture;
    fake_station station;
    // The resynchronisation is a download of its own: every one of its packages is fetched.
    const QStringList packs = {
        package(sync_chunk("users", item("u-6", 6, "<tag>create</tag>", user_row(6)))),
        package(sync_chunk("users", item("u-7", 7, "<tag>create</tag>", user_row(7))))};
    station.m_handler = [&](const s_fake_request& request) {
        const QStringList download = fake_station::download_replies(request, "sync_database", packs);
        return download.isEmpty() ? station.default_replies(request) : download;
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connection->change_state(cs_connected);
    QTRY_VERIFY_WITH_TIMEOUT(!connection->m_display.downloading && connection->m_state == cs_connected,
                             k_wait);
    connection->create_table("all");
    const int users = connection->find_sync_state("db1", "users");
    connection->m_database_cache.sync_states[users].max = 5;
    // The log-on's own status request first, so that only the resynchronisation's is counted below.
    QTRY_COMPARE_WITH_TIMEOUT(station.commands().count("send_status_info"), 1, k_wait);
    const int status_requests = 1;
    // Too far ahead for the placeholders of one release: the station is asked from the position.
    station.answer({"<cmd>sync_update</cmd><zv_data>" +
                    package(sync_chunk("users", item("u-1", 206, "<tag>create</tag>", user_row(1)))) +
                    "</zv_data>"});
    QTRY_VERIFY_WITH_TIMEOUT(station.commands().contains("sync_database"), k_wait);
    QVERIFY(connection->m_database_cache.sync_states.at(users).queue.isEmpty());
    QVERIFY(!station.commands().contains("missing_sync_data"));
    const zv_string request(station.m_requests.at(station.commands().indexOf("sync_database")).text);
    QVERIFY(request.get_string("editor_sync_data").contains("<max>5</max>"));
    QTRY_COMPARE_WITH_TIMEOUT(station.commands().count("send_status_info"), status_requests + 1, k_wait);
    QCOMPARE(station.commands().count("send_pack"), 2);
    QCOMPARE(max_of(*connection, "users"), qint64(7));
    QVERIFY(!connection->m_display.downloading);
}

void tst_connect_sync::gives_up_after_five_wrong_packages()
{
    connect_fixture fixture;
    fake_station station;
    int wrong = 0;
    station.m_handler = [&](const s_fake_request& request) {
        if (request.command == "send_whole_database")
            return QStringList{"<cmd>sync_request_being_prepared</cmd>",
                               "<cmd>download_packets_available</cmd><number_of_packs>3</number_of_packs>"};
        if (request.command == "send_pack") {
            ++wrong;
            return QStringList{"<cmd>data_package</cmd><pack_number>7</pack_number><zv_data>x</zv_data>"};
        }
        return station.default_replies(request);
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    connection->change_state(cs_connected);
    QTRY_VERIFY_WITH_TIMEOUT(warnings.count() == 1, k_wait);
    QCOMPARE(wrong, 6);
    QCOMPARE(warnings.first().at(0).toString(),
             "Test station - " + connect_fixture::text("download_failed_advice") + " 127.0.0.1");
    QVERIFY(!connection->m_display.downloading);
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    QVERIFY(station.commands().contains("log_off"));
}

void tst_connect_sync::warns_about_stalled_changes_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<bool>("warned");
    QTest::newRow("placeholder at 120 s") << 120 << true << true;
    QTest::newRow("placeholder at 119 s") << 119 << true << false;
    QTest::newRow("held change at 121 s") << 121 << false << true;
}

void tst_connect_sync::warns_about_stalled_changes()
{
    QFETCH(int, age);
    QFETCH(bool, missing);
    QFETCH(bool, warned);
    connect_fixture fixture;
    fake_station station;
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    connection->change_state(cs_connected);
    QTRY_VERIFY_WITH_TIMEOUT(!connection->m_display.downloading && connection->m_state == cs_connected,
                             k_wait);
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    s_sync_queue_item entry;
    entry.log_num = 3;
    entry.missing = missing;
    entry.created = zv_clock::now_ms() - qint64(age) * 1000;
    s_sync_state state;
    state.queue << entry << entry << entry;
    connection->m_database_cache.sync_states << state;
    connection->activity_timer_slot();
    QCOMPARE(warnings.count(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(warnings.first().at(0).toString(),
                 "Test station - " + connect_fixture::text("sync_problem_warning"));
    QTRY_COMPARE_WITH_TIMEOUT(station.commands().last(), QString("stay_alive"), k_wait);
}

void tst_connect_sync::rejects_undecodable_packages()
{
    connect_fixture fixture;
    auto connection = offline(fixture);
    QSignalSpy changes(connection.get(), &zv_connect::data_change_signal);
    for (const QString& bad : {QString(), QString("not base64 at all!"),
                               QString::fromLatin1(QByteArray("abc").toBase64()), package(QString())})
        QVERIFY(!connection->process_download_package(bad));
    QVERIFY(changes.isEmpty());
    // Each refused package counts, so that a download does not ask for an undecodable one for ever.
    QCOMPARE(connection->m_failed_packs, quint16(4));

    QVERIFY(connection->process_download_package(package("<nothing>here</nothing>")));
    QCOMPARE(changes.count(), 1);
    QVERIFY(changes.first().at(0).toStringList().isEmpty());
    QVERIFY(changes.first().at(1).toStringList().isEmpty());
}

void tst_connect_sync::reads_base64_as_it_comes_data()
{
    QTest::addColumn<QString>("text");
    const QString clean = package(block_chunk("users", 0, {user_row(1)}));
    QTest::newRow("clean") << clean;
    QString broken = clean;
    for (int at = broken.size() - 1; at > 0; at -= 19)
        broken.insert(at, at % 2 ? "\r\n" : " ");
    QTest::newRow("line breaks and blanks") << broken;
    QTest::newRow("padding and odd characters inside")
        << QString(clean).insert(5, "=").insert(9, QChar(0x416)).insert(14, "*-_").insert(22, QChar(0x141)) +
               "==";
    QTest::newRow("a character short") << clean.left(clean.size() - 1);
    QTest::newRow("a character more") << clean + "Q";
    QTest::newRow("one character") << QString("Q");
}

// Base64 is read as Qt reads it by default: whatever is outside the alphabet is skipped.
void tst_connect_sync::reads_base64_as_it_comes()
{
    QFETCH(QString, text);
    const QString expected = QString::fromUtf8(qUncompress(QByteArray::fromBase64(text.toLatin1())));
    const bool readable = expected == block_chunk("users", 0, {user_row(1)});
    connect_fixture fixture;
    auto connection = offline(fixture);
    QCOMPARE(connection->process_download_package(text), readable);
    zv_string block;
    QCOMPARE(block.load_file(connection->m_database_cache.db_folder + "users/users0.zvdb"), readable);
    if (readable)
        QCOMPARE(connection->m_encrypt.decrypt_to_string(block.m_text.mid(10).toUtf8()), user_row(1));
}

void tst_connect_sync::stores_every_row_enciphered()
{
    connect_fixture fixture;
    auto connection = offline(fixture);
    const QString folder = connection->m_database_cache.db_folder + "users/";
    QFile::copy(QStringLiteral(ZV_SOURCE_DIR) + "/resources/specification/connection.txt",
                folder + "usersdbhash");
    const QString ciphered = "zv8e334bjn" + connection->m_encrypt.encrypt_string(user_row(1));
    const QString base64 = QString::fromLatin1(user_row(3).toUtf8().toBase64());
    // Text beyond ASCII is enciphered as its UTF-8, plain or in base64.
    const QString accented =
        QString(user_row(2)).replace("</zvid>", QString::fromUtf8("</zvid><note>Zoë Ünal</note>"));
    const QString accented_base64 =
        QString::fromLatin1(QString(user_row(5))
                                .replace("</zvid>", QString::fromUtf8("</zvid><note>Łódź</note>"))
                                .toUtf8()
                                .toBase64());
    // Bytes that are not UTF-8 are enciphered as the text they decode to; a zero ends the row.
    const QByteArray broken_bytes = QString(user_row(6)).replace("</zvid>", "</zvid><note>a").toUtf8() +
                                    "\xff\xc3(b</note>" + QByteArray(1, '\0') + "tail";
    QString broken_base64 = QString::fromLatin1(broken_bytes.toBase64());
    for (int at = broken_base64.size() - 1; at > 0; at -= 7)
        broken_base64.insert(at, at % 2 ? QString("\n") : QString(QChar(0x416)));
    QSignalSpy changes(connection.get(), &zv_connect::data_change_signal);

    QVERIFY(connection->process_download_package(package(
        block_chunk("users", 3, {ciphered, accented, base64, QString(), accented_base64, broken_base64}) +
        block_chunk("users", 4, {user_row(4)}))));
    QVERIFY(!QFile::exists(folder + "usersdbhash"));
    QVERIFY(!connection->m_users);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().at(0).toStringList(), QStringList({"users"}));

    zv_string block;
    QVERIFY(block.load_file(folder + "users3.zvdb"));
    const QStringList rows = block.m_text.split(zv_protocol::row_separator);
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(0), ciphered);
    const QStringList plain = {user_row(1),
                               accented,
                               user_row(3),
                               QString(),
                               QString::fromUtf8(QByteArray::fromBase64(accented_base64.toLatin1())),
                               QString::fromUtf8(QByteArray::fromBase64(broken_base64.toLatin1()))};
    QVERIFY(plain.last().contains(QChar::ReplacementCharacter));
    for (int i = 0; i < rows.size(); ++i) {
        QVERIFY(rows.at(i).startsWith("zv8e334bjn"));
        // The stored bytes themselves: reading them back as text would hide bytes that are not UTF-8.
        QCOMPARE(connection->m_encrypt.decrypt_to_array(rows.at(i).mid(10).toUtf8()), plain.at(i).toUtf8());
    }
}

void tst_connect_sync::leaves_no_old_block_of_a_smaller_whole_table()
{
    connect_fixture fixture;
    fake_station station;
    const auto blocks = [](int first_user, int count) {
        QString text;
        for (int block = 0; block * 100 < count; ++block) {
            QStringList rows;
            for (int row = block * 100; row < qMin(count, block * 100 + 100); ++row)
                rows << user_row(first_user + row);
            text += block_chunk("users", block, rows);
        }
        return text;
    };
    // The first log-on downloads 450 users; the next one gets the table whole again, 100 users over two
    // packages, its position in the second.
    QStringList packs = {package(settings_chunk() + blocks(0, 450) + position_chunk("users", "db1", 5))};
    QString download = "send_whole_database";
    station.m_handler = [&](const s_fake_request& request) {
        const QStringList replies = fake_station::download_replies(request, download, packs);
        return replies.isEmpty() ? station.default_replies(request) : replies;
    };
    auto connection = fixture.station(connect_fixture::record("127.0.0.1", station.port()));
    const QString folder = connection->m_database_cache.db_folder + "users/";
    const auto log_on = [&]() {
        station.m_requests.clear();
        connection->change_state(cs_connected);
        QTRY_VERIFY2_WITH_TIMEOUT(station.commands().contains("send_status_info"),
                                  qPrintable(station.commands().join(",")), k_wait);
        QTRY_VERIFY_WITH_TIMEOUT(!connection->m_display.downloading, k_wait);
        QVERIFY(station.commands().contains(download));
    };
    log_on();
    QCOMPARE(connection->m_users->m_row_count, qint64(450));

    connection->change_state(cs_disconnected);
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, k_wait);
    packs = QStringList{package(blocks(1000, 100)), package(position_chunk("users", "db1", 9))};
    download = "sync_database";
    log_on();
    QCOMPARE(station.commands().count("send_pack"), 2);
    QCOMPARE(connection->m_users->m_row_count, qint64(100));
    QVERIFY(connection->m_users->get_record("u-420").isEmpty());
    QCOMPARE(zv_string(connection->m_users->get_record("u-1099")).get_string("username"),
             QString("user1099"));
    for (int block = 1; block <= 4; ++block)
        QVERIFY2(!QFile::exists(folder + "users" + QString::number(block) + ".zvdb"),
                 qPrintable(QString::number(block)));
    QCOMPARE(max_of(*connection, "users"), qint64(9));

    // A position alone, with no block of this download, leaves the table as it is.
    QVERIFY(connection->process_download_package(package(position_chunk("users", "db1", 10))));
    connection->create_table("all");
    QCOMPARE(connection->m_users->m_row_count, qint64(100));
}

void tst_connect_sync::keeps_station_names_inside_their_folder()
{
    connect_fixture fixture;
    auto connection = offline(fixture);
    const QString folder = connection->m_database_cache.db_folder;
    QVERIFY(connection->process_download_package(package(block_chunk("../escaped", 0, {user_row(1)}) +
                                                         block_chunk("users/../x", 0, {user_row(1)}) +
                                                         block_chunk("users", 0, {user_row(1)}))));
    QVERIFY(!QFile::exists(folder + "../escaped/escaped0.zvdb"));
    QVERIFY(!QDir(folder + "../escaped").exists());
    QVERIFY(QFile::exists(folder + "users/users0.zvdb"));

    QVERIFY(connection->process_download_package(package(settings_chunk(
        "<zv_update_style><zv_folders>..<zvfolder>ok<zvfolder>a/b</zv_folders><zvf><zv_fldr>..</zv_fldr>"
        "<zv_nme>evil.txt</zv_nme><zv_fdata>YQ==</zv_fdata></zvf><zvf><zv_fldr>ok</zv_fldr><zv_nme>"
        "../../evil.txt</zv_nme><zv_fdata>YQ==</zv_fdata></zvf></zv_update_style>"))));
    QVERIFY(QDir(folder + "styles/ok").exists());
    QVERIFY(!QFile::exists(folder + "evil.txt"));
    QVERIFY(!QFile::exists(folder + "styles/evil.txt"));
    QVERIFY(!QDir(folder + "styles/a").exists());
}

void tst_connect_sync::stops_at_a_bad_chunk()
{
    connect_fixture fixture;
    auto connection = offline(fixture);
    QSignalSpy changes(connection.get(), &zv_connect::data_change_signal);
    const QString create = "<tag>create</tag>";
    const QString good = sync_chunk("users", item("u-1", 0, create, user_row(1)));
    QVERIFY(!connection->process_download_package(
        package(good + block_chunk("accounts", 0, {"<zvid>ac-1</zvid>"}) +
                "<zv_chunk><transfer>odd</transfer><zv_sync_data>x</zv_sync_data></zv_chunk>" +
                sync_chunk("users", item("u-2", 1, create, user_row(2))))));
    QCOMPARE(connection->m_failed_packs, quint16(1));
    QVERIFY(!connection->m_users->get_record("u-1").isEmpty());
    QVERIFY(connection->m_users->get_record("u-2").isEmpty());
    QVERIFY(QFile::exists(connection->m_database_cache.db_folder + "accounts/accounts0.zvdb"));
    QCOMPARE(changes.count(), 2);

    QVERIFY(!connection->process_download_package(
        package("<zv_chunk><transfer>table</transfer><table_type>users</table_type><table_data>x</"
                "table_data></zv_chunk>")));
    QCOMPARE(connection->m_failed_packs, quint16(2));
}

void tst_connect_sync::applies_changes_in_log_order()
{
    connect_fixture fixture;
    auto connection = offline(fixture);
    QSignalSpy changes(connection.get(), &zv_connect::data_change_signal);
    const QString create = "<tag>create</tag>";
    connection->m_users->amend_record(user_row(1) + "<last_name>Old</last_name>");

    // A new database and table pair starts at -1, so its first change is number 0.
    QVERIFY(connection->process_download_package(package(
        sync_chunk("users", item("u-2", 0, create, user_row(2)) +
                                item("u-1", 1, "<tag>first_name</tag><tag>status</tag>",
                                     "<first_name>New</first_name><status>1</status>") +
                                item("u-404", 2, "<tag>first_name</tag>", "<first_name>Nobody</first_name>") +
                                item("u-2", 3, "<tag>delete_record</tag>", "") +
                                "<zv_sync_data><zvid>min</zvid><min>1</min></zv_sync_data>"))));
    QCOMPARE(max_of(*connection, "users"), qint64(3));
    QVERIFY(connection->m_users->get_record("u-2").isEmpty());
    QVERIFY(connection->m_users->get_record("u-404").isEmpty());
    const zv_string first(connection->m_users->get_record("u-1"));
    QCOMPARE(first.get_string("first_name"), QString("New"));
    QCOMPARE(first.get_string("last_name"), QString("Old"));
    QCOMPARE(connection->m_database_cache.sync_states.first().min, qint64(1));
    // One pair per stored or deleted record.
    QCOMPARE(changes.first().at(0).toStringList(), QStringList({"users", "users", "users"}));
    QCOMPARE(changes.first().at(1).toStringList().size(), 3);
    QCOMPARE(connection->m_database_cache.changed_object_zvid_list, QStringList({"u-1", "u-2"}));

    // Out of order: held with placeholders, the position stays.
    QVERIFY(connection->process_download_package(
        package(sync_chunk("users", item("u-8", 7, create, user_row(8))))));
    QCOMPARE(max_of(*connection, "users"), qint64(3));
    const QList<s_sync_queue_item> queue = connection->m_database_cache.sync_states.first().queue;
    QCOMPARE(queue.size(), 4);
    QCOMPARE(queue.first().log_num, qint64(7));
    QVERIFY(!queue.first().missing);
    QVERIFY(queue.first().chunk.contains("<sync_type>users</sync_type>"));
    QCOMPARE(queue.at(1).log_num, qint64(4));
    QVERIFY(queue.at(3).missing);

    // A "min" item of an unknown table still sets its pair's minimum; its changes are skipped.
    QVERIFY(connection->process_download_package(
        package(sync_chunk("unknown", "<zv_sync_data><zvid>min</zvid><min>4</min></zv_sync_data>" +
                                          item("u-9", 0, create, user_row(9))))));
    QCOMPARE(connection->m_database_cache.sync_states.last().min, qint64(4));
    QCOMPARE(max_of(*connection, "unknown"), qint64(-1));
}

void tst_connect_sync::keeps_ten_newest_changed_records()
{
    connect_fixture fixture;
    auto connection = offline(fixture);
    QString items;
    for (int n = 0; n < 11; ++n)
        items += item("u-" + QString::number(n), n, "<tag>create</tag>", user_row(n));
    items += item("u-5", 11, "<tag>first_name</tag>", "<first_name>Again</first_name>");
    QVERIFY(connection->process_download_package(package(sync_chunk("users", items))));
    const QStringList& zvids = connection->m_database_cache.changed_object_zvid_list;
    QCOMPARE(zvids.size(), 10);
    QCOMPARE(zvids.first(), QString("u-10"));
    QCOMPARE(zvids.last(), QString("u-1"));
    QVERIFY(!connection->m_database_cache.changed_object_list.at(zvids.indexOf("u-5")).contains("Again"));
}

void tst_connect_sync::logs_off_when_own_account_changes()
{
    connect_fixture fixture;
    auto connection = offline(fixture);
    connection->m_user_details = zv_string("<zvid>u-1</zvid>");
    connection->m_users->amend_record(user_row(1));
    QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
    QVERIFY(connection->process_download_package(
        package(sync_chunk("users", item("u-1", 0, "<tag>first_name</tag>", "<first_name>x</first_name>")))));
    QVERIFY(warnings.isEmpty());
    QVERIFY(connection->process_download_package(
        package(sync_chunk("users", item("u-1", 1, "<tag>status</tag>", "<status>0</status>")))));
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().at(0).toString(),
             "Test station - " + connect_fixture::text("status_changed_warning") + " 127.0.0.1");
}

void tst_connect_sync::replaces_styles_from_settings()
{
    connect_fixture fixture;
    auto connection = offline(fixture);
    const QString styles = connection->m_database_cache.db_folder + "styles/";
    QDir().mkpath(styles + "old/deeper");
    QDir().mkpath(styles + "gone");
    for (const QString& file :
         {styles + "old/a.png", styles + "old/.hidden", styles + "gone/style.txt", styles + "loose.txt"}) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
    QSignalSpy changes(connection.get(), &zv_connect::data_change_signal);
    const QString pack =
        "<zv_update_style><zv_folders>new<zvfolder>empty</zv_folders><zvf><zv_fldr>new</zv_fldr>"
        "<zv_nme>style.txt</zv_nme><zv_fdata>" +
        QString::fromLatin1(QByteArray("<editor_css>p{}</editor_css>").toBase64()) +
        "</zv_fdata></zvf><zvf><zv_fldr>unlisted</zv_fldr><zv_nme>x.txt</zv_nme><zv_fdata>YQ==</zv_fdata>"
        "</zvf></zv_update_style>";
    QVERIFY(connection->process_download_package(package(settings_chunk(pack))));
    QCOMPARE(changes.first().at(0).toStringList(), QStringList({"settings"}));

    QVERIFY(!QFile::exists(styles + "old/a.png"));
    QVERIFY(QFile::exists(styles + "old/.hidden"));
    QVERIFY(!QDir(styles + "gone").exists());
    QVERIFY(QFile::exists(styles + "loose.txt"));
    QVERIFY(QDir(styles + "empty").exists());
    QVERIFY(!QDir(styles + "unlisted").exists());
    zv_string style;
    QVERIFY(style.load_file(styles + "new/style.txt"));
    QCOMPARE(style.m_text, QString("<editor_css>p{}</editor_css>"));

    zv_string saved;
    saved.load_file(connection->m_database_cache.db_folder + "db.zveset");
    const QString settings = connection->m_encrypt.decrypt_to_string(saved.m_text.toUtf8());
    QVERIFY(settings.contains("<db_name>db1</db_name>"));
    QVERIFY(!settings.contains("zv_update_style"));
    QVERIFY(!connection->m_database_cache.db_settings.m_text.contains("zv_update_style"));
    QCOMPARE(connection->m_database_cache.service_name, QString("Service one"));
}

void tst_connect_sync::clears_cache()
{
    connect_fixture fixture;
    auto connection = offline(fixture);
    const QString folder = connection->m_database_cache.db_folder;
    connection->m_users->amend_record(user_row(1));
    connection->remove_table("all");
    QDir().mkpath(folder + "styles/s1");
    QDir().mkpath(folder + "zvcontent/v1");
    QDir().mkpath(folder + "logs");
    for (const char* file :
         {"cache.zvc", "cache.txt", "db.zveset", "db.zvset", "id_list.zvc", "logs/a.zvlog",
          "styles/s1/style.txt", "styles/top.txt", "zvcontent/v1.zvef", "zvcontent/v1/a.png"}) {
        QFile out(folder + file);
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
    connection->m_database_cache.changed_object_zvid_list << "u-1";
    connection->clear_cache();
    for (const char* gone : {"cache.zvc", "cache.txt", "db.zveset", "db.zvset", "users/users0.zvdb",
                             "styles/s1", "zvcontent/v1.zvef", "zvcontent/v1"})
        QVERIFY2(!QFileInfo::exists(folder + gone), qPrintable(gone));
    for (const char* kept : {"id_list.zvc", "logs/a.zvlog", "styles/top.txt", "users"})
        QVERIFY2(QFileInfo::exists(folder + kept), qPrintable(kept));
    QVERIFY(connection->m_database_cache.changed_object_zvid_list.isEmpty());
    QVERIFY(connection->m_database_cache.db_settings.is_empty());
}

void tst_connect_sync::reads_and_writes_sync_log()
{
    connect_fixture fixture;
    auto connection = offline(fixture);
    const QString text =
        "<sync_log><db_name>a</db_name><table_name>users</table_name><max>5</max></sync_log>"
        "<sync_log><db_name>a</db_name><table_name>users</table_name><max>9</max></sync_log>"
        "<sync_log><db_name>b</db_name><table_name>users</table_name><max>x</max><min>3</min>"
        "</sync_log>";
    const QList<s_sync_state> states = connection->get_sync_state(text);
    QCOMPARE(states.size(), 2);
    QCOMPARE(states.at(0).max, qint64(5));
    QCOMPARE(states.at(0).min, qint64(0));
    QCOMPARE(states.at(1).max, qint64(-1));
    QCOMPARE(states.at(1).min, qint64(3));
    const QString written = connection->write_sync_state(states);
    QVERIFY(
        written.startsWith("<sync_log>\n<db_name>a</db_name>\n<table_name>users</table_name>\n<max>5</max>\n"
                           "<min>0</min>\n</sync_log>\n"));
    QVERIFY(written.contains(QRegularExpression("<last_sync>\\d{14}</last_sync>\n$")));
    QCOMPARE(connection->get_sync_state(written).size(), 2);

    // A closing table part resets that table's positions, whatever their database.
    connection->m_database_cache.sync_states = states;
    connection->reset_sync_position("users",
                                    "<sync_log><db_name>c</db_name><table_name>users</table_name><max>2</max>"
                                    "</sync_log>");
    QCOMPARE(connection->m_database_cache.sync_states.size(), 1);
    QCOMPARE(connection->m_database_cache.sync_states.first().db_name, QString("c"));
}

QTEST_GUILESS_MAIN(tst_connect_sync)
#include "test_connect_sync.moc"
