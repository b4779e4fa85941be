// The content editor end to end against the stand-in station: two real views logged on as two users
// show the fixture content; a screen change saved in one reaches the other's screen, and a read-only
// user's change is refused by the station, nothing changes there, and the change waits in the queue.
#include "../common/zv_dialog_answers.h"
#include "../common/zv_kill_child.h"
#include "../common/zv_main_window.h"
#include "../common/zv_station_page_test.h"
#include "../common/zv_test_home.h"
#include "../common/zv_test_port.h"
#include "editor_fixture.h"
#include "editor_station_fixture.h"
#include "zv_action.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_graphics_text_item.h"
#include "zv_item.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_page_content.h"
#include "zv_password_store.h"
#include "zv_save_queue.h"
#include "zv_screen_transfer.h"
#include "zv_screen_tree.h"
#include "zv_table_widget.h"
#include "zv_tree_item.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>
#include <functional>

#include <memory>

namespace {

const int k_wait = 60000;

using client = editor_client;

} // namespace

class test_edit_station : public QObject, editor_station_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        zv_answer_every_question_yes();
        QVERIFY(
            m_station.put_record("users", "<zvid>" + zv_fixture_zvid("u", 130) +
                                              "</zvid><username>ed_reader</username><password>ed_reader-pass"
                                              "</password><first_name>Rea</first_name><account_id>" +
                                              zv_fixture_zvid("ac", 1) +
                                              "</account_id><status>1</status><user_type>5</user_type>"
                                              "<edit_rs><read_only>1</read_only></edit_rs>") >= 0);
        bool ok = false;
        m_station.command({"editor_fixtures"}, &ok);
        QVERIFY(ok);
    }
    void cleanupTestCase() { zv_modal::set_handler(nullptr); }
    void cleanup() { zv_answer_every_question_yes(); }

    void shows_a_saved_screen_change_in_a_second_client();
    void refuses_a_read_only_users_change();
    void puts_a_refused_save_back_into_the_queue();
    void downloads_a_published_version_into_the_tree();
    void keeps_unsent_screen_changes_through_a_kill_on_a_station();
    void a_quit_waits_for_sent_screen_changes_and_keeps_them();
    void refuses_a_template_change_below_the_template_right();
    void shows_new_screens_in_both_clients();
    void publishes_a_new_version_for_a_second_client();
    void numbers_new_versions_in_a_row();
    void says_before_publishing_whether_the_content_is_active();
    void carries_the_default_style_to_station_clients();
    void shows_another_clients_options_rules_and_order();
    void makes_a_published_version_current();
    void shows_screens_that_arrived_while_logged_off();
    void keeps_text_typed_in_place_through_a_kill();
    void keeps_steady_typing_through_a_kill_data();
    void keeps_steady_typing_through_a_kill();
    void a_save_carries_only_its_authors_changes();
    void sends_a_refused_save_again_screen_by_screen();
    void keeps_a_paste_through_a_kill();
    void offers_back_an_object_another_author_deleted();
    void sends_held_changes_when_save_is_asked();
    void stores_an_undone_screen_deletion();
    void orders_the_screens_of_a_resend_killed_before_they_came_back();
    void merges_two_restores_of_an_object_another_author_deleted();
    void keeps_a_note_typed_while_the_open_repairs_ids();
    void keeps_a_cell_typed_in_place_through_a_kill_data();
    void keeps_a_cell_typed_in_place_through_a_kill();

private:
    // A content of one screen with the objects given and one rule, whose note is "Note".
    void put_ruled_content(const QString& content, const QString& screen, const QString& objects)
    {
        QVERIFY(
            m_station.put_record(
                "content_records",
                "<zvid>" + content + "</zvid><name>Ruled content " + content +
                    "</name><c_type>1</c_type><status>0</status><account_id><a>" + zv_fixture_zvid("ac", 1) +
                    "</a></account_id><cuid>rp</cuid><screen_list>" + screen +
                    "</screen_list><options_and_buttons><visual_style>0</visual_style></options_and_buttons>"
                    "<pass_rules><rule_list>r-n</rule_list><r-n><rule_type>1</rule_type><cat>0</cat><comp>0"
                    "</comp><num>1</num><level>0</level><text>Note</text></r-n></pass_rules>") >= 0);
        QVERIFY(m_station.put_record("content_edit", "<zvid>" + screen + "</zvid><content_id>" + content +
                                                         "</content_id><status>1</status><screen_id>Ruled "
                                                         "screen</screen_id><object_list>" +
                                                         objects + "</object_list>") >= 0);
    }
    // The station's fixture content with its version 0 (the tree lists versions from 0 up to the first
    // missing one) and the further key and value pairs.
    bool with_first_version(const QStringList& values)
    {
        return m_station.change_record(
                   "content_records", zv_fixture_zvid("c", 1),
                   QStringList{"version0", "<version_number>0</version_number><version_name>First"
                                           "</version_name><version_file>v-fixture-0</version_file>"} +
                       values) >= 0;
    }
    void ready_to_publish(client& c, QTemporaryDir& style);
    bool publish_new_version(client& c, int number);

    // Two authors (super and dbmanager) logged on, each with the fixture's first screen chosen; false
    // unless both show it.
    bool on_one_screen(client& first, client& second, quint16 first_number, quint16 second_number)
    {
        first = log_on("super", first_number);
        second = log_on("dbmanager", second_number);
        for (const client* author : {&first, &second}) {
            if (!author->editor)
                return false;
            author->editor->m_tree->setCurrentItem(author->editor->m_tree->topLevelItem(0)->child(0));
            if (!fixture_screen(*author) || !fixture_screen(*author)->m_selected)
                return false;
        }
        return true;
    }

    // The client's tree row of a published version, or null.
    static zv_tree_item* version_row(const client& c, int number)
    {
        zv_tree_item* row = nullptr;
        for (int i = 0; i < c.editor->m_tree->topLevelItemCount(); ++i) {
            auto* item = static_cast<zv_tree_item*>(c.editor->m_tree->topLevelItem(i));
            if (item->m_kind != tree_next_version && item->m_number == number)
                row = item;
        }
        return row;
    }
};

void test_edit_station::shows_a_saved_screen_change_in_a_second_client()
{
    client first = log_on("super", 1);
    client second = log_on("dbmanager", 2);
    QVERIFY(first.editor && second.editor);
    QVERIFY(first.editor->m_station_connection);
    zv_screen* mine = fixture_screen(first);
    zv_screen* theirs = fixture_screen(second);
    QVERIFY(mine && theirs);
    first.editor->m_tree->setCurrentItem(first.editor->m_tree->topLevelItem(0)->child(0));
    first.editor->add_change_to_queue(mine->m_zvid, mine->m_screen_reference, "max_selections", "6",
                                      "max_selections", "");
    first.page->save_button_slot();
    QVERIFY(!first.editor->in_flight().isEmpty());
    // The station's echo confirms the sender's value; the other client's screen takes it as saved. The
    // request is read once the echo is back: the station hears its control channel and the client's
    // socket in either order.
    QTRY_VERIFY_WITH_TIMEOUT(first.editor->in_flight().isEmpty(), k_wait);
    QCOMPARE(m_station.last_request("editor_c_edit_change"),
             "<cmd>editor_c_edit_change</cmd><c_edit0><zvid>" + mine->m_zvid +
                 "</zvid><c_nme>Fixture content</c_nme><s_name>fx Screen 1</s_name><change_list><tag>"
                 "max_selections</tag></change_list><change_data><max_selections>6</max_selections>\n"
                 "</change_data></c_edit0>");
    QCOMPARE(mine->m_saved_data.get_string("max_selections"), QString("6"));
    QTRY_COMPARE_WITH_TIMEOUT(theirs->m_saved_data.get_string("max_selections"), QString("6"), k_wait);
    QCOMPARE(zv_string(m_station.record("content_edit", mine->m_zvid)).get_string("max_selections"),
             QString("6"));
}

void test_edit_station::refuses_a_read_only_users_change()
{
    client reader = log_on("ed_reader", 3);
    QVERIFY(reader.editor);
    QVERIFY(reader.editor->m_read_only);
    zv_screen* screen = fixture_screen(reader);
    QVERIFY(screen);
    // The editor itself queues nothing for a read-only user; a request made anyway is refused by the
    // station and changes nothing there.
    reader.editor->add_change_to_queue(screen->m_zvid, screen->m_screen_reference, "screen_id", "Taken", "",
                                       "");
    QVERIFY(reader.editor->m_changes.isEmpty());
    const QString before = m_station.record("content_edit", screen->m_zvid);
    const int sent = m_station.request_count("editor_c_edit_change");
    emit reader.editor->call_to_connection_signal(
        "<cmd>editor_c_edit_change</cmd><c_edit0><zvid>" + screen->m_zvid +
            "</zvid><c_nme>x</c_nme><s_name>x</s_name><change_list><tag>screen_id</tag></change_list>"
            "<change_data><screen_id>Taken</screen_id></change_data></c_edit0>",
        20000);
    // The station answers a request whole before it reads the next question of the test.
    QVERIFY(m_station.wait_for_request("editor_c_edit_change", sent + 1, k_wait));
    QCOMPARE(m_station.record("content_edit", screen->m_zvid), before);
}

