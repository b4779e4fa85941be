// The personal database and the parts of a connection that need no station: construction in both
// modes, the seed, the editor's commands and their change feed, the database list, the check
// numbers, the log-on request and the proxy set-up.
#include "../common/zv_failing_writes.h"
#include "connect_fixture.h"

#include <QNetworkProxy>
#include <QSignalSpy>

namespace {

// The exact id local_id is what puts a connection in personal mode, so every test that goes
// through personal() depends on this spelling. The record carries no address, because that mode
// opens no socket.
const QString k_local_record =
    "<connection_id>local_id</connection_id><connection_name>My database</connection_name>";

// Returns the path with a trailing slash, and callers append names such as db.zveset to it
// directly. The expression is also compared with m_database_cache.db_folder, so the slash is part
// of the expected value.
QString personal_folder()
{
    return zv_string().find_folder(folder_library) + "Zovira/personal_db/";
}

// Builds a connection in personal mode on the fixture's data folder. The caller owns the result,
// and several tests rely on that: they let the pointer leave an inner block to close the database,
// then call this again to see what really reached the disk.
std::unique_ptr<zv_connect> personal(const connect_fixture& fixture)
{
    return std::make_unique<zv_connect>(nullptr, k_local_record, 0, fixture.m_data_folder,
                                        connect_fixture::texts());
}

// Builds one change in the form the editor sends: the record's zvid, the list of changed tags and
// the data holding their new values. The tags and the data are passed separately so that a test
// can list a tag without a value or list more tags than are accepted. A dotted tag such as
// position.left names a nested value, which the data gives as left inside position. Nothing is
// escaped, so callers must pass text that is already well formed.
QString change_block(const QString& zvid, const QStringList& tags, const QString& data)
{
    QString list;
    for (const QString& tag : tags)
        list += "<tag>" + tag + "</tag>";
    return "<zvid>" + zvid + "</zvid><change_list>" + list + "</change_list><change_data>" + data +
           "</change_data>";
}

} // namespace

// Qt Test runs the private slots one after another, and a slot whose name ends in _data first
// fills the table for the slot of the same name, which then runs once for each row. Each test
// builds its own connect_fixture and connection and keeps no members here, so tests must not count
// on what an earlier one stored. A new _data slot has to keep the exact name of its partner or its
// rows are not used.
class tst_connect_local : public QObject
{
    Q_OBJECT

private slots:
    void opens_personal_database_from_seed();
    void seeds_what_the_pages_read_data();
    void seeds_what_the_pages_read();
    void fills_only_what_is_missing();
    void purges_every_deleted_screen_of_a_large_database();
    void chooses_mode_by_exact_id_data();
    void chooses_mode_by_exact_id();
    void applies_screen_and_content_changes();
    void creates_screens_and_content();
    void refuses_what_the_disk_did_not_take_data();
    void refuses_what_the_disk_did_not_take();
    void ignores_other_commands();
    void names_station_folders_from_database_list();
    void reads_encryption_setting_data();
    void reads_encryption_setting();
    void computes_check_numbers_data();
    void computes_check_numbers();
    void builds_log_on_request_data();
    void builds_log_on_request();
    void sets_up_proxy_data();
    void sets_up_proxy();
    void finds_every_text_it_shows();
};

// Constructs a personal connection with nothing prepared and checks that it is ready at once,
// without a log-on: connected, user type 4, a disabled button, and neither socket nor timers. It
// then checks that the settings, the style, the five tables and the sample content came from the
// seed.
void tst_connect_local::opens_personal_database_from_seed()
{
    connect_fixture fixture;
    auto connection = personal(fixture);
    QVERIFY(connection->m_database_cache.local_database);
    QCOMPARE(connection->m_database_cache.db_folder, personal_folder());
    QCOMPARE(connection->m_state, cs_connected);
    QCOMPARE(connection->m_user_type, 4);
    QCOMPARE(connection->m_display.button_text, connect_fixture::text("personal_database_button_label"));
    QVERIFY(!connection->m_display.button_enabled);
    QCOMPARE(connection->m_display.status_text, connect_fixture::text("connected_label"));
    QVERIFY(!connection->m_socket);
    // All four timers belong to station connections. Code shared by both modes therefore has to
    // test these pointers before use, and activity_timer_slot() is called further down with no
    // timer in place to show that it copes.
    QVERIFY(!connection->m_activity_timer && !connection->m_visible_timer && !connection->m_call_timer &&
            !connection->m_sleep_timer);
    QCOMPARE(connection->m_database_cache.db_settings.get_string("db_name"), QString("personal"));
    QVERIFY(!connection->m_database_cache.db_settings
                 .get_string("editor_pages.database_manager_access.content_page")
                 .isEmpty());
    QVERIFY(QFile::exists(personal_folder() + "styles/zovira_default/style.txt"));
    QVERIFY(connection->m_users && connection->m_accounts && connection->m_usergroups);
    QVERIFY(connection->m_content_records && connection->m_content_edit);
    // The id is fixed in the seed and repeated in other tests of this class, so changing the
    // sample's zvid in the seed means changing it in each of them. An empty record here would also
    // leave the name empty, so a missing sample fails at the next check.
    const zv_string sample(
        connection->m_content_records->get_record("c-5b0f6a42-1f1e-4c8e-9a57-2d6b1c1e0a01"));
    QVERIFY(!sample.get_string("name").isEmpty());
    const QStringList screens = sample.get_clean_list("screen_list", ",");
    // The count is checked before the loop, because an empty screen list would let the loop pass
    // without looking up a single screen.
    QCOMPARE(screens.size(), 2);
    for (const QString& screen : screens)
        QVERIFY2(!connection->m_content_edit->get_record(screen).isEmpty(), qPrintable(screen));

    // Operations that mean nothing here change nothing and emit nothing.
    QSignalSpy changes(connection.get(), &zv_connect::connection_changed);
    connection->change_state(cs_disconnected);
    connection->activity_timer_slot();
    QVERIFY(!connection->process_download_package("x"));
    QCOMPARE(connection->m_state, cs_connected);
    QVERIFY(changes.isEmpty());
}

// One row for each setting that must exist. A row with an expected text pins the exact value, for
// example hh:mm for the time format; a row with an empty text only demands that something is
// there, so the seed's wording or colour can change without touching the test.
void tst_connect_local::seeds_what_the_pages_read_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // empty: any value but none
    QTest::newRow("candidate title") << "user_title"
                                     << "Candidate";
    QTest::newRow("super user title") << "super_user_title"
                                      << "Super user";
    QTest::newRow("short date") << "date_format_short"
                                << "dd/MM/yyyy";
    QTest::newRow("long date") << "date_format_long_no_day"
                               << "";
    QTest::newRow("long date and day") << "date_format_long_day"
                                       << "";
    QTest::newRow("time") << "date_format_time_only"
                          << "hh:mm";
    QTest::newRow("first colour") << "colour_0.value"
                                  << "ffffff";
    QTest::newRow("last colour") << "colour_15.value"
                                 << "";
    QTest::newRow("named colour") << "colour_green.value"
                                  << "";
    QTest::newRow("exam") << "default_exam_content_record.c_type"
                          << "1";
    QTest::newRow("survey") << "default_survey_content_record.c_type"
                            << "2";
    QTest::newRow("lesson") << "default_lesson_content_record.c_type"
                            << "3";
    QTest::newRow("course") << "default_course_content_record.c_type"
                            << "0";
    QTest::newRow("message") << "default_message_content_record.c_type"
                             << "4";
    QTest::newRow("exam pass level") << "default_exam_content_record.pass_category.level_1.result_description"
                                     << "";
    QTest::newRow("cancel threshold") << "can_cancel"
                                      << "4";
}

// The seed is a small consistent database: the settings every page reads, and a sample whose
// colours and screen objects resolve.
void tst_connect_local::seeds_what_the_pages_read()
{
    // The key is looked up in the settings of a freshly seeded database. The checks of the sample
    // below do not depend on the row and simply run again for each one.
    QFETCH(QString, key);
    QFETCH(QString, expected);
    connect_fixture fixture;
    auto connection = personal(fixture);
    const zv_string& settings = connection->m_database_cache.db_settings;
    const QString value = settings.get_string(key);
    // Presence is checked before the comparison, so a missing key is reported by its name and not
    // as a mismatch with an empty value.
    QVERIFY2(!value.isEmpty(), qPrintable(key));
    if (!expected.isEmpty())
        QCOMPARE(value, expected);

    const zv_string sample(
        connection->m_content_records->get_record("c-5b0f6a42-1f1e-4c8e-9a57-2d6b1c1e0a01"));
    // Pass levels hold a colour's suffix and not the colour itself. A level whose colour is 3,
    // say, resolves through the setting colour_3.value, and a suffix without such a setting would
    // leave that level with no colour to show.
    for (int level = 1; level <= 5; ++level) {
        const QString colour = sample.get_string("pass_category.level_" + QString::number(level) + ".colour");
        QVERIFY(!settings.get_string("colour_" + colour + ".value").isEmpty());
    }
    // Follows the links in both directions: the content lists its screens, and each screen must
    // name that content in content_id. Each screen also has to hold at least one part whose tag
    // begins with zv_object, so an empty screen in the seed fails here.
    for (const QString& zvid : sample.get_clean_list("screen_list", ",")) {
        const zv_string screen(connection->m_content_edit->get_record(zvid));
        long long position = 0;
        const zv_string objects(screen.get_string("object_list"));
        QString prefix = "zv_object";
        QVERIFY2(!objects.get_string_part_tag(position, prefix).isEmpty(), qPrintable(zvid));
        QCOMPARE(screen.get_string("content_id"), sample.get_string("zvid"));
    }
}

// Prepares a folder that already has a settings file and a content table, then opens it. The
// existing data must win over the seed: the name stays mine and the default style folder is not
// created beside it.
void tst_connect_local::fills_only_what_is_missing()
{
    connect_fixture fixture;
    const QString folder = personal_folder();
    // The folder has to exist before the table file is saved into it, and both files must be in
    // place before the connection is constructed, since it reads, seeds and purges at that point.
    QDir().mkpath(folder + "content_records");
    {
        // The settings file is written enciphered while the table rows are written as plain text,
        // so this test also shows that a table in plain text can be opened.
        zv_encrypt cipher;
        cipher.initialize();
        // A deleted content record is purged on construction; the others stay.
        const QStringList rows = {"<zvid>c-gone</zvid><status>-1</status>",
                                  "<zvid>c-kept</zvid><status>0</status>", "<zvid>c-plain</zvid>"};
        // The joined text puts the row separator between records and none after the last one, so
        // the file also checks that the final row, c-plain, is read without a closing separator.
        zv_string(rows.join("zvv66qk\n\n")).save_file(folder + "content_records/content_records0.zvdb");
        zv_string(cipher.encrypt_string("<db_name>mine</db_name>")).save_file(folder + "db.zveset");
    }
    auto connection = personal(fixture);
    QCOMPARE(connection->m_database_cache.db_name, QString("mine"));
    QVERIFY(!QDir(folder + "styles/zovira_default").exists());
    QVERIFY(connection->m_content_records->get_record("c-gone").isEmpty());
    QVERIFY(!connection->m_content_records->get_record("c-kept").isEmpty());
    // The row c-plain has no status at all. Only an explicit -1 counts as deleted, and a missing
    // status must not be taken for one, or records without the tag would be lost at the next
    // start.
    QVERIFY(!connection->m_content_records->get_record("c-plain").isEmpty());
}