void test_edit_station::puts_a_refused_save_back_into_the_queue()
{
    client writer = log_on("super", 4);
    QVERIFY(writer.editor);
    zv_screen* screen = fixture_screen(writer);
    QVERIFY(screen);
    writer.editor->m_tree->setCurrentItem(writer.editor->m_tree->topLevelItem(0)->child(0));
    writer.editor->add_change_to_queue(screen->m_zvid, screen->m_screen_reference, "min_score_limit", "-3.00",
                                       "", "");
    // The user's rights change at the station after the log-on: the station refuses the save, and the
    // change waits in the queue again instead of being lost.
    const QString super = zv_fixture_zvid("u", 5);
    QVERIFY(m_station.change_record("users", super, {"edit_rs.read_only", "1"}) >= 0);
    writer.page->save_button_slot();
    QVERIFY(!writer.editor->in_flight().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(writer.editor->in_flight().isEmpty(), k_wait);
    QCOMPARE(writer.editor->m_changes.size(), 1);
    QCOMPARE(writer.editor->m_changes.first().change_data.get_string("min_score_limit"), QString("-3.00"));
    QVERIFY(
        zv_string(m_station.record("content_edit", screen->m_zvid)).get_string("min_score_limit").isEmpty());
    QVERIFY(m_station.change_record("users", super, {"edit_rs.read_only", "0"}) >= 0);
}

// A published version whose file the client lacks is downloaded when its row is chosen: the station's
// reply becomes the version's file and the row shows the version's screens.
void test_edit_station::downloads_a_published_version_into_the_tree()
{
    const QString content = zv_fixture_zvid("ce", 1);
    bool ok = false;
    m_station.command({"put_version", "v-editor-0",
                       "<content_record><cuid>edx</cuid><screen_list>s-p1</screen_list></content_record>"
                       "<screen_list_data><zvid>s-p1</zvid><screen_id>Published screen</screen_id>"
                       "</screen_list_data>"},
                      &ok);
    QVERIFY(ok);
    client tutor = log_on("ed_tutor", 5);
    QVERIFY(tutor.editor);
    tutor.page->view_button_slot(content);
    zv_tree_item* row = nullptr;
    for (int i = 0; i < tutor.editor->m_tree->topLevelItemCount(); ++i) {
        auto* item = static_cast<zv_tree_item*>(tutor.editor->m_tree->topLevelItem(i));
        if (item->m_kind == tree_previous_version_remote && item->m_number == 0)
            row = item;
    }
    QVERIFY(row);
    tutor.editor->m_tree->setCurrentItem(row);
    QTRY_COMPARE_WITH_TIMEOUT(row->m_kind, int(tree_previous_version_local), k_wait);
    QCOMPARE(row->childCount(), 1);
    QCOMPARE(row->child(0)->text(0), QString("Published screen"));
    QCOMPARE(m_station.last_request("editor_content_download"),
             "<cmd>editor_content_download</cmd><version>0</version><client_db_path>" +
                 tutor.editor->m_database_folder + "</client_db_path><ctnt_file>v-editor-0</ctnt_file><cid>" +
                 content + "</cid>");
}

// Killed with one screen change saved (the station stores it and stays silent) and one typed: the
// typed one comes back from the database folder's file at the next log-on and is saved, and once the
// feed has confirmed what the file held, the file goes.
void test_edit_station::keeps_unsent_screen_changes_through_a_kill_on_a_station()
{
    const QString folder = m_home.path() + "/data31/";
    const QString content = zv_fixture_zvid("ce", 1);
    const QString saved = zv_fixture_zvid("se", 1);
    const QString typed = zv_fixture_zvid("se", 2);
    const auto screen_id = [this](const QString& zvid) {
        return zv_string(m_station.record("content_edit", zvid)).get_string("screen_id");
    };
    QVERIFY(m_station.misbehave("silent", 1, "editor_c_edit_change"));
    QVERIFY(m_station.drop_pushes(1));
    const auto stored = [&] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < k_wait && screen_id(saved) != "Saved before the kill")
            QTest::qWait(20);
        return screen_id(saved) == "Saved before the kill";
    };
    QVERIFY(zv_run_and_kill({folder, m_station.connection_record("super", "super-pass"), "screen:" + content,
                             "save:" + saved + "|screen_id|Saved before the kill", "screen:" + content,
                             typed + "|screen_id|Typed before the kill"},
                            stored, k_wait));
    QCOMPARE(screen_id(typed), QString("Editor screen 2"));

    client again = log_on("super", 31);
    QVERIFY(again.editor);
    const QString file = again.editor->m_unsent->file_path();
    QVERIFY(file.startsWith(folder));
    again.page->view_button_slot(content);
    again.page->check_for_save(false);
    QTRY_COMPARE_WITH_TIMEOUT(screen_id(typed), QString("Typed before the kill"), k_wait);
    QCOMPARE(screen_id(saved), QString("Saved before the kill"));
    QTRY_VERIFY_WITH_TIMEOUT(again.editor->in_flight().isEmpty() && again.editor->m_changes.isEmpty() &&
                                 !QFile::exists(file),
                             k_wait);
}

// A station that stays silent: the view's save (what a quit calls every half second) reports a save
// under way until the time-out gives the change back, then sends it again, so the quit goes on
// waiting until the main window asks once. Quitting then keeps the change in the database folder's
// file for the next log-on of the user.
void test_edit_station::a_quit_waits_for_sent_screen_changes_and_keeps_them()
{
    client writer = log_on("super", 32);
    zv_screen* screen = fixture_screen(writer);
    QVERIFY(screen);
    writer.editor->m_tree->setCurrentItem(writer.editor->m_tree->topLevelItem(0)->child(0));
    writer.editor->m_save_timer.setInterval(300);
    QVERIFY(m_station.misbehave("silent", 2, "editor_c_edit_change"));
    QVERIFY(m_station.drop_pushes(2));
    writer.editor->add_change_to_queue(screen->m_zvid, screen->m_screen_reference, "min_score_limit", "-7.00",
                                       "", "");
    m_station.clear_received();
    QVERIFY(writer.view->check_all_for_save(true));
    QVERIFY(writer.view->check_all_for_save(true));
    QVERIFY(m_station.wait_for_request("editor_c_edit_change"));
    QTRY_VERIFY_WITH_TIMEOUT(writer.editor->in_flight().isEmpty(), 20000);
    QCOMPARE(writer.editor->m_changes.size(), 1);
    QVERIFY(writer.view->check_all_for_save(true));
    QVERIFY(m_station.wait_for_request("editor_c_edit_change", 2));
    QVERIFY(!writer.editor->in_flight().isEmpty());

    const QString folder = writer.editor->m_database_folder;
    const QString zvid = screen->m_zvid;
    writer.view.reset();
    writer.connection.reset();
    zv_save_queue file("editor", "editor_c_edit_change", "c_edit");
    const QList<s_change> kept = file.open(folder, zv_fixture_zvid("u", 5));
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().zvid, zvid);
    QCOMPARE(kept.first().change_data.get_string("min_score_limit"), QString("-7.00"));
}

// Two users: a learning manager's change of a screen template (templates are for database managers
// and up here) is refused by the station; nothing changes there or in the other client, and the
// change waits in the sender's queue again.
void test_edit_station::refuses_a_template_change_below_the_template_right()
{
    const QString template_zvid = zv_fixture_zvid("st", 1);
    client manager = log_on("ed_manager", 33);
    client super = log_on("super", 34);
    QVERIFY(manager.editor && super.editor);
    manager.page->view_button_slot(zv_fixture_zvid("ce", 1));
    manager.editor->m_tree->setCurrentItem(manager.editor->m_tree->topLevelItem(0)->child(0));
    QVERIFY(!manager.editor->m_read_only);
    const QString before = m_station.record("content_edit", template_zvid);
    QSignalSpy messages(manager.editor, &zv_edit::msg_display);
    manager.editor->add_change_to_queue(template_zvid, "template", "screen_id", "Taken", "", "");
    QVERIFY(manager.editor->check_for_save(false));
    QTRY_VERIFY_WITH_TIMEOUT(manager.editor->in_flight().isEmpty(), k_wait);
    QCOMPARE(manager.editor->m_changes.size(), 1);
    QCOMPARE(manager.editor->m_changes.first().zvid, template_zvid);
    // Refused alone: held apart, named with the station's reason.
    QTRY_COMPARE_WITH_TIMEOUT(manager.editor->refused_screens().value(template_zvid),
                              QString("Screen templates are changed only by users of a higher type."),
                              k_wait);
    // The question comes once the feed batch that refused it is done.
    QTRY_VERIFY_WITH_TIMEOUT(
        !messages.isEmpty() && messages.last().at(0).toString().contains("Template screen"), k_wait);
    QCOMPARE(m_station.record("content_edit", template_zvid), before);
    QCOMPARE(zv_string(super.connection->m_content_edit->get_record(template_zvid)).get_string("screen_id"),
             QString("Template screen"));
}