// The screens marked deleted go at a start however many there are, a slice at a time from the event
// loop; a screen stored meanwhile is kept.
void tst_connect_local::purges_every_deleted_screen_of_a_large_database()
{
    connect_fixture fixture;
    // Large enough that the purge has real work to do: each row carries 200 filler characters,
    // which makes 1,200,000 characters before any tags are counted.
    const int rows = 6000;
    QStringList gone;
    {
        auto connection = personal(fixture);
        for (int i = 0; i < rows; ++i) {
            // Deleted rows are spread through the table, at 3, 10, 17 and so on, so the purge has
            // to skip live rows between them. The last row, 5999, leaves remainder 0 when divided
            // by 7 and would be live by the first test alone; the second adds it so that the end
            // of the table is covered. Together that makes 858 deleted rows.
            const bool deleted = i % 7 == 3 || i == rows - 1;
            const QString zvid = QStringLiteral("s-%1").arg(i);
            connection->m_content_edit->amend_record("<zvid>" + zvid + "</zvid><status>" +
                                                     (deleted ? "-1" : "1") + "</status><screen_id>" +
                                                     QString(200, QLatin1Char('x')) + "</screen_id>");
            if (deleted)
                gone << zvid;
        }
        // Stored rows have to be on disk before the block closes the connection, because the
        // second connection finds its deleted screens by reading the files again.
        connection->m_content_edit->flush();
    }
    auto connection = personal(fixture);
    zv_table& screens = *connection->m_content_edit;
    // Stored before the event loop has run for the new connection, so the purge still has its work
    // ahead of it. A purge that rewrote the table from an earlier picture of it would lose this
    // row.
    screens.amend_record("<zvid>s-new</zvid><status>1</status>");
    // The macro keeps running the event loop while it waits, and the purge needs that to advance.
    // The value -1 in m_purge_next means that no further slice is due; the limit of 60 seconds is
    // only a ceiling for slow machines.
    QTRY_COMPARE_WITH_TIMEOUT(connection->m_purge_next, qint64(-1), 60000);
    for (const QString& zvid : qAsConst(gone))
        QVERIFY2(screens.get_record(zvid).isEmpty(), qPrintable(zvid));
    // Live rows next to deleted ones: s-4 follows the deleted s-3, and s-5998 comes just before
    // the deleted last row. A purge that was off by one position would take one of them.
    for (const char* zvid : {"s-0", "s-4", "s-5998"})
        QVERIFY2(!screens.get_record(zvid).isEmpty(), zvid);
    QVERIFY(!screens.get_record("s-new").isEmpty());
}

// Only the exact text selects the personal database. A different letter case or a leading blank
// must give a station connection, so the id is neither folded nor trimmed before the comparison.
void tst_connect_local::chooses_mode_by_exact_id_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("local");
    QTest::newRow("exact") << "local_id" << true;
    QTest::newRow("letter case") << "Local_id" << false;
    QTest::newRow("blank") << " local_id" << false;
}

void tst_connect_local::chooses_mode_by_exact_id()
{
    QFETCH(QString, id);
    QFETCH(bool, local);
    connect_fixture fixture;
    // The record has an address in every row, so a station connection has somewhere to point to
    // and the local row shows that the id decides, whatever address stands beside it. Construction
    // alone does not connect: the station rows are expected to be disconnected, with a socket
    // ready.
    zv_connect connection(nullptr, "<connection_id>" + id + "</connection_id><address>10.0.0.9</address>", 2,
                          fixture.m_data_folder, connect_fixture::texts());
    QCOMPARE(connection.m_database_cache.local_database, local);
    QCOMPARE(connection.m_state, local ? cs_connected : cs_disconnected);
    QCOMPARE(connection.m_user_type, local ? 4 : 0);
    QCOMPARE(bool(connection.m_socket), !local);
}

// Sends one request with five numbered blocks, of which two are good, two must be skipped and one
// must not be reached, and then checks both the change signal and the stored record. A second
// request does the same for a content record.
void tst_connect_local::applies_screen_and_content_changes()
{
    connect_fixture fixture;
    auto connection = personal(fixture);
    const QString screen =
        connection->m_content_edit->amend_record("<zvid>screen-1</zvid><screen_id>A</screen_id>"
                                                 "<position><left>1</left></position>");
    QCOMPARE(screen, QString("screen-1"));
    // The first argument of the signal is a list of table names and the second a list of entries,
    // matched by position. The counts are read directly after send() with no turn of the event
    // loop, so in personal mode the answer has to be given within the call.
    QSignalSpy changes(connection.get(), &zv_connect::data_change_signal);

    // More tags than one block may change. The first 500 are applied, k0 to k499, and the rest are
    // dropped; k499 and k599 carry values so that the last accepted tag and one well past the
    // limit can be told apart.
    QStringList many;
    for (int i = 0; i < 600; ++i)
        many << "k" + QString::number(i);
    // The new screen_id contains the word change_data, which is also the name of the tag around
    // the values. The feed renames that tag to data_changed, and a plain text replacement across
    // the block would damage the value too.
    const QString block0 =
        change_block("screen-1", {"screen_id", "position.left"},
                     "<screen_id>B change_data</screen_id><position><left>7</left></position>");
    // Blocks 0 and 3 change screen-1. Blocks 1 and 2 name records that are not in the table, and
    // they are passed over without ending the request. There is no c_edit4, so reading stops at
    // the gap and c_edit5 is not applied: the screen_id must not become Z.
    connection->send("<cmd>editor_c_edit_change</cmd><c_edit0>" + block0 + "</c_edit0><c_edit1>" +
                         change_block("ab", {"x"}, "<x>123456</x>") + "</c_edit1><c_edit2>" +
                         change_block("screen-unknown", {"x"}, "<x>123456</x>") + "</c_edit2><c_edit3>" +
                         change_block("screen-1", many, "<k0>zero</k0><k499>last</k499><k599>never</k599>") +
                         "</c_edit3><c_edit5>" +
                         change_block("screen-1", {"screen_id"}, "<screen_id>Z</screen_id>") + "</c_edit5>",
                     20000);
    // One batch for the request, as a station answers one save; values keep the words of the tags.
    QCOMPARE(changes.count(), 1);
    // Two entries for the two applied blocks, both in content_edit. The skipped blocks leave no
    // entry behind, so a listener does not hear of a change that was not stored.
    QCOMPARE(changes.first().at(0).toStringList(), QStringList({"content_edit", "content_edit"}));
    const QString expected =
        "<zvid>screen-1</zvid><tags_changed><tag>screen_id</tag><tag>position.left</tag>"
        "</tags_changed><data_changed><screen_id>B change_data</screen_id><position><left>7"
        "</left></position></data_changed>";
    QCOMPARE(changes.first().at(1).toStringList().value(0), expected);

    const zv_string stored(connection->m_content_edit->get_record("screen-1"));
    QCOMPARE(stored.get_string("screen_id"), QString("B change_data"));
    QCOMPARE(stored.get_string("position.left"), QString("7"));
    QCOMPARE(stored.get_string("k0"), QString("zero"));
    QCOMPARE(stored.get_string("k499"), QString("last"));
    // Looks for the tag itself as well as for the value, because k500 was listed without data and
    // could otherwise have been added as an empty tag.
    QVERIFY(!stored.m_text.contains("<k500>"));
    QVERIFY(!stored.m_text.contains("never"));
    // A change to an unknown zvid must not create a record; creation has its own commands.
    QVERIFY(connection->m_content_edit->get_record("screen-unknown").isEmpty());

    changes.clear();
    connection->send(
        "<cmd>editor_content_change</cmd><content0>" +
            change_block("c-5b0f6a42-1f1e-4c8e-9a57-2d6b1c1e0a01", {"name"}, "<name>Renamed</name>") +
            "</content0>",
        20000);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().at(0).toStringList(), QStringList({"content_records"}));
    QCOMPARE(zv_string(connection->m_content_records->get_record("c-5b0f6a42-1f1e-4c8e-9a57-2d6b1c1e0a01"))
                 .get_string("name"),
             QString("Renamed"));
}

// Covers the two creating commands. A new screen gives one change entry, while new content gives
// the content, its first screen and a reply page that tells the sender the zvid it was given.
void tst_connect_local::creates_screens_and_content()
{
    connect_fixture fixture;
    auto connection = personal(fixture);
    QSignalSpy changes(connection.get(), &zv_connect::data_change_signal);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);

    connection->send(
        "<cmd>editor_c_edit_create_screen</cmd><new_screen_data><zvid>screen-own</zvid><screen_id>N"
        "</screen_id></new_screen_data>",
        20000);
    // Without any data for the screen nothing is created and nothing is emitted, which is why the
    // count after both requests is still 1.
    connection->send("<cmd>editor_c_edit_create_screen</cmd><new_screen_data></new_screen_data>", 20000);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(
        changes.first().at(1).toStringList().first(),
        QString("<zvid>screen-own</zvid><tags_changed><tag>create</tag></tags_changed><data_changed><zvid>"
                "screen-own</zvid><screen_id>N</screen_id></data_changed>"));
    QVERIFY(!connection->m_content_edit->get_record("screen-own").isEmpty());

    changes.clear();
    connection->send(
        "<cmd>editor_new_content</cmd><new_content><name>New one</name><first_zv_screen><screen_id>S1"
        "</screen_id></first_zv_screen></new_content>",
        20000);
    // The order matters to listeners: the content record is announced first and the screen that
    // refers to it second. They come as two separate signals and not as one batch.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(0).at(0).toStringList(), QStringList({"content_records"}));
    QCOMPARE(changes.at(1).at(0).toStringList(), QStringList({"content_edit"}));
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.first().at(0).toString(), QString("new_content_feedback"));
    const zv_string feedback(pages.first().at(1).toString());
    // The zvid is chosen by the connection, so the test can learn it only from the reply. The
    // prefixes c- and screen- show which kind of record an id belongs to.
    const QString content_zvid = feedback.get_string("zvid");
    QVERIFY(content_zvid.startsWith("c-"));
    const zv_string content(connection->m_content_records->get_record(content_zvid));
    const QString screen_zvid = content.get_string("screen_list");
    QVERIFY(screen_zvid.startsWith("screen-"));
    // The first screen travels inside the new content but is stored as a record of its own. It
    // must be taken out of the content, which keeps just the screen's zvid in screen_list.
    QVERIFY(!content.m_text.contains("first_zv_screen"));
    QCOMPARE(zv_string(connection->m_content_edit->get_record(screen_zvid)).get_string("content_id"),
             content_zvid);
    QCOMPARE(content.get_string("status"), QString("0"));

    // As a station does: a taken name gets a number, and a taken or malformed content id is drawn again;
    // new content is inactive whatever its default record says.
    const QString again = "<cmd>editor_new_content</cmd><new_content><name>new ONE</name><status>1</status>"
                          "<cuid>%1</cuid></new_content>";
    // Three requests with the same name in another letter case. New one already exists, so names
    // are compared without regard to case and the results are numbered 2, 3 and 4 while keeping
    // the typed spelling. The first cuid, abc123, is free and kept; the second is taken and the
    // third has characters that are not allowed, so both are drawn again.
    connection->send(again.arg("abc123"), 20000);
    connection->send(again.arg("abc123"), 20000);
    connection->send(again.arg("Not<ok>"), 20000);
    QCOMPARE(pages.count(), 4);
    QStringList names;
    QSet<QString> cuids;
    // Reply 0 belongs to the first new content above; replies 1 to 3 belong to these requests.
    // Each record is read back from the table through the zvid in its reply, so the checks are
    // made on what was stored and not on what was sent.
    for (int reply = 1; reply < 4; ++reply) {
        const zv_string stored(connection->m_content_records->get_record(
            zv_string(pages.at(reply).at(1).toString()).get_string("zvid")));
        names << stored.get_string("name");
        cuids << stored.get_string("cuid");
        QCOMPARE(stored.get_string("status"), QString("0"));
        QVERIFY(QRegularExpression("^[a-z0-9]{1,6}$").match(stored.get_string("cuid")).hasMatch());
    }
    QCOMPARE(names, QStringList({"new ONE 2", "new ONE 3", "new ONE 4"}));
    // A set drops duplicates, so a size of 3 proves that the three ids differ.
    QCOMPARE(cuids.size(), 3);
    QVERIFY(cuids.contains("abc123"));
}