void test_edit_station::shows_new_screens_in_both_clients()
{
    client first = log_on("super", 6);
    client second = log_on("dbmanager", 7);
    QVERIFY(first.editor && second.editor);
    QTreeWidgetItem* mine = first.editor->m_tree->topLevelItem(0);
    QTreeWidgetItem* theirs = second.editor->m_tree->topLevelItem(0);
    const int before = mine->childCount();
    QCOMPARE(theirs->childCount(), before);
    first.editor->m_tree->setCurrentItem(mine->child(0));
    second.editor->m_tree->setCurrentItem(theirs->child(0));
    zv_dialog_answers answers;

    // A blank screen: the sender's current row once the station has it; the other client's user stays.
    first.editor->create_screen(QString(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(mine->childCount(), before + 1, k_wait);
    const QString created = static_cast<zv_tree_item*>(mine->child(before))->m_id;
    QCOMPARE(first.editor->m_tree->currentItem(), mine->child(before));
    QTRY_COMPARE_WITH_TIMEOUT(theirs->childCount(), before + 1, k_wait);
    QCOMPARE(second.editor->m_tree->currentItem(), theirs->child(0));
    QTRY_VERIFY_WITH_TIMEOUT(zv_string(m_station.record("content_records", zv_fixture_zvid("c", 1)))
                                 .get_string("screen_list")
                                 .contains(created),
                             k_wait);
    // A duplicate, and the screens of an exported file.
    first.editor->m_tree->clearSelection();
    mine->child(0)->setSelected(true);
    first.editor->duplicate_screen(QString(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(theirs->childCount(), before + 2, k_wait);
    const QString exported = m_home.path() + "/station_export.zvsc";
    answers.paths = QStringList{exported, exported};
    first.editor->export_screens();
    first.editor->import_screens();
    QTRY_COMPARE_WITH_TIMEOUT(theirs->childCount(), 2 * (before + 2), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(!first.editor->m_import_running, k_wait);
    // Version-3 screens.
    const QString v3 = m_home.path() + "/station_v3.txt";
    QVERIFY(editor_test::write_v3_screen(v3, "Old one",
                                         int(m_specification.get_int("import_v3_screens.addend", 0))));
    answers.paths = QStringList{v3};
    first.editor->import_v3_screens();
    QTRY_COMPARE_WITH_TIMEOUT(theirs->childCount(), 2 * (before + 2) + 1, k_wait);
    QCOMPARE(theirs->child(theirs->childCount() - 1)->text(0), QString("Old one"));
    // The other client may hear the push before the sender reads its own reply.
    QTRY_VERIFY_WITH_TIMEOUT(first.editor->pending_screens().isEmpty(), k_wait);
    // A template saved by one user reaches the other's screen menu.
    first.editor->m_tree->setCurrentItem(mine->child(0));
    answers.texts = QStringList{"Station template"};
    first.editor->save_as_template();
    QTRY_COMPARE_WITH_TIMEOUT(second.editor->m_templates.size(), 1, k_wait);
    QFile::remove(zv_screen_transfer::clipboard_path());
}

// Readies a client's editor to publish: the default style in a folder of its own, the real build
// program and a free preview port.
void test_edit_station::ready_to_publish(client& c, QTemporaryDir& style)
{
    const QString installed = QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/styles/zovira_default/");
    for (const QString& name : QDir(installed).entryList(QDir::Files))
        QFile::copy(installed + name, style.path() + "/" + name);
    c.editor->m_style.style_folder = style.path() + "/";
    c.editor->m_style.style_settings.load_file(style.path() + "/style.txt");
    c.editor->m_publish->m_build_program = QStringLiteral(ZV_BINARY_DIR "/bin/zv4build");
    c.editor->m_texts.set("local_preview_port", QString::number(zv_test_free_port()));
}

// Publishes a new version from the client's editor and waits until the station records it as the
// content's version `number` and current version and the editor says so; false otherwise.
bool test_edit_station::publish_new_version(client& c, int number)
{
    const QString content = zv_fixture_zvid("c", 1);
    const QString prefix = QString(content).replace('-', '_') + "_v" + QString::number(number) + "__";
    QSignalSpy messages(c.page, SIGNAL(msg_display(QString)));
    // A published version rebuilds the tree and its screens: the next version is chosen again, and the
    // fixture's preparation screen (it has no start button) goes out as a question screen.
    c.editor->m_tree->setCurrentItem(c.editor->m_tree->topLevelItem(0));
    for (const QPointer<zv_screen>& screen : c.editor->version_entry(-1)->screens)
        if (screen)
            screen->m_working_data.set("screen_type", "0");
    c.editor->publish_slot(QString(), 9);
    const QString confirmed = c.editor->m_texts.get_string("publish.publish_confirm");
    QElapsedTimer clock;
    clock.start();
    const auto done = [&] {
        const zv_string record(m_station.record("content_records", content));
        return zv_string(record.get_string("version" + QString::number(number)))
                   .get_string("version_file")
                   .startsWith(prefix) &&
               record.get_string("current_version") == QString::number(number) &&
               !c.editor->m_publish->m_build.progress_dialog &&
               std::any_of(messages.begin(), messages.end(), [&](const QList<QVariant>& m) {
                   return m.at(0).toString().startsWith(confirmed);
               });
    };
    while (clock.elapsed() < k_wait && !done())
        QTest::qWait(50);
    return done();
}

// The editor builds the fixture content with the real build program, uploads the pack in parts, and
// once the station has all of it sends the version's settings; the station records the version with
// its uploaded pack, and the second client's page is told of the new current version and downloads
// the version's file, which the station serves from the uploaded pack.
void test_edit_station::publishes_a_new_version_for_a_second_client()
{
    const QString content = zv_fixture_zvid("c", 1);
    QVERIFY(with_first_version({"current_version", "0"}));
    client first = log_on("super", 1);
    client second = log_on("dbmanager", 2);
    QVERIFY(first.editor && second.editor && first.page && second.page);
    QTemporaryDir style;
    ready_to_publish(first, style);
    const int number = first.editor->m_publish->free_version_number();
    QVERIFY(number >= 0);
    QVERIFY(publish_new_version(first, number));
    const QString file = zv_string(zv_string(m_station.record("content_records", content))
                                       .get_string("version" + QString::number(number)))
                             .get_string("version_file");
    QVERIFY(QFile::exists(first.editor->m_database_folder + "zvcontent/" + file + ".zvef"));
    // The second client's page holds the record with its new current version.
    QTRY_VERIFY_WITH_TIMEOUT(second.page->m_content_records.size() > 0, k_wait);
    bool seen = false;
    for (int i = 0; i < 600 && !seen; ++i) {
        for (const auto& record : second.page->m_content_records)
            if (record.zvid == content &&
                record.record.get_string("current_version") == QString::number(number))
                seen = true;
        if (!seen)
            QTest::qWait(100);
    }
    QVERIFY(seen);
    // It downloads the new version's file from the station, which serves it from the uploaded pack.
    second.page->view_button_slot(content);
    zv_tree_item* row = version_row(second, number);
    QVERIFY(row);
    QCOMPARE(int(row->m_kind), int(tree_previous_version_remote));
    second.editor->m_tree->setCurrentItem(row);
    QTRY_COMPARE_WITH_TIMEOUT(int(row->m_kind), int(tree_previous_version_local), k_wait);
    QVERIFY(QFile::exists(second.editor->m_database_folder + "zvcontent/" + file + ".zvef"));
    // The version shows for the second client as for its publisher. (Its rows follow the version's stored
    // screen list, which an earlier test may leave behind the content's screens, so the count of the
    // publisher's next version is no measure.)
    zv_tree_item* own = version_row(first, number);
    QVERIFY(own);
    first.editor->m_tree->setCurrentItem(own);
    QTRY_COMPARE_WITH_TIMEOUT(int(own->m_kind), int(tree_previous_version_local), k_wait);
    QVERIFY(own->childCount() > 0);
    QCOMPARE(row->childCount(), own->childCount());
    QCOMPARE(row->child(0)->text(0), own->child(0)->text(0));
}

// The station's push of each new version reaches the editor's record, from which the next number comes.
void test_edit_station::numbers_new_versions_in_a_row()
{
    client writer = log_on("super", 40);
    QVERIFY(writer.editor);
    QTemporaryDir style;
    ready_to_publish(writer, style);
    const int number = writer.editor->m_publish->free_version_number();
    QVERIFY(number >= 0);
    QVERIFY(publish_new_version(writer, number));
    QTRY_COMPARE_WITH_TIMEOUT(writer.editor->m_publish->free_version_number(), number + 1, k_wait);
    QVERIFY(publish_new_version(writer, number + 1));
}

// The question of the Publish menu's new version says that nobody can take it exactly while the content
// is inactive as the user sees it: stored, changed in the General tab and not saved yet, or changed by
// another administrator since.
void test_edit_station::says_before_publishing_whether_the_content_is_active()
{
    const QString content = zv_fixture_zvid("c", 1);
    QVERIFY(with_first_version({"status", "1"}));
    // Answers every question, those of the clients' ends too.
    zv_dialog_answers answers;
    client mine = log_on("super", 60);
    client other = log_on("dbmanager", 61);
    QVERIFY(mine.editor && other.editor);
    const QString check = mine.editor->m_texts.get_string("publish_check");
    const QString inactive =
        check + "\n\n" + mine.editor->m_texts.get_string("publish.publish_but_inactive_warning");
    const auto set_status = [](client& c, const QString& status) {
        QComboBox* box = c.page->individual("individual_status").m_combo_box;
        QVERIFY(box && box->isEnabled());
        const int index = box->findData(status);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
    };
    const auto saved_by_other = [&](const QString& status) {
        set_status(other, status);
        other.page->m_save_button->click();
        QTRY_VERIFY_WITH_TIMEOUT(other.page->in_flight().isEmpty() && other.page->changes().isEmpty(),
                                 k_wait);
        QTRY_COMPARE_WITH_TIMEOUT(mine.page->m_content_records.at(mine.page->content_index(content)).status,
                                  status.toInt(), k_wait);
    };
    struct s_step
    {
        const char* what;
        std::function<void()> change;
        bool says_inactive;
    };
    const QList<s_step> steps{
        {"stored active", [] {}, false},
        {"made inactive by another administrator", [&] { saved_by_other("0"); }, true},
        {"made active by another administrator", [&] { saved_by_other("1"); }, false},
        {"made inactive here, not saved", [&] { set_status(mine, "0"); }, true},
        {"made active again here, not saved", [&] { set_status(mine, "1"); }, false},
    };
    mine.editor->m_tree->setCurrentItem(mine.editor->m_tree->topLevelItem(0));
    for (const s_step& step : steps) {
        step.change();
        if (QTest::currentTestFailed())
            return;
        mine.editor->create_publish_menu();
        zv_action* publish = nullptr;
        for (QAction* action : mine.editor->m_publish_menu->actions())
            if (auto* entry = qobject_cast<zv_action*>(action); entry && entry->m_number == 9)
                publish = entry;
        QVERIFY(publish);
        answers.asked.clear();
        answers.buttons = {QMessageBox::No};
        publish->trigger();
        QCOMPARE(answers.asked.size(), 1);
        QVERIFY2(answers.asked.first().text == (step.says_inactive ? inactive : check), step.what);
    }
    QVERIFY(!mine.editor->m_publish->m_build.progress_dialog &&
            !mine.editor->m_publish->m_build.request_waiting);
}

void test_edit_station::carries_the_default_style_to_station_clients()
{
    client manager = log_on("dbmanager", 38);
    QVERIFY(manager.editor);
    // The settings push brings the installed default style's folder; the menu lists it and "0" loads it.
    const QString folder = manager.editor->m_database_folder + "styles/zovira_default/";
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + "style.txt"), k_wait);
    QVERIFY(QFile::exists(folder + "start0.png"));
    QVERIFY(manager.editor->m_visual_style.m_combo_box->findData("zovira_default") > 0);
    manager.editor->load_style("0");
    QCOMPARE(manager.editor->m_style.first_text, QString("zovira_default"));
    QVERIFY(manager.editor->m_style.style_settings.get_string("editor_css").contains("font-family"));
}

void test_edit_station::shows_another_clients_options_rules_and_order()
{
    // A content of two screens of its own, so that the order can change.
    const QString account = zv_fixture_zvid("ac", 1);
    const QString content = zv_fixture_zvid("c", 71);
    const QStringList screens = {zv_fixture_zvid("screen", 71), zv_fixture_zvid("screen", 72)};
    QVERIFY(m_station.put_record(
                "content_records",
                "<zvid>" + content +
                    "</zvid><name>Options content</name><c_type>1</c_type>"
                    "<status>0</status><account_id><a>" +
                    account +
                    "</a></account_id>"
                    "<cuid>op</cuid><screen_list>" +
                    screens.join(",") +
                    "</screen_list>"
                    "<options_and_buttons><visual_style>0</visual_style></options_and_buttons>") >= 0);
    for (int i = 0; i < screens.size(); ++i)
        QVERIFY(m_station.put_record("content_edit", "<zvid>" + screens.at(i) + "</zvid><content_id>" +
                                                         content +
                                                         "</content_id><status>1</status><screen_id>S" +
                                                         QString::number(i + 1) +
                                                         "</screen_id>"
                                                         "<object_list></object_list>") >= 0);
    client first = log_on("super", 36);
    client second = log_on("dbmanager", 37);
    QVERIFY(first.editor && second.editor);
    for (client* c : {&first, &second}) {
        c->page->view_button_slot(content);
        QCOMPARE(c->editor->m_content_id, content);
        QCOMPARE(c->editor->m_tree->topLevelItem(0)->childCount(), 2);
    }
    zv_edit* mine = first.editor;
    zv_edit* theirs = second.editor;
    // The first client ticks an option, adds a rule and a category with a typed name, and swaps the
    // screens, then saves.
    mine->m_control_mark_button.m_check_box->setChecked(true);
    mine->m_rules_table->item(0, 1)->setCheckState(Qt::Checked);
    emit mine->m_rules_table->cellClicked(0, 1);
    const QString rule = mine->m_rules_table->item(0, 0)->text();
    mine->m_categories_table->item(0, 1)->setCheckState(Qt::Checked);
    emit mine->m_categories_table->cellClicked(0, 1);
    const QString category = mine->m_categories_table->item(0, 0)->text();
    mine->m_categories_table->item(0, 1)->setText("Nouns <b>");
    emit mine->add_change_to_content_record_queue(content, "screen_list",
                                                  screens.at(1) + "," + screens.at(0));
    first.page->save_button_slot();

    // The second client's editor shows all of it, with the next version on display.
    QTRY_VERIFY_WITH_TIMEOUT(theirs->m_control_mark_button.m_check_box->isChecked(), k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(theirs->m_rules_table->item(0, 0)->text(), rule, k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(theirs->m_categories_table->item(0, 1)->text(), QString("Nouns <b>"), k_wait);
    QCOMPARE(theirs->m_categories_table->item(0, 0)->text(), category);
    QCOMPARE(theirs->m_category_tick_boxes.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(static_cast<zv_tree_item*>(theirs->m_tree->topLevelItem(0)->child(0))->m_id,
                              screens.at(1), k_wait);
    const zv_string stored(m_station.record("content_records", content));
    QCOMPARE(stored.get_string("zvcats." + category + ".cat_name"), QString("Nouns &lt;b&gt;"));
    QCOMPARE(stored.get_string("pass_rules.rule_list"), rule);
    QVERIFY(second.page->changes().isEmpty());
}

// The tree's tick of a published version goes to the station as the content's current version, which
// the station takes for a version that was published.
void test_edit_station::makes_a_published_version_current()
{
    const QString content = zv_fixture_zvid("ce", 1);
    client writer = log_on("super", 35);
    QVERIFY(writer.editor);
    writer.page->view_button_slot(content);
    zv_tree_item* row = nullptr;
    for (int i = 0; i < writer.editor->m_tree->topLevelItemCount(); ++i) {
        auto* item = static_cast<zv_tree_item*>(writer.editor->m_tree->topLevelItem(i));
        if (item->m_kind != tree_next_version && item->m_number == 1)
            row = item;
    }
    QVERIFY(row);
    QCOMPARE(row->checkState(0), Qt::Unchecked);
    row->setCheckState(0, Qt::Checked);
    QMetaObject::invokeMethod(writer.editor, "tree_item_clicked", Q_ARG(QTreeWidgetItem*, row),
                              Q_ARG(int, 0));
    QTRY_COMPARE_WITH_TIMEOUT(
        zv_string(m_station.record("content_records", content)).get_string("current_version"), QString("1"),
        k_wait);
    const QString request = m_station.last_request("editor_content_change");
    QVERIFY(request.contains("<zvid>" + content +
                             "</zvid><change_list><tag>current_version</tag></change_list>"));
    QVERIFY(m_station.change_record("content_records", content, {"current_version", "0"}) >= 0);
}

// Screens made at the station while this client was logged off reach its table with the log-on's
// synchronisation, before any editor hears the feed: the content still opens with them.
void test_edit_station::shows_screens_that_arrived_while_logged_off()
{
    const QString content = zv_fixture_zvid("ce", 1);
    int before = 0;
    {
        client writer = log_on("super", 39);
        QVERIFY(writer.editor);
        writer.page->view_button_slot(content);
        before = writer.editor->m_tree->topLevelItem(0)->childCount();
        QVERIFY(before > 0);
    }
    const QString arrived = zv_fixture_zvid("se", 39);
    const QString order = zv_string(m_station.record("content_records", content)).get_string("screen_list");
    QVERIFY(
        m_station.put_record("content_edit", "<zvid>" + arrived + "</zvid><content_id>" + content +
                                                 "</content_id><status>1</status><screen_id>Made meanwhile"
                                                 "</screen_id><object_list></object_list>") >= 0);
    client again = log_on("super", 39);
    QVERIFY(again.editor);
    again.page->view_button_slot(content);
    QTreeWidgetItem* next = again.editor->m_tree->topLevelItem(0);
    QCOMPARE(next->childCount(), before + 1);
    QCOMPARE(static_cast<zv_tree_item*>(next->child(before))->m_id, arrived);
    QCOMPARE(next->child(before)->text(0), QString("Made meanwhile"));
    QVERIFY(again.editor->screen_list_text().contains(arrived));
    // The station's order takes it too, with no Save: an order that leaves out a screen it holds is no
    // order to keep.
    QTRY_VERIFY_WITH_TIMEOUT(
        zv_string(m_station.record("content_records", content)).get_string("screen_list").contains(arrived),
        k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(again.page->in_flight().isEmpty() && again.page->changes().isEmpty(), k_wait);
    QVERIFY(m_station.delete_record("content_edit", arrived) >= 0);
    QVERIFY(m_station.change_record("content_records", content, {"screen_list", order}) >= 0);
}

// Killed a moment after typing into a text object whose in-place editor is still open: what was typed
// comes back from the database folder's file at the next log-on and is saved.
void test_edit_station::keeps_text_typed_in_place_through_a_kill()
{
    const QString folder = m_home.path() + "/data41/";
    const QString content = zv_fixture_zvid("ce", 1);
    const QString screen = zv_fixture_zvid("se", 2);
    const QString typed = "Typed in place before the kill";
    const auto stored_text = [&] {
        return zv_string(m_station.record("content_edit", screen)).get_string("zv_object_1.zvml");
    };
    QVERIFY(zv_run_and_kill({folder, m_station.connection_record("super", "super-pass"), "type:" + content,
                             screen + "|zv_object_1|" + typed},
                            {}, k_wait));
    QVERIFY(!stored_text().contains(typed));

    client again = log_on("super", 41);
    QVERIFY(again.editor);
    again.page->view_button_slot(content);
    again.page->check_for_save(false);
    QTRY_VERIFY_WITH_TIMEOUT(stored_text().contains(typed), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(again.editor->in_flight().isEmpty() && again.editor->m_changes.isEmpty(),
                             k_wait);
}

void test_edit_station::keeps_steady_typing_through_a_kill_data()
{
    QTest::addColumn<int>("after_ms");
    QTest::addColumn<quint16>("number");
    QTest::newRow("50 ms after the last key") << 50 << quint16(45);
    QTest::newRow("200 ms") << 200 << quint16(46);
    QTest::newRow("390 ms") << 390 << quint16(47);
}

// A typist who never pauses (a key every 150 ms for 6 s) is killed moments after the last key, before
// any pause: the next log-on offers all but the last moment's keys. The margin allows a loaded
// machine; without the journal that typing does not push back, nothing is kept.
void test_edit_station::keeps_steady_typing_through_a_kill()
{
    QFETCH(int, after_ms);
    QFETCH(quint16, number);
    const QString content = zv_fixture_zvid("ce", 1);
    const QString screen = zv_fixture_zvid("se", 2);
    const QString typed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    QVERIFY(zv_run_and_kill(
        {folder(number), m_station.connection_record("super", "super-pass"), "steady:" + content,
         screen + "|zv_object_1|" + typed + "|150"},
        [&] {
            QTest::qWait(after_ms);
            return true;
        },
        k_wait));

    client again = log_on("super", number);
    QVERIFY(again.editor);
    const int held = find_change(again.editor->m_unsent->queued(), screen);
    QVERIFY(held >= 0);
    const QString kept_text =
        again.editor->m_unsent->queued().at(held).change_data.get_string("zv_object_1.zvml");
    int kept = 0;
    while (kept < typed.size() && kept_text.contains(typed.left(kept + 1)))
        ++kept;
    qInfo("Killed %d ms after the last key: %d of %d characters kept.", after_ms, kept, int(typed.size()));
    QVERIFY2(kept >= typed.size() - 14, qPrintable(QString::number(kept)));
}

// Two authors on one screen. A adds an object, so A's queue holds the whole object list as it then
// stood; B moves the other object and saves; A saves: the station keeps B's move and A's object, and
// both screens show both. Then both move the same object: the later save (A's) wins everywhere, and
// B, whose saved value it replaced, is told which screen changed. Last, both add an object.
void test_edit_station::a_save_carries_only_its_authors_changes()
{
    client a;
    client b;
    QVERIFY(on_one_screen(a, b, 42, 43));
    zv_screen* mine = fixture_screen(a);
    zv_screen* theirs = fixture_screen(b);
    const QString moved = "zv_object_1";
    const auto position = [&](const zv_screen* screen) {
        const zv_object* object = screen->find_object(moved);
        return object ? object->m_working_data.get_string("position") : QString("(none)");
    };
    const auto stored = [&](const QString& tag) {
        return zv_string(m_station.record("content_edit", mine->m_zvid)).get_string(tag);
    };
    const auto saved = [](const client& c) {
        return c.editor->in_flight().isEmpty() && c.editor->m_changes.isEmpty();
    };
    // What keeps a save from being done, for the message of a wait that ends unsaved.
    const auto unsaved = [](const client& c) {
        return QStringLiteral("on its way: %1, queued: %2, connection state %3")
            .arg(c.editor->in_flight().size())
            .arg(c.editor->m_changes.isEmpty() ? QStringLiteral("none")
                                               : c.editor->m_changes.first().change_list)
            .arg(int(c.connection->m_state));
    };

    // The toolbar's new text area.
    QVERIFY(QMetaObject::invokeMethod(a.editor, "create_text_area"));
    QCOMPARE(mine->object_count(), 2);
    const QString added = mine->objects().last()->m_id;
    QVERIFY(a.editor->m_changes.first().change_list.contains("<tag>object_list</tag>"));
    theirs->find_object(moved)->edit_item()->move_object(40, 30, true);
    const QString b_position = position(theirs);
    QVERIFY(b_position.contains("<left>40</left>"));
    b.page->save_button_slot();
    QTRY_VERIFY2_WITH_TIMEOUT(saved(b), qPrintable(unsaved(b)), k_wait);
    QCOMPARE(stored(moved + ".position"), b_position);
    QTRY_COMPARE_WITH_TIMEOUT(position(mine), b_position, k_wait);
    QSignalSpy told(b.editor, &zv_edit::msg_display);
    a.page->save_button_slot();
    QTRY_VERIFY2_WITH_TIMEOUT(saved(a), qPrintable(unsaved(a)), k_wait);
    QCOMPARE(stored(moved + ".position"), b_position);
    QVERIFY(!stored(added).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(theirs->find_object(added), k_wait);
    QCOMPARE(position(theirs), b_position);
    QCOMPARE(theirs->object_count(), 2);
    QVERIFY(told.isEmpty());

    // The same tag: A moves the object and keeps it unsaved, B moves it too and saves, A saves last.
    // Once its move from the feed has played.
    QTRY_COMPARE_WITH_TIMEOUT(mine->find_object(moved)->edit_item()->stored_left(), 40, k_wait);
    mine->find_object(moved)->edit_item()->move_object(0, 20, true);
    const QString a_position = position(mine);
    theirs->find_object(moved)->edit_item()->move_object(5, 0, true);
    QVERIFY(position(theirs) != a_position);
    const QString b_second = position(theirs);
    b.page->save_button_slot();
    QTRY_VERIFY2_WITH_TIMEOUT(saved(b), qPrintable(unsaved(b)), k_wait);
    // A's screen keeps A's unsaved value; its saved copy follows the feed.
    QTRY_COMPARE_WITH_TIMEOUT(mine->m_saved_data.get_string(moved + ".position"), b_second, k_wait);
    QCOMPARE(position(mine), a_position);
    a.page->save_button_slot();
    QTRY_VERIFY2_WITH_TIMEOUT(saved(a), qPrintable(unsaved(a)), k_wait);
    QCOMPARE(stored(moved + ".position"), a_position);
    QTRY_COMPARE_WITH_TIMEOUT(position(theirs), a_position, k_wait);
    QCOMPARE(position(mine), a_position);
    QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), k_wait);
    QCOMPARE(told.last().at(0).toString(),
             b.editor->m_texts.get_string("screen_changed_elsewhere_warning").replace("%name", "Screen 1"));

    // Both add an object, B saves first: each keeps the other's, on the screens and at the station.
    QVERIFY(QMetaObject::invokeMethod(a.editor, "create_text_area"));
    const QString a_added = mine->objects().last()->m_id;
    QVERIFY(QMetaObject::invokeMethod(b.editor, "create_text_area"));
    const QString b_added = theirs->objects().last()->m_id;
    b.page->save_button_slot();
    QTRY_VERIFY2_WITH_TIMEOUT(saved(b), qPrintable(unsaved(b)), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(mine->find_object(b_added), k_wait);
    QVERIFY(mine->find_object(a_added));
    a.page->save_button_slot();
    QTRY_VERIFY2_WITH_TIMEOUT(saved(a), qPrintable(unsaved(a)), k_wait);
    QVERIFY(!stored(a_added).isEmpty() && !stored(b_added).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(theirs->find_object(a_added), k_wait);
    QCOMPARE(mine->object_count(), 4);
    QCOMPARE(theirs->object_count(), 4);
}

// One request of three screens that the station refuses: a template change the user has no right to,
// and a screen removed at the station meanwhile (the client did not hear of it). The editor sends them
// again screen by screen: the allowed one is saved, each refused one is named with the station's reason;
// the template's change is kept apart (Yes) and not sent with later saves, the removed screen's is dropped
// (No).
void test_edit_station::sends_a_refused_save_again_screen_by_screen()
{
    const QString content = zv_fixture_zvid("ce", 1);
    const QString allowed = zv_fixture_zvid("se", 1);
    const QString template_zvid = zv_fixture_zvid("st", 1);
    const QString removed = zv_fixture_zvid("se", 44);
    QVERIFY(
        m_station.put_record("content_edit", "<zvid>" + removed + "</zvid><content_id>" + content +
                                                 "</content_id><status>1</status><screen_id>Removed at the"
                                                 " station</screen_id><object_list></object_list>") >= 0);
    // Named by the order as a screen the station holds is; the order is put back once the test is done.
    const QString order = zv_string(m_station.record("content_records", content)).get_string("screen_list");
    QVERIFY(m_station.change_record("content_records", content, {"screen_list", order + "," + removed}) >= 0);
    client manager = log_on("ed_manager", 44);
    QVERIFY(manager.editor);
    manager.page->view_button_slot(content);
    manager.editor->m_tree->setCurrentItem(manager.editor->m_tree->topLevelItem(0)->child(0));
    QVERIFY(m_station.drop_pushes(1));
    QVERIFY(m_station.delete_record("content_edit", removed) >= 0);
    const QString template_before = m_station.record("content_edit", template_zvid);

    QList<s_modal_request> asked;
    zv_modal::set_handler([&asked](const s_modal_request& request) {
        asked << request;
        s_modal_answer answer;
        answer.button = request.text.contains("Removed at the station") ? QMessageBox::No : QMessageBox::Yes;
        return answer;
    });
    QSignalSpy messages(manager.editor, &zv_edit::msg_display);
    manager.editor->add_change_to_queue(allowed, QString(), "max_selections", "4", "", "");
    manager.editor->add_change_to_queue(template_zvid, "template", "screen_id", "Taken", "", "");
    manager.editor->add_change_to_queue(removed, QString(), "max_selections", "2", "", "");
    m_station.clear_received();
    QVERIFY(manager.editor->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(
        zv_string(m_station.record("content_edit", allowed)).get_string("max_selections"), QString("4"),
        k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(manager.editor->in_flight().isEmpty(), k_wait);
    const QString question = manager.editor->m_texts.get_string("screen_change_refused_question");
    const auto named = [&](const QString& name, const QString& reason) {
        return QString(question).replace("%name", name).replace("%reason", reason);
    };
    const QString template_text =
        named("Template screen", "Screen templates are changed only by users of a higher type.");
    const QString removed_text =
        named("Removed at the station", "The station has no screen " + removed + ".");
    QStringList shown;
    for (const QList<QVariant>& message : qAsConst(messages))
        shown << message.at(0).toString();
    QVERIFY2(shown.contains(template_text) && shown.contains(removed_text), qPrintable(shown.join("\n")));
    QCOMPARE(manager.editor->m_changes.size(), 1);
    QCOMPARE(manager.editor->m_changes.first().zvid, template_zvid);
    QCOMPARE(m_station.record("content_edit", template_zvid), template_before);

    // A later save sends the other screens' changes without the one kept apart.
    manager.editor->add_change_to_queue(allowed, QString(), "max_selections", "5", "", "");
    m_station.clear_received();
    QVERIFY(manager.editor->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(
        zv_string(m_station.record("content_edit", allowed)).get_string("max_selections"), QString("5"),
        k_wait);
    QVERIFY(!m_station.last_request("editor_c_edit_change").contains(template_zvid));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(manager.editor->m_changes.size(), 1);
    zv_answer_every_question_yes();
    QVERIFY(m_station.change_record("content_records", content, {"screen_list", order}) >= 0);
}

// A paste of many screens whose creations never reach the station (lost on the way), killed once the
// requests sent after them are there: the station's order names none of the lost screens, and the next
// log-on sends them again, the order naming each once the station holds it.
void test_edit_station::keeps_a_paste_through_a_kill()
{
    const quint16 number = 48;
    const int count = 40;
    const QString content = zv_fixture_zvid("ce", 1);
    const QString screen = zv_fixture_zvid("se", 2);
    const auto order = [&] { return station_order(content); };
    const auto all_held = [&](const QStringList& zvids) {
        return std::all_of(zvids.cbegin(), zvids.cend(), [&](const QString& zvid) {
            return !m_station.record("content_edit", zvid).isEmpty();
        });
    };
    const QStringList before = order();
    QVERIFY2(!before.isEmpty() && all_held(before), qPrintable(before.join(',')));
    const int changes = m_station.request_count("editor_c_edit_change");
    QVERIFY(m_station.misbehave("ignore", 0, "editor_c_edit_create_screen"));
    // A screen change saved after the paste marks that what the paste sent has reached the station.
    QVERIFY(zv_run_and_kill(
        {folder(number), m_station.connection_record("super", "super-pass"), "paste:" + content,
         screen + "|" + QString::number(count), "screen:" + content, "save:" + screen + "|max_selections|4"},
        [&] { return m_station.wait_for_request("editor_c_edit_change", changes + 1, k_wait); }, k_wait));
    QVERIFY(m_station.misbehave("normal"));
    QVERIFY2(all_held(order()), qPrintable(order().join(',')));

    client again = log_on("super", number);
    QVERIFY(again.editor);
    again.page->view_button_slot(content);
    QTRY_COMPARE_WITH_TIMEOUT(order().size(), before.size() + count, k_wait);
    QVERIFY(all_held(order()));
    QCOMPARE(order().mid(0, before.size()), before);
    QTRY_VERIFY_WITH_TIMEOUT(again.editor->m_unsent_screens->queued().isEmpty(), k_wait);
}

// Author B types into a text object and author C deletes it and saves. B is told, with the text, and
// Yes puts the object back with it, which B's save stores inside the object list. C deletes it again
// after B typed more; B's No drops B's changes of it, and nothing of it is written outside the list.
void test_edit_station::offers_back_an_object_another_author_deleted()
{
    client b;
    client c;
    QVERIFY(on_one_screen(b, c, 51, 52));
    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    zv_modal::set_handler([&](const s_modal_request& request) {
        asked << request.text;
        s_modal_answer given;
        given.button = answer;
        return given;
    });
    zv_screen* mine = fixture_screen(b);
    zv_screen* theirs = fixture_screen(c);
    QString id;
    for (zv_object* ob : mine->objects())
        if (ob && dynamic_cast<zv_graphics_text_item*>(ob->edit_item()) && id.isEmpty())
            id = ob->m_id;
    QVERIFY(!id.isEmpty());
    const auto typed_into = [&](const QString& typed) {
        auto* text = dynamic_cast<zv_graphics_text_item*>(mine->find_object(id)->edit_item());
        text->start_editing();
        QTest::keyClicks(text->m_editor, typed);
        // Journalled, as the stray element was.
        QTRY_VERIFY_WITH_TIMEOUT(
            b.editor->m_changes.size() == 1 &&
                b.editor->m_changes.first().change_data.get_string(id + ".zvml").contains(typed),
            k_wait);
    };
    const auto record = [&] { return zv_string(m_station.record("content_edit", mine->m_zvid)); };
    const auto in_list = [&] { return record().get_string("object_list").contains("<" + id + ">"); };
    const auto outside_list = [&] {
        zv_string rest = record();
        rest.remove("object_list");
        return rest.m_text.contains("<" + id + ">");
    };
    const auto deleted_by_c = [&] {
        QTRY_VERIFY_WITH_TIMEOUT(theirs->find_object(id), k_wait);
        theirs->select_items({id});
        theirs->delete_object();
        QVERIFY(!theirs->find_object(id));
        c.page->save_button_slot();
        QTRY_VERIFY_WITH_TIMEOUT(!in_list(), k_wait);
    };

    typed_into("Typed by B");
    deleted_by_c();
    QTRY_VERIFY_WITH_TIMEOUT(asked.filter("Typed by B").size() == 1, k_wait);
    QVERIFY(mine->find_object(id));
    QVERIFY(mine->find_object(id)->m_working_data.get_string("zvml").contains("Typed by B"));
    b.page->save_button_slot();
    QTRY_VERIFY_WITH_TIMEOUT(b.editor->in_flight().isEmpty() && b.editor->m_changes.isEmpty(), k_wait);
    QVERIFY(in_list() && !outside_list());
    QVERIFY(record().get_string("object_list").contains("Typed by B"));

    typed_into("Typed again");
    answer = QMessageBox::No;
    deleted_by_c();
    QTRY_VERIFY_WITH_TIMEOUT(asked.filter("Typed again").size() == 1, k_wait);
    QVERIFY(!mine->find_object(id));
    b.page->save_button_slot();
    QTRY_VERIFY_WITH_TIMEOUT(b.editor->in_flight().isEmpty(), k_wait);
    for (const s_change& change : b.editor->m_changes)
        QVERIFY(change_tags(change).filter(QRegularExpression("^" + id + "\\.")).isEmpty());
    QVERIFY(!in_list() && !outside_list());
}

// A screen change and a content record change refused while the user was read-only, kept by the
// author's Yes: once the right is back, the author's Save sends both again.
void test_edit_station::sends_held_changes_when_save_is_asked()
{
    client writer = log_on("super", 54);
    QVERIFY(writer.editor);
    zv_screen* screen = fixture_screen(writer);
    QVERIFY(screen);
    writer.editor->m_tree->setCurrentItem(writer.editor->m_tree->topLevelItem(0)->child(0));
    const QString content = zv_fixture_zvid("c", 1);
    const auto screen_value = [&] {
        return zv_string(m_station.record("content_edit", screen->m_zvid)).get_string("min_score_limit");
    };
    const auto content_value = [&] {
        return zv_string(m_station.record("content_records", content)).get_string("description");
    };
    const auto answered = [&] {
        return writer.editor->in_flight().isEmpty() && writer.page->in_flight().isEmpty();
    };
    writer.editor->add_change_to_queue(screen->m_zvid, screen->m_screen_reference, "min_score_limit", "-4.00",
                                       "", "");
    writer.page->add_change_to_queue(content, "description", "Held, then sent");
    const QString super = zv_fixture_zvid("u", 5);
    QVERIFY(m_station.change_record("users", super, {"edit_rs.read_only", "1"}) >= 0);
    writer.page->save_button_slot();
    QTRY_VERIFY_WITH_TIMEOUT(answered() && writer.editor->refused_screens().contains(screen->m_zvid) &&
                                 writer.page->m_save_queue->refused().contains(content),
                             k_wait);
    QVERIFY(screen_value() != "-4.00" && content_value() != "Held, then sent");
    QVERIFY(m_station.change_record("users", super, {"edit_rs.read_only", "0"}) >= 0);
    writer.page->save_button_slot();
    QTRY_COMPARE_WITH_TIMEOUT(screen_value(), QString("-4.00"), k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(content_value(), QString("Held, then sent"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(
        answered() && writer.editor->m_changes.isEmpty() && writer.page->changes().isEmpty(), k_wait);
}

// A screen deleted (which goes to the station at once), the deletion undone, then Save: at the next
// log-on the screen is there, in its place in the station's order.
void test_edit_station::stores_an_undone_screen_deletion()
{
    const QString content = zv_fixture_zvid("ce", 1);
    const QString made = zv_fixture_zvid("se", 83);
    const QString stored_order =
        zv_string(m_station.record("content_records", content)).get_string("screen_list");
    QVERIFY(
        m_station.put_record("content_edit", "<zvid>" + made + "</zvid><content_id>" + content +
                                                 "</content_id><status>1</status><screen_id>Deleted, then "
                                                 "undone</screen_id><object_list></object_list>") >= 0);
    const auto status = [&] {
        return zv_string(m_station.record("content_edit", made)).get_string("status");
    };
    const auto order = [&] { return station_order(content); };
    {
        client author = log_on("super", 83);
        QVERIFY(author.editor);
        author.page->view_button_slot(content);
        zv_tree_item* row = next_row(author, made);
        QVERIFY(row);
        author.editor->m_tree->setCurrentItem(row);
        author.editor->m_tree->clearSelection();
        row->setSelected(true);
        author.editor->delete_screen();
        QVERIFY(!next_row(author, made));
        QTRY_COMPARE_WITH_TIMEOUT(status(), QString("-1"), k_wait);
        QTRY_VERIFY_WITH_TIMEOUT(!order().contains(made), k_wait);
        QVERIFY(author.editor->m_undo_button->isEnabled());
        author.editor->m_undo_button->click();
        QVERIFY(next_row(author, made));
        author.page->save_button_slot();
        QTRY_VERIFY_WITH_TIMEOUT(author.editor->in_flight().isEmpty() && author.editor->m_changes.isEmpty() &&
                                     author.page->in_flight().isEmpty() && author.page->changes().isEmpty(),
                                 k_wait);
    }
    client again = log_on("super", 83);
    QVERIFY(again.editor);
    again.page->view_button_slot(content);
    QVERIFY(next_row(again, made));
    QCOMPARE(status(), QString("1"));
    QVERIFY(order().contains(made));
    QVERIFY(m_station.delete_record("content_edit", made) >= 0);
    QVERIFY(m_station.change_record("content_records", content, {"screen_list", stored_order}) >= 0);
}

// A paste killed before the station had any of it; the re-send at the next start killed once the station
// holds every screen, before any came back. At the next log-on the station's order names every screen
// it holds, without a Save, none is sent a third time, and so it stays at the log-on after.
void test_edit_station::orders_the_screens_of_a_resend_killed_before_they_came_back()
{
    const quint16 number = 84;
    const int count = 40;
    const QString content = zv_fixture_zvid("ce", 1);
    const QString screen = zv_fixture_zvid("se", 2);
    const QString record = m_station.connection_record("super", "super-pass");
    const auto order = [&] { return station_order(content); };
    const auto all_ordered = [&](const QStringList& zvids) {
        const QStringList named = order();
        return std::all_of(zvids.cbegin(), zvids.cend(),
                           [&](const QString& zvid) { return named.contains(zvid); });
    };
    const QStringList before = order();
    const int changes = m_station.request_count("editor_c_edit_change");
    QVERIFY(m_station.misbehave("ignore", 0, "editor_c_edit_create_screen"));
    QVERIFY(zv_run_and_kill(
        {folder(number), record, "paste:" + content, screen + "|" + QString::number(count),
         "screen:" + content, "save:" + screen + "|max_selections|9"},
        [&] { return m_station.wait_for_request("editor_c_edit_change", changes + 1, k_wait); }, k_wait));
    QVERIFY(m_station.misbehave("normal"));
    const int created = m_station.request_count("editor_c_edit_create_screen");
    // The re-send: every creation reaches the station, none of them comes back.
    QVERIFY(m_station.drop_pushes(count));
    QVERIFY(zv_run_and_kill(
        {folder(number), record, "screen:" + content, screen + "|max_selections|9"},
        [&] { return m_station.wait_for_request("editor_c_edit_create_screen", created + count, k_wait); },
        k_wait));
    QVERIFY(m_station.drop_pushes(0));

    QStringList shown;
    {
        client again = log_on("super", number);
        QVERIFY(again.editor);
        again.page->view_button_slot(content);
        shown = next_rows(again);
        QCOMPARE(shown.size(), before.size() + count);
        QTRY_VERIFY_WITH_TIMEOUT(all_ordered(shown), k_wait);
        QTRY_VERIFY_WITH_TIMEOUT(again.editor->m_unsent_screens->queued().isEmpty(), k_wait);
    }
    client later = log_on("super", number);
    QVERIFY(later.editor);
    later.page->view_button_slot(content);
    QCOMPARE(next_rows(later), shown);
    QVERIFY(all_ordered(shown));
    QCOMPARE(m_station.request_count("editor_c_edit_create_screen"), created + count);
}

// B types into a text object and D moves it; C deletes it and saves. B and D both restore it (D, who
// typed nothing, is not shown the text as its own); B saves first, D second: the station ends with B's
// text at D's place (the box as B's text sized it), and both screens show it.
void test_edit_station::merges_two_restores_of_an_object_another_author_deleted()
{
    client b;
    client d;
    QVERIFY(on_one_screen(b, d, 85, 86));
    QVERIFY(put_user(187, "ed_third", 4, QString(), "Third"));
    client c = log_on("ed_third", 87);
    QVERIFY(c.editor);
    c.editor->m_tree->setCurrentItem(c.editor->m_tree->topLevelItem(0)->child(0));
    QStringList asked;
    zv_modal::set_handler([&](const s_modal_request& request) {
        asked << request.text;
        s_modal_answer given;
        given.button = QMessageBox::Yes;
        return given;
    });
    zv_screen* at_b = fixture_screen(b);
    zv_screen* at_d = fixture_screen(d);
    zv_screen* at_c = fixture_screen(c);
    QVERIFY(at_b && at_d && at_c);
    QString id;
    for (zv_object* ob : at_b->objects())
        if (ob && dynamic_cast<zv_graphics_text_item*>(ob->edit_item()) && id.isEmpty())
            id = ob->m_id;
    QVERIFY(!id.isEmpty());
    // The third author's screen is shown once its client has read the content, on a loaded machine
    // after the row is chosen.
    QTRY_VERIFY2_WITH_TIMEOUT(at_c->m_selected && at_d->find_object(id) && at_c->find_object(id),
                              qPrintable(QStringLiteral("selected %1, at D %2, at C %3")
                                             .arg(at_c->m_selected)
                                             .arg(at_d->find_object(id) != nullptr)
                                             .arg(at_c->find_object(id) != nullptr)),
                              k_wait);
    const auto station_object = [&] {
        return zv_string(zv_string(m_station.record("content_edit", at_b->m_zvid)).get_string("object_list"))
            .get_string(id);
    };
    const QString typed = "Typed by B before the restores";
    auto* text = dynamic_cast<zv_graphics_text_item*>(at_b->find_object(id)->edit_item());
    text->start_editing();
    QTest::keyClicks(text->m_editor, typed);
    QTRY_VERIFY_WITH_TIMEOUT(find_change(b.editor->m_changes, at_b->m_zvid) >= 0, k_wait);
    const zv_string before(zv_string(station_object()).get_string("position"));
    at_d->find_object(id)->edit_item()->move_object(7, 9, true);
    const zv_string by_d(at_d->find_object(id)->m_working_data.get_string("position"));
    QVERIFY(!by_d.is_empty() && by_d.m_text != before.m_text);

    at_c->select_items({id});
    at_c->delete_object();
    c.page->save_button_slot();
    QTRY_VERIFY_WITH_TIMEOUT(station_object().isEmpty(), k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, k_wait);
    QCOMPARE(asked.filter(typed).size(), 1);
    // D's question, after the screen's name, shows no text.
    const QString untyped =
        d.editor->m_texts.get_string("object_deleted_by_another_untyped_question").section("%name", 1);
    QVERIFY(!untyped.isEmpty());
    QCOMPARE(asked.filter(untyped).size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(at_b->find_object(id) && at_d->find_object(id), k_wait);

    b.page->save_button_slot();
    QTRY_VERIFY_WITH_TIMEOUT(zv_string(station_object()).get_string("zvml").contains(typed), k_wait);
    // The text that B typed sizes its box, on a loaded machine after the keys: B's place is the one B's
    // restore stored. Each value of the place ends as D's where D moved it, else B's.
    const zv_string moved =
        met_place(before, zv_string(zv_string(station_object()).get_string("position")), by_d);
    // D has heard of B's restore before D saves.
    QTRY_VERIFY_WITH_TIMEOUT(
        zv_string(at_d->m_saved_data.get_string("object_list")).get_string(id).contains(typed), k_wait);
    d.page->save_button_slot();
    QTRY_VERIFY_WITH_TIMEOUT(d.editor->in_flight().isEmpty() && d.editor->m_changes.isEmpty() &&
                                 b.editor->in_flight().isEmpty(),
                             k_wait);
    QVERIFY2(zv_string(station_object()).get_string("zvml").contains(typed), qPrintable(station_object()));
    QVERIFY2(at_place(zv_string(station_object()).get_string("position"), moved),
             qPrintable(station_object()));
    for (zv_screen* screen : {at_b, at_d})
        QTRY_VERIFY_WITH_TIMEOUT(
            screen->find_object(id) &&
                screen->find_object(id)->m_working_data.get_string("zvml").contains(typed) &&
                at_place(screen->find_object(id)->m_working_data.get_string("position"), moved),
            k_wait);
    zv_answer_every_question_yes();
}

// A screen whose object ids repeat is repaired as it is shown, over several turns, and the repair is told
// in the view's message box. An author typing a rule's note meanwhile, in the real main window, keeps
// every key in the cell editor that stays open: the box shows without taking the focus.
void test_edit_station::keeps_a_note_typed_while_the_open_repairs_ids()
{
    const QString content = zv_fixture_zvid("c", 95);
    const QString screen = zv_fixture_zvid("screen", 95);
    const QString object = "<otype>1</otype><zvml>Repeated</zvml>";
    // Enough objects that the screen is shown over several turns, the repair in the last.
    QString objects;
    for (int n = 0; n < 3 * zv_screen::show_slice; ++n)
        objects +=
            "<zv_object_" + QString::number(n) + ">" + object + "</zv_object_" + QString::number(n) + ">";
    put_ruled_content(content, screen, objects + "<zv_object_1>" + object + "</zv_object_1>");
    client author = log_on("super", 95);
    QVERIFY(author.editor);
    author.page->view_button_slot(content);
    QCOMPARE(author.editor->m_content_id, content);
    // In the real main window, the active one: focus is what a cell editor lives by.
    zv_test_main_window main;
    QVERIFY(main.hold(author.view.get()));
    // The screen chosen; while it is being shown (and its ids repaired) the author types the note.
    author.editor->m_tree->setCurrentItem(author.editor->m_tree->topLevelItem(0)->child(0));
    author.editor->m_tabs->setCurrentIndex(0);
    zv_table_widget* rules = author.editor->m_rules_table;
    QTRY_COMPARE_WITH_TIMEOUT(rules->item(0, 9)->text(), QString("Note"), k_wait);
    // As a double click does: the cell becomes current, then its editor opens.
    rules->setCurrentCell(0, 9);
    rules->editItem(rules->item(0, 9));
    QPointer<QWidget> editor = rules->indexWidget(rules->model()->index(0, 9));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, "ab");
    // The repair's box comes while the author types, and its later activation passes: the keys after
    // each still reach the note. Its own text is waited for: on a busy machine another message may
    // show first, while the screen's last slice (the repair) is still to come.
    const QString repaired = m_specification.get_string("duplicate_content_edit_id_error");
    QTRY_VERIFY_WITH_TIMEOUT(
        author.view->m_message->isVisible() && author.view->m_message->m_label->text() == repaired, k_wait);
    QVERIFY(editor);
    QTest::keyClick(editor, 'c');
    QTRY_VERIFY_WITH_TIMEOUT(!author.view->m_message->m_activation.isActive(), k_wait);
    QVERIFY(editor);
    QTest::keyClicks(editor, "de");
    QVERIFY(editor);
    QCOMPARE(rules->indexWidget(rules->model()->index(0, 9)), editor.data());
    QCOMPARE(qobject_cast<QLineEdit*>(editor.data())->text(), QString("Noteabcde"));
    // The repair was told all the same, in the box that stays on top, and waits to be saved (or is
    // on its way, should a save have begun meanwhile).
    QVERIFY(find_change(author.editor->m_changes, screen) >= 0 ||
            find_change(author.editor->in_flight(), screen) >= 0);
    QVERIFY(author.view->m_message->isVisible());
    QCOMPARE(author.view->m_message->m_label->text(), repaired);
}

void test_edit_station::keeps_a_cell_typed_in_place_through_a_kill_data()
{
    QTest::addColumn<bool>("note");
    QTest::addColumn<quint16>("number");
    QTest::newRow("a rule's note") << true << quint16(96);
    QTest::newRow("a screen's name in the tree") << false << quint16(97);
}

// Killed with a rule's note or a screen's name typed into its cell and the cell editor still open
// (no Enter): the next log-on sends exactly what was typed, and the station stores it.
void test_edit_station::keeps_a_cell_typed_in_place_through_a_kill()
{
    QFETCH(bool, note);
    QFETCH(quint16, number);
    const QString content = zv_fixture_zvid("c", number);
    const QString screen = zv_fixture_zvid("screen", number);
    put_ruled_content(content, screen, QString());
    const QString typed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    const auto stored = [&] {
        return note
                   ? zv_string(m_station.record("content_records", content)).get_string("pass_rules.r-n.text")
                   : zv_string(m_station.record("content_edit", screen)).get_string("screen_id");
    };
    QVERIFY(zv_run_and_kill({folder(number), m_station.connection_record("super", "super-pass"),
                             (note ? "note:" : "name:") + content, (note ? "0" : screen) + "|" + typed},
                            {}, k_wait));
    QVERIFY(stored() != typed);

    client again = log_on("super", number);
    QVERIFY(again.editor);
    again.page->view_button_slot(content);
    again.page->check_for_save(false);
    QTRY_COMPARE_WITH_TIMEOUT(stored(), typed, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(again.editor->in_flight().isEmpty() && again.editor->m_changes.isEmpty() &&
                                 again.page->in_flight().isEmpty() && again.page->changes().isEmpty(),
                             k_wait);
}

QTEST_MAIN(test_edit_station)
#include "test_edit_station.moc"