// Crosses two disk errors with four requests, which gives eight rows. The table column names the
// table the refusal is reported for, and the reason column names the text the user must see: one
// for a full disk and another for a folder that cannot be written.
void tst_connect_local::refuses_what_the_disk_did_not_take_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("reason");
    const QString content =
        "<cmd>editor_content_change</cmd><content0>" +
        change_block("c-5b0f6a42-1f1e-4c8e-9a57-2d6b1c1e0a01", {"name"}, "<name>Renamed</name>") +
        "</content0>";
    const QString screen = "<cmd>editor_c_edit_change</cmd><c_edit0>" +
                           change_block("screen-1", {"screen_id"}, "<screen_id>B</screen_id>") + "</c_edit0>";
    const QString new_screen =
        "<cmd>editor_c_edit_create_screen</cmd><new_screen_data><zvid>screen-new</zvid>"
        "<screen_id>N</screen_id></new_screen_data>";
    const QString new_content =
        "<cmd>editor_new_content</cmd><new_content><name>Never</name><first_zv_screen>"
        "<screen_id>S1</screen_id></first_zv_screen></new_content>";
    for (const int error : {ENOSPC, EROFS}) {
        const QString disk = error == ENOSPC ? "full disk: " : "read-only folder: ";
        const QString reason = error == ENOSPC ? "local_store_full_warning" : "local_store_read_only_warning";
        QTest::newRow(qPrintable(disk + "content change")) << error << content << "content_records" << reason;
        QTest::newRow(qPrintable(disk + "screen change")) << error << screen << "content_edit" << reason;
        QTest::newRow(qPrintable(disk + "new screen")) << error << new_screen << "content_edit" << reason;
        // New content writes to two tables, but the refusal is expected for content_records alone.
        // The content comes first, and once it has failed its screen must not be announced.
        QTest::newRow(qPrintable(disk + "new content"))
            << error << new_content << "content_records" << reason;
    }
}

// A change that the disk refused is answered as a refusal with the reason, naming the folder, never as a
// stored change: the sender keeps it queued. Reopened, the table holds what it held before.
void tst_connect_local::refuses_what_the_disk_did_not_take()
{
    QFETCH(int, error);
    QFETCH(QString, request);
    QFETCH(QString, table);
    QFETCH(QString, reason);
    connect_fixture fixture;
    const QString content_zvid = "c-5b0f6a42-1f1e-4c8e-9a57-2d6b1c1e0a01";
    QString content_before;
    {
        auto connection = personal(fixture);
        QCOMPARE(connection->m_content_edit->amend_record("<zvid>screen-1</zvid><screen_id>A</screen_id>"),
                 QString("screen-1"));
        // The starting state must be on disk before writes begin to fail. Otherwise the reopened
        // table could lack screen-1 for a reason that has nothing to do with the request.
        QVERIFY(connection->m_content_edit->flush());
        content_before = connection->m_content_records->get_record(content_zvid);
        QSignalSpy changes(connection.get(), &zv_connect::data_change_signal);
        QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
        QSignalSpy warnings(connection.get(), &zv_connect::warning_message);
        {
            // Writes below the personal folder fail with the given error only while this object
            // lives. The inner block ends before the connection is closed and reopened, so those
            // steps work with a normal disk again.
            const zv_failing_writes::scope disk(personal_folder(), 0, error);
            connection->send(request, 20000);
            // Proves that the request did reach the disk and was turned down there. Without it the
            // test could pass for a request that was dropped before any write.
            QVERIFY(zv_failing_writes::refused() > 0);
        }
        // The message shows the folder in the platform's own notation and without the trailing
        // slash, so the expected text is brought into the same form before it is searched for.
        const QString folder = QDir::toNativeSeparators(QDir(personal_folder()).absolutePath());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toStringList(), QStringList{table});
        const QStringList entries = changes.first().at(1).toStringList();
        QString said;
        // The two tables report a refusal differently. For a screen there is one entry with no
        // zvid and an explanation inside it; for a content record the entry list is empty and the
        // reason arrives through warning_message. A listener must therefore not take the signal
        // alone as proof that something was stored.
        if (table == "content_edit") {
            // The editor's refused save names the reason beside the screen.
            QCOMPARE(entries.size(), 1);
            QVERIFY2(zv_string(entries.first()).get_string("zvid").isEmpty(), qPrintable(entries.first()));
            // The explanation travels inside tagged text, so it is turned back to its typed form
            // before the folder and the reason are looked for in it.
            said = zv_string::typed_text(zv_string(entries.first()).get_string("explanation"));
        } else {
            QCOMPARE(entries, QStringList());
            QCOMPARE(warnings.count(), 1);
            said = warnings.first().at(0).toString();
        }
        QVERIFY2(said.contains(connect_fixture::text(reason)), qPrintable(said));
        QVERIFY2(said.contains(folder), qPrintable(said));
        // No reply page may follow a refusal. For new content that page would hand out the zvid of
        // a record that does not exist.
        QVERIFY(pages.isEmpty());
    }
    auto reopened = personal(fixture);
    QCOMPARE(reopened->m_content_records->get_record(content_zvid), content_before);
    QCOMPARE(zv_string(reopened->m_content_edit->get_record("screen-1")).get_string("screen_id"),
             QString("A"));
    QVERIFY(reopened->m_content_edit->get_record("screen-new").isEmpty());
    // A refused new content would have had a drawn zvid that the test cannot know, so every row is
    // searched for its name instead of looking up one record.
    for (qint64 row = 0; row < reopened->m_content_records->m_row_count; ++row)
        QVERIFY(!reopened->m_content_records->get_record_at(row).contains("<name>Never</name>"));
}

// Three requests that must have no effect: a command that personal mode does not handle, a known
// command without a single change block, and an empty text. None of them may produce a change or a
// page, not even an empty one.
void tst_connect_local::ignores_other_commands()
{
    connect_fixture fixture;
    auto connection = personal(fixture);
    QSignalSpy changes(connection.get(), &zv_connect::data_change_signal);
    QSignalSpy pages(connection.get(), &zv_connect::data_available_signal);
    connection->send("<cmd>send_change_history</cmd><zvid>c-1</zvid>", 40000);
    connection->send("<cmd>editor_c_edit_change</cmd>", 20000);
    connection->send("", 20000);
    QVERIFY(changes.isEmpty());
    QVERIFY(pages.isEmpty());
}

void tst_connect_local::names_station_folders_from_database_list()
{
    connect_fixture fixture;
    const QString data = fixture.m_data_folder;
    zv_encrypt cipher;
    cipher.initialize();

    // The plain list is used when the enciphered one is missing, and is not written back.
    zv_string("<10_1_2_3>db-known</10_1_2_3>").save_file(data + "db_list.txt");
    {
        zv_connect known(nullptr, "<address>10.1.2.3</address>", 1, data, connect_fixture::texts());
        QCOMPARE(known.m_database_cache.db_folder, data + "db-known/");
        QVERIFY(!QFile::exists(data + "db_list.zvc"));
    }
    {
        // This address is not in the list, so a new folder name beginning with db- is made and the
        // enciphered list is written. The plain list is left alone at this stage, which the last
        // check of the block confirms.
        zv_connect fresh(nullptr, "<address>station.example</address>", 1, data, connect_fixture::texts());
        QVERIFY(fresh.m_database_cache.db_folder.startsWith(data + "db-"));
        QVERIFY(QFile::exists(data + "db_list.zvc"));
        zv_string plain;
        plain.load_file(data + "db_list.txt");
        QVERIFY(!plain.m_text.contains("station_example"));
    }
    // Both present: the plain twin is rewritten with the enciphered list.
    zv_connect again(nullptr, "<address>station.example</address>", 1, data, connect_fixture::texts());
    zv_string plain;
    plain.load_file(data + "db_list.txt");
    QVERIFY(plain.m_text.contains("<station_example>db-"));

    // Addresses that would make the same tag keep apart; a tampered folder name is not followed.
    zv_connect odd(nullptr, "<address>station_example</address>", 1, data, connect_fixture::texts());
    // With dots turned into underscores, station.example and station_example would share one
    // entry, and two stations would then write into one folder. The second address must end up
    // with a folder of its own.
    QVERIFY(odd.m_database_cache.db_folder != again.m_database_cache.db_folder);
    zv_string("<evil_example>../../outside</evil_example>").save_file(data + "db_list.txt");
    // The enciphered list has to go, because the plain one is read only in its absence; otherwise
    // the altered entry would not be looked at and the test would prove nothing.
    QFile::remove(data + "db_list.zvc");
    zv_connect evil(nullptr, "<address>evil.example</address>", 1, data, connect_fixture::texts());
    QVERIFY(!evil.m_database_cache.db_folder.contains(".."));
    QVERIFY(evil.m_database_cache.db_folder.startsWith(data + "db-"));
}

// Encryption is on unless the setting is a readable number other than 1. A missing or unreadable
// value falls back to on, so a damaged text cannot switch it off, while 0 and 2 both do.
void tst_connect_local::reads_encryption_setting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("missing") << QString() << true;
    QTest::newRow("one") << "1" << true;
    QTest::newRow("not a number") << "yes" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("two") << "2" << false;
}

void tst_connect_local::reads_encryption_setting()
{
    QFETCH(QString, value);
    QFETCH(bool, encrypted);
    connect_fixture fixture;
    // The fixture's texts already hold this setting as 1. It is taken out first so that the
    // missing row really has none and the other rows do not carry the tag twice.
    QString texts = connect_fixture::texts().remove("<zv_use_editor_encryption>1</zv_use_editor_encryption>");
    // A null string stands for the missing row. Testing isNull() and not isEmpty() leaves room for
    // a row with an empty but present value.
    if (!value.isNull())
        texts += "<zv_use_editor_encryption>" + value + "</zv_use_editor_encryption>";
    zv_connect connection(nullptr, "<address>10.0.0.1</address>", 1, fixture.m_data_folder, texts);
    QCOMPARE(connection.m_encrypted, encrypted);
}

// Both numbers start at 1 and run over the characters of the listed keys. The key total multiplies
// the codes: abc gives 97 x 98 x 99 = 941094. The element total adds them: 1 + 97 + 98 + 99 = 295.
// Empty or missing keys leave both at 1. A station compares such numbers with its own, so a change
// in the arithmetic has to fail here.
void tst_connect_local::computes_check_numbers_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("key_total");
    QTest::addColumn<QString>("element_total");
    QTest::newRow("abc") << "<a>abc</a>" << QStringList{"a"} << "941094"
                         << "295";
    QTest::newRow("all empty") << "<b>x</b>" << QStringList{"a", "c"} << "1"
                               << "1";
    // The two bytes are one letter outside ASCII. It counts for nothing in either number, so both
    // stay at 1 as if the value were empty.
    QTest::newRow("outside ascii") << QString::fromUtf8("<a>\xc3\xa9</a>") << QStringList{"a"} << "1"
                                   << "1";
    QTest::newRow("e") << "<a>e</a>" << QStringList{"a"} << "101"
                       << "102";
    // A plain product would be 122 to the fifth power, 27027081632. The expected value is smaller,
    // so this row pins how a large product is brought down, while the sum 1 + 5 x 122 = 611 is
    // untouched.
    QTest::newRow("five z") << "<a>zzzzz</a>" << QStringList{"a"} << "927081893"
                            << "611";
    // The same key is read in two ways. The key total follows the dotted path to l inside p and
    // finds ab, 97 x 98 = 9506; the element total takes p.l as one literal tag and finds c, 1 + 99
    // = 100.
    QTest::newRow("dotted") << "<p><l>ab</l></p><p.l>c</p.l>" << QStringList{"p.l"} << "9506"
                            << "100";
}

void tst_connect_local::computes_check_numbers()
{
    QFETCH(QString, record);
    QFETCH(QStringList, keys);
    QFETCH(QString, key_total);
    QFETCH(QString, element_total);
    connect_fixture fixture;
    zv_connect connection(nullptr, "<address>10.0.0.1</address>", 1, fixture.m_data_folder,
                          connect_fixture::texts());
    QCOMPARE(connection.get_calculated_size(record, keys), key_total);
    QCOMPARE(connection.get_screen_data_size(record, keys), element_total);
}

// Each row gives a user name, the locally changed records with their zvids, and the whole request
// expected. The text is compared exactly, so the order of the tags is fixed as well.
void tst_connect_local::builds_log_on_request_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QStringList>("zvids");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("expected");
    // The password goes folded as the users page stores it.
    const QString tail = "</username><password>pw</password><host>10.0.0.1</host>";
    QTest::newRow("plain") << "ann " << QStringList() << QStringList()
                           << "<cmd>database_log_on</cmd><username>ann " + tail;
    // The ending (w) after the name is a switch and not part of the name. It is removed together
    // with the blank before it, and the command changes to server_log_on. The trailing blank in
    // the row above, by contrast, is sent as typed.
    QTest::newRow("support mode") << "ann (w)" << QStringList() << QStringList()
                                  << "<cmd>server_log_on</cmd><username>ann" + tail;
    // The lists match in length, so the obs_to_check tag is written, but a zvid beginning with db
    // is neither a group nor an account and adds no entry to it.
    QTest::newRow("unknown kind") << "ann" << QStringList{"db-1"} << QStringList{"<x>1</x>"}
                                  << "<cmd>database_log_on</cmd><username>ann" + tail +
                                         "<obs_to_check></obs_to_check>";
    // Three ids against two records cannot be paired reliably, so the whole check list is left out
    // instead of being sent in part.
    QTest::newRow("unequal lists") << "ann" << QStringList{"u-1", "u-2", "u-3"} << QStringList{"a", "b"}
                                   << "<cmd>database_log_on</cmd><username>ann" + tail;
    // The prefix before the dash picks the kind: ug gives g and ac gives a, while nodash has no
    // prefix and is skipped. Size is the length of the record, 6 + 1 + 7 = 14 for the first. Its
    // total is the key total of the letter e, 101; the second has no tags at all, so its total
    // stays at 1.
    QTest::newRow("group and account")
        << "ann" << QStringList{"ug-1", "ac-2", "nodash"}
        << QStringList{"<name>e</name>", QString(120, 'x'), "y"}
        << "<cmd>database_log_on</cmd><username>ann" + tail +
               "<obs_to_check><ob><t>g</t><zvid>ug-1</zvid><size>14</size><total>101</total></ob><ob><t>a</"
               "t><zvid>"
               "ac-2</zvid><size>120</size><total>1</total></ob></obs_to_check>";
}

void tst_connect_local::builds_log_on_request()
{
    QFETCH(QString, username);
    QFETCH(QStringList, zvids);
    QFETCH(QStringList, records);
    QFETCH(QString, expected);
    connect_fixture fixture;
    zv_connect connection(
        nullptr, "<address>10.0.0.1</address><username>" + username + "</username><password> pw </password>",
        1, fixture.m_data_folder, connect_fixture::texts());
    // The lists are filled by hand after construction, so the request is built from known records
    // and not from what the cache happened to load.
    connection.m_database_cache.changed_object_zvid_list = zvids;
    connection.m_database_cache.changed_object_list = records;
    QCOMPARE(connection.build_log_on_request(), expected);
}

// A proxy is used only if the type is not 0 and the address is more than blanks. Types 1, 2 and 3
// map to HTTP, caching HTTP and SOCKS 5, and any other number to the default proxy. The port is
// 8080 unless one is given. Port 0 in a row means that host and port are not checked.
void tst_connect_local::sets_up_proxy_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("port");
    QTest::newRow("no address") << "<proxy_type>1</proxy_type><proxy_address>  </proxy_address>"
                                << int(QNetworkProxy::NoProxy) << 0;
    QTest::newRow("type zero") << "<proxy_type>0</proxy_type><proxy_address>p.example</proxy_address>"
                               << int(QNetworkProxy::NoProxy) << 0;
    QTest::newRow("http")
        << "<proxy_type>1</proxy_type><proxy_address>p.example</proxy_address><proxy_port>3128"
           "</proxy_port>"
        << int(QNetworkProxy::HttpProxy) << 3128;
    QTest::newRow("caching") << "<proxy_type>2</proxy_type><proxy_address>p.example</proxy_address>"
                             << int(QNetworkProxy::HttpCachingProxy) << 8080;
    // The blanks around the address must be gone in the socket's proxy, which the comparison with
    // p.example shows.
    QTest::newRow("socks") << "<proxy_type>3</proxy_type><proxy_address> p.example </proxy_address>"
                           << int(QNetworkProxy::Socks5Proxy) << 8080;
    QTest::newRow("other") << "<proxy_type>7</proxy_type><proxy_address>p.example</proxy_address>"
                           << int(QNetworkProxy::DefaultProxy) << 8080;
}

void tst_connect_local::sets_up_proxy()
{
    QFETCH(QString, keys);
    QFETCH(int, type);
    QFETCH(int, port);
    connect_fixture fixture;
    zv_connect connection(nullptr, "<address>127.0.0.1</address><port>9</port>" + keys, 1,
                          fixture.m_data_folder, connect_fixture::texts());
    // The state is set by hand because make_connection() is called directly here, without the step
    // that normally starts a connection. Only the proxy stored in the socket is examined, so the
    // result does not depend on anything answering at the loopback address.
    connection.m_state = cs_connecting;
    connection.make_connection();
    QCOMPARE(int(connection.m_socket->proxy().type()), type);
    if (port) {
        QCOMPARE(connection.m_socket->proxy().hostName(), QString("p.example"));
        QCOMPARE(int(connection.m_socket->proxy().port()), port);
    }
    connection.m_state = cs_quit;
}

// Guards the link between the keys used by the connection and the texts that are shipped. The
// other tests take their texts from the fixture, so a key missing from the real specification
// would go unnoticed there.
void tst_connect_local::finds_every_text_it_shows()
{
    // The joined application specification of the installation, as the main window reads it.
    zv_string specification;
    // Reads the joined file from the build folder, so the build has to have produced it before
    // this test runs; a missing file fails here and not later as a missing text.
    QVERIFY(specification.load_file(QStringLiteral(ZV_BINARY_DIR) + "/Resources/specification.txt"));
    const zv_string texts(specification.get_string("connection_strings"));
    const QStringList keys = {"about_to_quit_label",
                              "account_inactive_warning",
                              "address_found_service_not_found",
                              "address_not_found_warning",
                              "checking_connection_label",
                              "connect_label",
                              "connected_label",
                              "connecting_label",
                              "connection_lost_warning",
                              "connection_problem_warning",
                              "deleted_label",
                              "deleting_label",
                              "disconnect_label",
                              "disconnected_label",
                              "disconnecting_label",
                              "download_failed_advice",
                              "download_failed_label",
                              "download_failed_warning",
                              "download_packs_remaining",
                              "downloading_advice",
                              "downloading_label",
                              "editor_too_old_warning",
                              "error_label",
                              "failed_to_connect_warning",
                              "failed_to_disconnect_for_delete_warning",
                              "failed_to_disconnect_for_quit_warning",
                              "failed_to_disconnect_warning",
                              "host_not_found",
                              "local_store_failed_warning",
                              "local_store_full_warning",
                              "local_store_read_only_warning",
                              "log_on_too_low_warning",
                              "log_on_too_many_users_warning",
                              "logged_on_elsewhere",
                              "lost_contact_warning",
                              "machine_asleep_warning",
                              "preparing_advice",
                              "preparing_label",
                              "single_connection_only_warning",
                              "status_changed_warning",
                              "sync_problem_warning",
                              "user_account_inactive",
                              "username_not_recognized_warning",
                              "warning_label",
                              "wrong_package_n_text",
                              "wrong_package_warning"};
    // A text of nothing but blanks counts as missing, since the user would see an empty message.
    // The failing key is printed, because the loop would otherwise not show which one it was.
    for (const QString& key : keys)
        QVERIFY2(!texts.get_string(key).trimmed().isEmpty(), qPrintable(key));
    // The fallback is 0 while the expected value is 1, so a missing setting fails the test just as
    // a wrong one does.
    QCOMPARE(texts.get_int("zv_use_editor_encryption", 0), 1LL);
}

// Runs the tests with a core application and no GUI, so they need no display. The event loop it
// provides is enough for the signals, timers and sockets used here.
QTEST_GUILESS_MAIN(tst_connect_local)
#include "test_connect_local.moc"
