// The content editor on its own, offscreen and without a page: construction and its saved settings,
// the log-on, loading a content into the tree, switching rows, the change queue and undo routing, the
// scenes' screen size, the screen property strip, object ids used twice, and names shown as text.
#include "../common/zv_dialog_answers.h"
#include "../common/zv_shown_text.h"
#include "editor_fixture.h"
#include "zv_button_holder.h"
#include "zv_image_checker.h"
#include "zv_item.h"
#include "zv_screen.h"
#include "zv_screen_tree.h"
#include "zv_splitter.h"
#include "zv_tree_item.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

using namespace editor_test;

namespace {

// Gives the tree as lines: a top row as its kind and text, such as "1:" and the label of the next
// version, and each child below it indented by two blanks. One comparison then covers order, depth
// and kind.
QStringList row_texts(const zv_edit& editor)
{
    QStringList rows;
    for (int i = 0; i < editor.m_tree->topLevelItemCount(); ++i) {
        const auto* top = static_cast<zv_tree_item*>(editor.m_tree->topLevelItem(i));
        rows << QString::number(top->m_kind) + ":" + top->text(0);
        for (int c = 0; c < top->childCount(); ++c)
            rows << "  " + top->child(c)->text(0);
    }
    return rows;
}

// With top 0 this is a screen's row under the next version. The top row must exist, since its
// child is asked for without a check.
zv_tree_item* child_row(const zv_edit& editor, int top, int child)
{
    return static_cast<zv_tree_item*>(editor.m_tree->topLevelItem(top)->child(child));
}

// A content of a screen of count text objects ("s-1") and one of a single object ("s-2"), opened.
zv_edit& open_large_and_small_screen(editor_fixture& f, int count)
{
    QString many;
    // Places the objects 20 to a line, 40 apart across and 20 down: object 45 gets 45 % 20 * 40 =
    // 200 and 45 / 20 * 20 = 40. The ids run from zv_object-0 upwards, which the tests use to find
    // them again.
    for (int i = 0; i < count; ++i)
        many += text_object(QString("zv_object-%1").arg(i), i % 20 * 40, i / 20 * 20);
    f.m_table->amend_record(screen_record("s-1", "c-1", "One", many));
    f.m_table->amend_record(screen_record("s-2", "c-1", "Two", text_object("zv_object-b", 50, 50)));
    zv_edit& editor = f.editor();
    f.log_on();
    editor.display_versions_and_questions(f.content("c-1", {"s-1", "s-2"}));
    return editor;
}

// Views of a screen's objects in the editing scene.
int edit_views_in_scene(const zv_screen* screen, const QGraphicsScene* scene)
{
    // Objects whose edit view has not been made yet are skipped, so the count can be read at any
    // moment while a screen is being shown or taken away.
    int views = 0;
    for (const QPointer<zv_object>& ob : screen->objects())
        if (zv_item* view = ob->edit_item())
            views += view->graphics_item()->scene() == scene ? 1 : 0;
    return views;
}

// Every view of the screen's objects at full opacity.
bool faded_in(const zv_screen* screen)
{
    // A view that does not exist does not count against the screen, and a screen without objects
    // passes at once. The tests therefore check the number of views separately before they wait
    // for the fade.
    for (const QPointer<zv_object>& ob : screen->objects())
        for (zv_item* view : {ob->edit_item(), ob->preview_item()})
            if (view && view->graphics_item()->opacity() < 1)
                return false;
    return true;
}

} // namespace

// Each test makes its own editor_fixture, opens contents through display_versions_and_questions
// and chooses rows in the tree as a user would. The slots ending in _data supply the rows for the
// test of the same name, and Qt Test finds them by that name. Work that the editor spreads over
// turns of the event loop is awaited with the QTRY macros, up to 20 seconds where a limit is
// given, because a plain comparison would read it half done.
class test_edit_frame : public QObject
{
    Q_OBJECT

private slots:
    void builds_cleared_and_wires_every_slot();
    void reads_saved_settings_data();
    void reads_saved_settings();
    void writes_its_settings_by_the_rules();
    void logs_on_with_rights_templates_styles_and_folder();
    void loads_screens_in_list_order_data();
    void loads_screens_in_list_order();
    void lists_published_versions();
    void shows_names_as_text_data();
    void shows_names_as_text();
    void chooses_screen_icons_data();
    void chooses_screen_icons();
    void shows_a_chosen_screen_and_saves_on_leaving();
    void shows_a_large_screen_over_turns_of_the_loop();
    void makes_the_preview_views_when_the_preview_tab_opens_data();
    void makes_the_preview_views_when_the_preview_tab_opens();
    void builds_a_large_screen_over_turns_of_the_loop();
    void takes_a_left_screen_away_over_turns_of_the_loop();
    void offers_a_download_only_from_a_station();
    void queues_changes_with_undo_steps();
    void sizes_the_scenes_data();
    void sizes_the_scenes();
    void fills_the_property_strip_and_queues_its_changes();
    void draws_the_grid_and_asks_for_its_spacing();
    void names_screens_that_reuse_object_ids();
    void keeps_the_screens_in_the_listed_order();
    void clears_in_two_depths();
    void lets_the_last_open_screens_go_together();
    void hears_a_screen_never_shown();
};

void test_edit_frame::builds_cleared_and_wires_every_slot()
{
    const connection_warnings warnings;
    // The list of seen warnings is shared by the whole program, so it is emptied before the
    // fixture is made. What the check at the end finds then comes from this editor, its
    // construction included.
    connection_warnings::seen().clear();
    editor_fixture f;
    zv_edit& editor = f.editor();
    QCOMPARE(editor.objectName(), QString("edit_class"));
    QVERIFY(editor.m_updating);
    QVERIFY(editor.m_read_only);
    QVERIFY(editor.m_version_read_only);
    // The version numbers used throughout: -2 while nothing is shown, -1 for the next version, and
    // 0 upwards for the published ones.
    QCOMPARE(editor.m_current_version, -2);
    QVERIFY(editor.m_screens.isEmpty());
    QCOMPARE(editor.m_tabs->count(), 4);
    // Tabs 2 and 3 belong to a single screen, so they stay closed until a screen is chosen.
    QVERIFY(!editor.m_tabs->isTabEnabled(2));
    QVERIFY(!editor.m_tabs->isTabEnabled(3));
    QCOMPARE(editor.m_tabs->widget(2)->objectName(), QString("tab_2"));
    // An option changed before any content is shown queues nothing.
    QSignalSpy content_changes(&editor, &zv_edit::add_change_to_content_record_queue);
    editor.m_forward_only.m_check_box->setChecked(true);
    QCOMPARE(content_changes.count(), 0);

    // Loading and choosing a screen builds the toolbars and the strips, with every connection.
    f.m_table->amend_record(screen_record("s-1", "c-1", "One", text_object("zv_object-a", 10, 10)));
    // The record is in the table before the log-on, and choosing the row comes last, since the
    // undo button and the answers box are checked only after a screen has been chosen.
    f.log_on();
    editor.display_versions_and_questions(f.content("c-1", {"s-1"}));
    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    QVERIFY(editor.m_undo_button);
    QVERIFY(editor.m_cheat_box);
    QCOMPARE(editor.m_edit_change_actions.size(), 6);
    // The collected warnings are given as the failure message, so a connection that did not work
    // is named in the test's output.
    QVERIFY2(connection_warnings::seen().isEmpty(), qPrintable(connection_warnings::seen().join("\n")));
}

// Each row gives the settings text and the values expected from it. Only the remembered tab 3
// survives; 1, a word or a missing value all lead to tab 2.
void test_edit_frame::reads_saved_settings_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("import_dir");
    QTest::addColumn<int>("auto_save");
    QTest::addColumn<bool>("start_text");
    QTest::newRow("empty") << "" << 2 << "" << 1 << true;
    QTest::newRow("preview tab kept") << item("last_screen_editing_tab", "3") << 3 << "" << 1 << true;
    QTest::newRow("advanced tab replaced") << item("last_screen_editing_tab", "1") << 2 << "" << 1 << true;
    QTest::newRow("text tab replaced") << item("last_screen_editing_tab", "x") << 2 << "" << 1 << true;
    // A remembered folder that no longer exists is replaced by the desktop, while a setting that
    // was never saved stays empty, as in the row "empty".
    QTest::newRow("removed import folder")
        << item("last_import_dir", "/no/such/folder") << 2 << "desktop" << 1 << true;
    // Auto save is on unless it was saved as 0. An empty paste text counts like a missing one, so
    // the start text appears in both cases.
    QTest::newRow("auto save off, empty paste text")
        << item("auto_save", "0") + item("paste_box_text", "") << 2 << "" << 0 << true;
    QTest::newRow("paste text kept") << item("paste_box_text", "kept words") << 2 << "" << 1 << false;
}

void test_edit_frame::reads_saved_settings()
{
    QFETCH(QString, settings);
    QFETCH(int, tab);
    QFETCH(QString, import_dir);
    QFETCH(int, auto_save);
    QFETCH(bool, start_text);
    editor_fixture f;
    zv_edit& editor = f.editor(settings);
    QCOMPARE(editor.m_last_screen_editing_tab, tab);
    // The word "desktop" in a row is turned into the real folder here, because its path differs
    // from one machine and user to the next.
    QCOMPARE(editor.m_texts.get_string("last_import_dir"),
             import_dir == "desktop" ? zv_string().find_folder(folder_desktop) : import_dir);
    // The default of -1 makes a missing key show up as a failure instead of passing for 0. The
    // cast is needed since QCOMPARE takes two values of the same type.
    QCOMPARE(int(editor.m_texts.get_int("auto_save", -1)), auto_save);
    QCOMPARE(int(editor.m_texts.get_int("show_text_links", -1)), 0);
    const QString start = f.m_specification.get_string("pasteboard_start_text");
    // If the specification had no start text, an empty paste box would match it and the comparison
    // below would prove nothing.
    QVERIFY(!start.isEmpty());
    QCOMPARE(editor.m_paste_box->toPlainText(), start_text ? start : QString("kept words"));
}

// Compares what grab_settings() writes with the widgets' real state, then hands that text to a
// second editor to prove that reading and writing agree.
void test_edit_frame::writes_its_settings_by_the_rules()
{
    editor_fixture f;
    zv_edit& editor = f.editor();
    editor.show();
    editor.m_left_splitter->setSizes({400, 100, 100});
    editor.m_paste_box->setPlainText("my notes");
    const zv_string text(editor.grab_settings());
    // The two hidden panes below the tree are given a usable size back, and the tree pays for it.
    const QList<int> sizes = editor.m_left_splitter->sizes();
    QCOMPARE(sizes.at(1), 0);
    // Each hidden pane is saved as 50 and both are taken from the tree: a tree of 600 is saved as
    // 500, 50 and 50, so the total stays the same. The LL suffix gives both sides the same 64-bit
    // type.
    QCOMPARE(text.get_int("left_splitter_size_0", 0), sizes.at(0) - 100LL);
    QCOMPARE(text.get_string("left_splitter_size_1"), QString("50"));
    QCOMPARE(text.get_string("left_splitter_size_2"), QString("50"));
    QCOMPARE(text.get_int("screen_splitter_size", 0), editor.m_screen_splitter->sizes().at(0) + 0LL);
    QCOMPARE(text.get_string("paste_box_text"), QString("my notes"));
    QCOMPARE(text.get_string("auto_save"), QString("1"));
    // What it writes, a new editor reads back.
    editor_fixture again;
    QCOMPARE(again.editor(text.m_text).m_paste_box->toPlainText(), QString("my notes"));
}

void test_edit_frame::logs_on_with_rights_templates_styles_and_folder()
{
    editor_fixture f;
    QDir().mkpath(f.m_folder + "styles/plain");
    // A style folder without a style.q is not offered. This one is there to prove it: the list
    // below holds its first entry and "plain" only.
    QDir().mkpath(f.m_folder + "styles/empty");
    QFile style(f.m_folder + "styles/plain/style.q");
    QVERIFY(style.open(QIODevice::WriteOnly));
    style.close();
    // The templates have a gap: t3 is missing, so reading stops after t2 and t4 is never reached.
    // With the entry that stands first anyway the box counts three, and the data of the last is
    // its number, "2".
    f.log_on(item("read_only", "1"),
             item("results_tempate", item("t1", "Standard") + item("t2", "Short") + item("t4", "Gap")));
    zv_edit& editor = f.editor();
    QVERIFY(editor.m_read_only);
    QCOMPARE(editor.m_database_folder, f.m_folder);
    QComboBox* templates = editor.m_results_template.m_combo_box;
    QCOMPARE(templates->count(), 3);
    QCOMPARE(templates->itemData(2).toString(), QString("2"));
    QComboBox* styles = editor.m_visual_style.m_combo_box;
    QCOMPARE(styles->count(), 2);
    QCOMPARE(styles->itemData(1).toString(), QString("plain"));

    // A later log-on to another database takes its folder; any other read-only value is editable.
    QTemporaryDir other;
    // The same editor is updated a second time, so rights and folder left over from the first
    // log-on would show here. The first gave read_only as 1, which locks; this one gives 2, which
    // does not.
    editor.update_settings(user_super_user, f.user(item("read_only", "2")),
                           item("db_path", other.path() + "/"), f.m_table.get(), {"c-1"});
    QVERIFY(!editor.m_read_only);
    QCOMPARE(editor.m_database_folder, other.path() + "/");
}

// A record is written as "id:status:name" and the screen list as ids with commas between them. The
// last column tells whether opening the content should find the index stale.
void test_edit_frame::loads_screens_in_list_order_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("screen_list");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("stale");
    const QStringList three = {"s-1:1:One", "s-2:1:Two", "s-3:1:Three"};
    QTest::newRow("listed order") << three << "s-3,s-1,s-2" << QStringList{"Three", "One", "Two"} << false;
    // With equal counts a stale entry would otherwise hide the unlisted screen.
    QTest::newRow("stale entry, equal counts")
        << three << "s-1,s-gone,s-3" << QStringList{"One", "Three", "Two"} << false;
    // With no list at all the screens still appear, found through the index, in the order of their
    // records here.
    QTest::newRow("missing list") << three << "" << QStringList{"One", "Two", "Three"} << false;
    // One record listed twice gives two rows in the tree, although the editor keeps a single
    // screen for it, as keeps_the_screens_in_the_listed_order shows for its own list.
    QTest::newRow("listed twice") << QStringList{"s-1:1:One"} << "s-1,s-1" << QStringList{"One", "One"}
                                  << false;
    // Status -1 leaves the screen out, while 0 is shown like 1. Leaving out a deleted screen does
    // not make the index stale.
    QTest::newRow("deleted and status 0")
        << QStringList{"s-1:-1:Gone", "s-2:0:Kept"} << "s-1,s-2" << QStringList{"Kept"} << false;
    // A record without a status is left out as well, but here the index pointed to something it
    // should not hold, so it is marked stale.
    QTest::newRow("no status") << QStringList{"s-1::Unset", "s-2:1:Two"} << "s-1,s-2" << QStringList{"Two"}
                               << true;
}

void test_edit_frame::loads_screens_in_list_order()
{
    QFETCH(QStringList, records);
    QFETCH(QString, screen_list);
    QFETCH(QStringList, rows);
    QFETCH(bool, stale);
    editor_fixture f;
    for (const QString& record : records) {
        const QStringList parts = record.split(':');
        QString text = screen_record(parts.at(0), "c-1", parts.at(2));
        zv_string edited(text);
        // An empty middle part means that the key is missing altogether, which is not the same as
        // a key with an empty value or with 0.
        if (parts.at(1).isEmpty())
            edited.remove("status");
        else
            edited.set("status", parts.at(1));
        f.m_table->amend_record(edited.m_text);
    }
    f.log_on();
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(f.content("c-1", screen_list.split(',', Qt::SkipEmptyParts)));
    // The top row is always expected first: the 1 is the kind of the next version and the text is
    // its label from the specification.
    QStringList expected{"1:" + f.m_specification.get_string("next_version_label")};
    for (const QString& row : rows)
        expected << "  " + row;
    QCOMPARE(row_texts(editor), expected);
    // Besides the rows, opening a content must leave the editor ready for work: no longer
    // updating, not locked, and on version -1.
    QCOMPARE(editor.m_cid_hash_stale, stale);
    QVERIFY(!editor.m_updating);
    QVERIFY(!editor.m_version_read_only);
    QCOMPARE(editor.m_current_version, -1);
}

// Versions are listed from the newest down below the next version, and whether a version's file is
// on disk decides between local and remote.
void test_edit_frame::lists_published_versions()
{
    editor_fixture f;
    QDir().mkpath(f.m_folder + "zvcontent");
    // An empty file is enough: listing looks only for its presence and does not read it, so v-b is
    // local and v-a, which has no file, is remote.
    QFile held(f.m_folder + "zvcontent/v-b.zvef");
    QVERIFY(held.open(QIODevice::WriteOnly));
    held.close();
    f.log_on();
    const auto version = [](const QString& name, const QString& file) {
        return item("version_name", name) + item("version_file", file) + item("version_date", "Monday") +
               item("in_first_name", "Ada") + item("in_last_name", "Lovelace");
    };
    zv_edit& editor = f.editor();
    // No third version is read past the gap at version2.
    editor.display_versions_and_questions(f.content(
        "c-1", {},
        item("current_version", "1") + item("version0", version("First", "v-a")) +
            item("version1", version("Second", "v-b")) + item("version3", version("Fourth", "v-d"))));
    // Three rows: the next version, then version1 and version0. The entry at version3 lies behind
    // the gap and is not counted.
    QCOMPARE(editor.m_tree->topLevelItemCount(), 3);
    const auto* second = static_cast<zv_tree_item*>(editor.m_tree->topLevelItem(1));
    const auto* first = static_cast<zv_tree_item*>(editor.m_tree->topLevelItem(2));
    QCOMPARE(second->text(0), QString("Second"));
    QCOMPARE(second->m_kind, tree_previous_version_local);
    QCOMPARE(first->m_kind, tree_previous_version_remote);
    // The content's current_version counts from 0, so the value 1 ticks version1, which is
    // "Second". The tip counts from 1 and calls the same version 2.
    QCOMPARE(second->checkState(0), Qt::Checked);
    QCOMPARE(first->checkState(0), Qt::Unchecked);
    QVERIFY(second->toolTip(0).endsWith("\n" + f.m_specification.get_string("publish.version") + " 2"));
    QVERIFY(second->toolTip(0).contains("Ada Lovelace - Monday"));
}

// Each row names a place where a name is shown. The test picks its branch by these words, partly
// by how they begin or end, so a new place needs a branch as well as a row.
void test_edit_frame::shows_names_as_text_data()
{
    QTest::addColumn<QString>("place");
    for (const char* place : {"version tip", "flag tip", "flag tip from the feed", "publish title",
                              "publish question", "ids message", "image check"})
        QTest::newRow(place) << QString(place);
}

// A user's name from the station, or a content or screen name in its stored form, holding markup, an
// entity and a run of blanks: each place shows it exactly, as Qt shows it.
void test_edit_frame::shows_names_as_text()
{
    QFETCH(QString, place);
    // The text would look different at every step that took it for markup: the tags would vanish,
    // "&lt;" would turn into "<" and the two blanks would shrink to one.
    const QString name = "<b>Ada</b> & <i>co</i>  &lt;x";
    // Content, screen and category names are kept in this stored form, whereas the user's name is
    // handed over as it stands. Each branch below uses the form that belongs to its place.
    const QString stored = zv_string::stored_text(name);
    const auto spec = [](const editor_fixture& f, const QString& key) {
        return f.m_specification.get_string(key);
    };
    editor_fixture f;
    zv_edit& editor = f.editor();
    QString shown;
    QString expected;
    if (place == "version tip") {
        f.log_on();
        editor.display_versions_and_questions(
            f.content("c-1", {},
                      item("version0", item("version_name", "First") + item("version_file", "v-a") +
                                           item("version_date", "Monday") + item("in_first_name", name) +
                                           item("in_last_name", "Lovelace"))));
        shown = zv_dump_plain(editor.m_tree->topLevelItem(1)->toolTip(0));
        expected = spec(f, "old_version_tooltip") + name + " Lovelace - Monday\n" +
                   spec(f, "publish.version") + " 1";
    } else if (place.startsWith("flag tip")) {
        // Two ways to the same tip: the flag's user is in the record when the screen opens, or it
        // arrives by update_data while the screen is on show. The second would fail if the tip
        // were only made on choosing the row.
        const bool fed = place.endsWith("feed");
        f.m_table->amend_record(
            screen_record("s-1", "c-1", "One", QString(), fed ? QString() : item("flagged_by", name)));
        f.log_on();
        editor.display_versions_and_questions(f.content("c-1", {"s-1"}));
        editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
        if (fed)
            editor.update_data(feed("s-1", {"flagged_by"}, item("flagged_by", name)));
        shown = zv_dump_plain(editor.m_flagged_box->toolTip());
        expected = spec(f, "ob_flagged.tooltip") + "\n\n" + spec(f, "ob_flagged.changed_by") + " " + name;
    } else if (place.startsWith("publish")) {
        f.m_table->amend_record(screen_record("s-1", "c-1", "One"));
        f.log_on();
        zv_string record(f.content("c-1", {"s-1"}));
        record.set("name", stored);
        const auto rule = [](const QString& comp, const QString& num, const QString& level) {
            return item("cat", "cat1") + item("comp", comp) + item("num", num) + item("level", level);
        };
        // Two rules on the same category bring up the category question. Without them nothing
        // would be asked here and the wait for a question would run out.
        record.set("pass_rules", item("rule_list", "a,b") + item("a", rule("1", "49", "1")) +
                                     item("b", rule("3", "50", "2")));
        record.set("zvcats", item("cat_list", "cat1") + item("cat1", item("cat_name", stored)));
        editor.display_versions_and_questions(record.m_text);
        zv_dialog_answers answers;
        // Answering No ends the publishing at the question, which is all this test needs: title
        // and text have been recorded by then.
        answers.buttons << QMessageBox::No;
        editor.m_publish->m_build.save_requested = true;
        editor.publish(pub_preview_all_screens, QString(), QString());
        // The question does not come within the call to publish() but over later turns of the
        // loop, so the test has to wait for it.
        QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 1, 20000);
        if (place.endsWith("title")) {
            shown = answers.asked.at(0).title;
            expected = "Zovira Editor: " + name;
        } else {
            shown = zv_dump_plain(answers.asked.at(0).text);
            expected = spec(f, "publish.category_rule_warning").replace("__cat_name__", name);
        }
    } else if (place == "ids message") {
        // Both screens hold an object with the same id, which makes the editor send its message.
        // That message names the later screen, so the marked-up name is given to s-b.
        f.m_table->amend_record(screen_record("s-a", "c-1", "A", text_object("zv_object-1", 0, 0)));
        f.m_table->amend_record(screen_record("s-b", "c-1", stored, text_object("zv_object-1", 0, 0)));
        f.log_on();
        QSignalSpy messages(&editor, &zv_edit::msg_display);
        editor.display_versions_and_questions(f.content("c-1", {"s-a", "s-b"}));
        QCOMPARE(messages.size(), 1);
        shown = zv_dump_plain(messages.first().at(0).toString());
        expected = spec(f, "publish.duplicate_object_id_warning") + " ex " + name;
    } else {
        // The list as the publisher writes it: each picture named by its screen's reference.
        const zv_image_checker checker(nullptr, "<i><n>ex " + stored + ": 1</n><d></d></i>", f.m_texts);
        // Only labels set to plain text are gathered. A label that took the name as rich text
        // would be skipped, and the comparison would then miss the name.
        for (const QLabel* label : checker.findChildren<QLabel*>())
            if (label->textFormat() == Qt::PlainText)
                shown += label->text();
        expected = "ex " + name + ": 1";
    }
    QCOMPARE(shown, expected);
}

// Only the flag value 2 chooses a flagged icon; 1 and an empty value do not. A type that is not
// known, such as 7, falls back to the normal icon, and then even a flag of 2 changes nothing.
void test_edit_frame::chooses_screen_icons_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("flagged");
    QTest::addColumn<QString>("icon");
    QTest::newRow("normal") << "0"
                            << "0"
                            << "icon_screen_edit";
    QTest::newRow("normal flagged") << "0"
                                    << "2"
                                    << "icon_screen_edit_flagged";
    QTest::newRow("flag 1 is no flag") << "1"
                                       << "1"
                                       << "icon_screen_edit_prep";
    QTest::newRow("first flagged") << "2"
                                   << "2"
                                   << "icon_screen_edit_first_flagged";
    QTest::newRow("last") << "3"
                          << ""
                          << "icon_screen_edit_last";
    QTest::newRow("unknown type flagged") << "7"
                                          << "2"
                                          << "icon_screen_edit";
}

void test_edit_frame::chooses_screen_icons()
{
    QFETCH(QString, type);
    QFETCH(QString, flagged);
    QFETCH(QString, icon);
    editor_fixture f;
    zv_edit& editor = f.editor();
    // This row belongs to no tree, so the choice of the icon is tested alone first. The second
    // half opens a content with the same values and expects the same picture in the real row.
    zv_tree_item row(QIcon(), "Row", "", "s-1", -1, tree_next_version_screen);
    editor.get_screen_icon(zv_string(item("screen_type", type) + item("flagged", flagged)), &row);
    // The path is relative, so the test must run from a folder that has Resources beside it. Both
    // pictures are brought into one format, since images of different formats do not compare as
    // equal.
    const QImage expected =
        QImage("../Resources/resources/" + icon + ".png").convertToFormat(QImage::Format_ARGB32);
    // A wrong path gives an empty image, and an empty icon gives one too. The two would match, so
    // the picture must be proved to be there.
    QVERIFY(!expected.isNull());
    QCOMPARE(row.icon(0).pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32), expected);
    // The open's row, its icon from the keys the screen read when it was made.
    f.m_table->amend_record(screen_record("s-1", "c-1", "One", text_object("zv_object-a", 0, 0),
                                          item("screen_type", type) + item("flagged", flagged)));
    f.log_on();
    editor.display_versions_and_questions(f.content("c-1", {"s-1"}));
    QCOMPARE(child_row(editor, 0, 0)->icon(0).pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32),
             expected);
}

void test_edit_frame::shows_a_large_screen_over_turns_of_the_loop()
{
    editor_fixture f;
    // Two full slices and ten objects more, so the show needs further turns of the loop after its
    // first slice, however large the slice is set.
    const int count = zv_screen::show_slice * 2 + 10;
    zv_edit& editor = open_large_and_small_screen(f, count);
    zv_screen* one = editor.m_screens.at(0).screens.at(0);
    zv_screen* two = editor.m_screens.at(0).screens.at(1);
    // Objects shown in the editing scene (the preview's views wait for the preview tab).
    const auto shown = [](const zv_screen* screen) {
        return edit_views_in_scene(screen, screen->m_edit_scene);
    };
    // With answers shown the screen's switch disables marking: after its last object.
    editor.m_cheat_box->setChecked(true);
    // The mark button serves as a probe. It is enabled by hand, and as the answers box is ticked,
    // the end of the show switches it off. Still enabled means that the last object has not been
    // reached.
    editor.m_mark_button->setEnabled(true);
    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    // One slice at once; the screen stays blocked and its answers wait for the last object.
    QCOMPARE(shown(one), zv_screen::show_slice);
    QVERIFY(one->showing());
    QVERIFY(one->m_blocked);
    QVERIFY(editor.m_mark_button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!one->showing(), 20000);
    // All the effects of the end are checked together: the full number of views, the screen
    // unblocked, and the answers shown.
    QCOMPARE(shown(one), count);
    QVERIFY(!one->m_blocked);
    QVERIFY(!editor.m_mark_button->isEnabled());
    // Held at opacity 0 while the slices are made, every view fades in after the last.
    QTRY_VERIFY_WITH_TIMEOUT(faded_in(one), 20000);

    // Left while it is being shown: what waits is dropped and the next screen is shown whole.
    editor.m_tree->setCurrentItem(child_row(editor, 0, 1));
    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    QVERIFY(one->showing());
    // The large screen has shown its first slice only when the small one is chosen again, so there
    // is work waiting that must be dropped.
    editor.m_tree->setCurrentItem(child_row(editor, 0, 1));
    QVERIFY(!one->showing());
    // A few turns give a slice that was left behind the chance to run. If one had survived, views
    // of the first screen would be counted below.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(shown(one), 0);
    QCOMPARE(shown(two), 1);
    QVERIFY(!two->m_blocked);
}

// Both counts are more than one show slice. The first is meant to fit into one preview slice,
// while the second is ten more than two of them, so its previews cannot be made at once.
void test_edit_frame::makes_the_preview_views_when_the_preview_tab_opens_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one slice") << zv_screen::show_slice * 2 + 10;
    QTest::newRow("over turns") << zv_screen::preview_slice * 2 + 10;
}

void test_edit_frame::makes_the_preview_views_when_the_preview_tab_opens()
{
    QFETCH(int, count);
    editor_fixture f;
    zv_edit& editor = open_large_and_small_screen(f, count);
    zv_screen* one = editor.m_screens.at(0).screens.at(0);
    // The objects shown in the preview scene where their edit views stand.
    const auto previews = [](const zv_screen* screen) {
        // A preview counts only when it stands in the preview scene at the very position of the
        // edit view. One that was made but not placed, or placed elsewhere, leaves the number
        // short.
        int views = 0;
        for (const QPointer<zv_object>& ob : screen->objects())
            if (zv_item* view = ob->preview_item())
                views += view->graphics_item()->scene() == screen->m_preview_scene &&
                                 view->graphics_item()->pos() == ob->edit_item()->graphics_item()->pos()
                             ? 1
                             : 0;
        return views;
    };
    // QTRY_VERIFY returns from this lambda alone, so after a timeout the test goes on but is
    // already marked as failed.
    const auto settle = [one] { QTRY_VERIFY_WITH_TIMEOUT(!one->showing(), 20000); };
    const auto click = [&editor](int screen) { editor.m_tree->setCurrentItem(child_row(editor, 0, screen)); };
    // Worked out from the count rather than from the row's name, so the expectations still follow
    // the code when the slice sizes change.
    const bool over_turns = count > zv_screen::preview_slice;

    // On the layout tab a sliced show makes the edit views alone; the preview tab makes the rest, and
    // shows the answers after the last of them.
    editor.m_cheat_box->setChecked(true);
    click(0);
    settle();
    QCOMPARE(edit_views_in_scene(one, one->m_edit_scene), count);
    QCOMPARE(previews(one), 0);
    editor.m_mark_button->setEnabled(true);
    editor.m_tabs->setCurrentWidget(editor.m_preview_tab);
    // Opening the tab makes the first slice of previews at once. The mark button, enabled by hand,
    // shows whether the answers are out yet: they come straight away if one slice was enough, and
    // otherwise wait for the last preview.
    QCOMPARE(previews(one), over_turns ? zv_screen::preview_slice : count);
    QCOMPARE(editor.m_mark_button->isEnabled(), over_turns);
    QTRY_COMPARE_WITH_TIMEOUT(previews(one), count, 20000);
    QVERIFY(!editor.m_mark_button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(faded_in(one), 20000);

    // On the preview tab a switch makes both.
    click(1);
    // Leaving and coming back drops the old views and makes new ones, this time with the preview
    // tab open from the start.
    click(0);
    settle();
    QCOMPARE(editor.m_tabs->currentWidget(), editor.m_preview_tab.data());
    QCOMPARE(previews(one), count);
    QCOMPARE(edit_views_in_scene(one, one->m_edit_scene), count);

    // The preview tab opened while a show is under way: the objects shown so far and those after.
    editor.m_tabs->setCurrentWidget(editor.m_layout_tab);
    click(1);
    // The views of the screen that was left must all be gone first. Otherwise old previews could
    // be counted, and choosing the screen again would meet the end of the last round and not a
    // fresh show.
    QTRY_VERIFY_WITH_TIMEOUT(!one->leaving(), 20000);
    click(0);
    QVERIFY(one->showing());
    QCOMPARE(previews(one), 0);
    // Part of the objects have edit views by now and the rest do not. Both groups have to get a
    // preview, each exactly one.
    editor.m_tabs->setCurrentWidget(editor.m_preview_tab);
    settle();
    QTRY_COMPARE_WITH_TIMEOUT(previews(one), count, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(faded_in(one), 20000);

    // Left while its previews are being made: what waits is dropped with the screen's views.
    if (!over_turns)
        return;
    // From here on only the larger count is used: with the smaller one the previews are finished
    // within the tab change, so there is no moment in between at which to leave.
    editor.m_tabs->setCurrentWidget(editor.m_layout_tab);
    click(1);
    QTRY_VERIFY_WITH_TIMEOUT(!one->leaving(), 20000);
    click(0);
    settle();
    editor.m_tabs->setCurrentWidget(editor.m_preview_tab);
    // Proves that previews are still waiting, since otherwise leaving the screen now would test
    // nothing.
    QVERIFY(previews(one) < count);
    click(1);
    QTRY_VERIFY_WITH_TIMEOUT(!one->leaving(), 20000);
    // Gives any slice that was not dropped its chance to run before both scenes are checked to be
    // empty.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(previews(one), 0);
    QCOMPARE(edit_views_in_scene(one, one->m_edit_scene), 0);
}

// Here even the objects themselves are made in slices, before any view. The test interrupts that
// work by leaving the screen and by changing an object, then checks that nothing is made twice or
// with old data.
void test_edit_frame::builds_a_large_screen_over_turns_of_the_loop()
{
    editor_fixture f;
    // Views past two fade steps too: more than the fade's last tick sets.
    const int count = qMax(zv_screen::build_slice * 2, zv_screen::fade_step) + 10;
    zv_edit& editor = open_large_and_small_screen(f, count);
    const QPointer<zv_screen> one = editor.m_screens.at(0).screens.at(0);
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QString("zv_object-%1").arg(i);
    const auto settle = [&one] { QTRY_VERIFY_WITH_TIMEOUT(!one->showing() && !one->leaving(), 20000); };

    // The click makes a slice of the objects and shows none of them; the screen waits, blocked.
    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    QVERIFY(!one->objects_built());
    QVERIFY(one->showing());
    QVERIFY(one->m_blocked);
    // The ids are complete and in their order from the start, although only a slice of the objects
    // exists. Code that asks for the ids does not have to wait for the building.
    QCOMPARE(one->object_ids(), ids);
    // Left and chosen again while being made, then a stored change to an object made already: each
    // object is made once, with the data the record holds when the last is made.
    editor.m_tree->setCurrentItem(child_row(editor, 0, 1));
    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    QVERIFY(!one->objects_built());
    // Object 0 belongs to the first slice, so it has already been made with its old position of 0.
    // The new value reaches the editor before the rest is built and has to survive until the end.
    one->update_data("zv_object-0.position.left", "777", true);
    settle();
    QVERIFY(!one->m_blocked);
    // The same list as before the interruption: an object made twice would add an id, and one that
    // was lost would leave a gap.
    QCOMPARE(one->object_ids(), ids);
    QCOMPARE(edit_views_in_scene(one, one->m_edit_scene), count);
    // The value is looked for in three places: the object's working data, the position of its
    // view, and its saved data. The last shows that it was taken as a stored change and not as an
    // edit still to be sent.
    const zv_object* first = one->find_object("zv_object-0");
    QCOMPARE(first->m_working_data.get_int("position.left"), 777LL);
    QCOMPARE(first->edit_item()->graphics_item()->pos().x(), 777.0);
    QCOMPARE(first->m_saved_data.get_int("position.left"), 777LL);
    // Every view fades in, a step of them a tick.
    QTRY_VERIFY_WITH_TIMEOUT(faded_in(one), 20000);
}

void test_edit_frame::takes_a_left_screen_away_over_turns_of_the_loop()
{
    editor_fixture f;
    // Two full slices and ten more, so after one turn of the loop there are still views to take
    // away.
    const int count = zv_screen::hide_slice * 2 + 10;
    zv_edit& editor = open_large_and_small_screen(f, count);
    const QPointer<zv_screen> one = editor.m_screens.at(0).screens.at(0);
    const QPointer<zv_screen> two = editor.m_screens.at(0).screens.at(1);
    // Both screens are counted in this one scene. The pointer is taken once at the start and
    // serves to compare, so the lambdas do not reach through a screen that may be gone.
    QGraphicsScene* scene = one->m_edit_scene;
    const auto views_in_scene = [scene](const zv_screen* screen) {
        return edit_views_in_scene(screen, scene);
    };
    // Checked at every turn of the loop: the two screens' views never stand in the scene together.
    bool mixed = false;
    // A timer with an interval of 0 fires on each turn of the loop, so it also sees states that
    // last for a moment only. It just sets a flag, which is checked once at the end of the
    // switching.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (one && two && views_in_scene(one) > 0 && views_in_scene(two) > 0)
            mixed = true;
    });
    watch.start(0);
    // Waits for both screens to finish leaving and for the given one to finish showing. Waiting
    // for the show alone would say nothing of the other screen's last views.
    const auto settle = [&](const zv_screen* shown) {
        QTRY_VERIFY_WITH_TIMEOUT(!one->leaving() && !two->leaving() && !shown->showing(), 20000);
    };

    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    settle(one);
    QCOMPARE(views_in_scene(one), count);

    // Left: the views go over several turns and the next screen follows the last of them.
    editor.m_tree->setCurrentItem(child_row(editor, 0, 1));
    QVERIFY(one->leaving());
    // The next screen has been chosen but has no view in the scene yet: it has to wait until the
    // last view of the first is gone.
    QCOMPARE(views_in_scene(two), 0);
    // One turn takes a part of the views away, which proves that the work is neither done at once
    // nor put off altogether.
    QCoreApplication::processEvents();
    QVERIFY(one->leaving());
    QVERIFY(views_in_scene(one) < count);
    settle(two);
    QCOMPARE(views_in_scene(one), 0);
    QCOMPARE(views_in_scene(two), 1);

    // Back, away and back while views are still going: the screen shown ends whole, each object with
    // one view, none of the other screen's left behind.
    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    settle(one);
    editor.m_tree->setCurrentItem(child_row(editor, 0, 1));
    QCoreApplication::processEvents();
    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    // Choosing the screen again ends its leaving at once. The views that went in the meantime are
    // made anew, and the count below shows that those still there were not doubled.
    QVERIFY(!one->leaving());
    editor.m_tree->setCurrentItem(child_row(editor, 0, 1));
    QCoreApplication::processEvents();
    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    settle(one);
    QCOMPARE(views_in_scene(one), count);
    QCOMPARE(views_in_scene(two), 0);
    // Looks at the edit views only and takes them without a check. That holds here because the
    // count just before proved that each object has one.
    const auto faded_in = [&one] {
        for (const QPointer<zv_object>& ob : one->objects())
            if (ob->edit_item()->graphics_item()->opacity() < 1)
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(faded_in(), 20000);
    QVERIFY(!mixed);

    // Closed while the left screen's views are going: nothing is touched after the editor.
    editor.m_tree->setCurrentItem(child_row(editor, 0, 1));
    QCoreApplication::processEvents();
    QVERIFY(one->leaving());
    // The watch reads both screens on each turn, so it is stopped before the editor and its
    // screens are destroyed.
    watch.stop();
    f.m_editor.reset();
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    // The pointer turns null when the screen is destroyed. This may take some turns after the
    // editor has gone, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(!one, 20000);
}

// Walks from one screen to the next, then to a published version and back, and counts the save
// signals at each step. What is open and what is locked must follow the row that is chosen.
void test_edit_frame::shows_a_chosen_screen_and_saves_on_leaving()
{
    editor_fixture f;
    f.m_table->amend_record(
        screen_record("s-1", "c-1", "One", text_object("zv_object-a", 10, 10), item("max_selections", "3")));
    f.m_table->amend_record(screen_record("s-2", "c-1", "Two", text_object("zv_object-b", 50, 50)));
    QDir().mkpath(f.m_folder + "zvcontent");
    // The version's file is there, so choosing the published row later on opens it and does not
    // ask about a download.
    QFile held(f.m_folder + "zvcontent/v-a.zvef");
    QVERIFY(held.open(QIODevice::WriteOnly));
    held.close();
    zv_edit& editor = f.editor(item("last_screen_editing_tab", "3"));
    f.log_on();
    editor.display_versions_and_questions(
        f.content("c-1", {"s-1", "s-2"},
                  item("version0", item("version_name", "First") + item("version_file", "v-a"))));
    QSignalSpy saves(&editor, &zv_edit::check_for_content_save);
    editor.m_tree->setCurrentItem(child_row(editor, 0, 1));
    zv_screen* two = editor.m_screens.at(0).screens.at(1);
    QVERIFY(two->m_selected);
    QVERIFY(!editor.m_screens.at(0).screens.at(0)->m_selected);
    // The remembered preview tab opens, and showing the screen enables both screen tabs.
    QCOMPARE(editor.m_tabs->currentIndex(), 3);
    QVERIFY(editor.m_tabs->isTabEnabled(2));
    QCOMPARE(editor.m_current_version, -1);
    QVERIFY(editor.m_flagged_box->isEnabled());
    int saved = saves.count();
    // The exact number of signals from the first choice does not matter, only that there was one.
    // From there on the test counts what is added: leaving a screen for another gives exactly one
    // more.
    QVERIFY(saved >= 1);
    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    QCOMPARE(editor.m_max_selections_spin->value(), 3);
    QCOMPARE(saves.count(), saved + 1);

    // Leaving the next version for a published one saves first and locks the controls.
    saved = saves.count();
    editor.m_tree->setCurrentItem(editor.m_tree->topLevelItem(1));
    QVERIFY(saves.count() > saved);
    // Looks at the first signal sent after the count was taken, at index saved, because more may
    // follow it. Its argument must be true when the next version is left.
    QCOMPARE(saves.at(saved).at(0).toBool(), true);
    QCOMPARE(editor.m_current_version, 0);
    QVERIFY(editor.m_version_read_only);
    QVERIFY(!editor.m_flagged_box->isEnabled());
    QVERIFY(!editor.m_save_button->isEnabled());
    // The published row itself is no screen, so the editor goes back to the first tab and closes
    // the layout tab, even though the preview tab was open before.
    QCOMPARE(editor.m_tabs->currentIndex(), 0);
    QVERIFY(!editor.m_tabs->isTabEnabled(2));
    // From there to the next version row nothing is saved.
    saved = saves.count();
    editor.m_tree->setCurrentItem(editor.m_tree->topLevelItem(0));
    // There is nothing to save on the way back, as the published version cannot be edited.
    // Arriving at the next version must lift the lock again.
    QCOMPARE(saves.count(), saved);
    QVERIFY(!editor.m_version_read_only);
}

// Runs the same steps with and without a station. The two versions have no file on disk, so
// choosing either of them raises the question of how to get it.
void test_edit_frame::offers_a_download_only_from_a_station()
{
    const auto version = item("version_name", "First") + item("version_file", "v-a");
    for (const bool live : {true, false}) {
        editor_fixture f;
        zv_dialog_answers answers;
        // One answer for each question, in order: No for version 0, which is chosen first, and Yes
        // for version 1.
        answers.buttons = {QMessageBox::No, QMessageBox::Yes};
        f.log_on(QString(), QString(), live);
        zv_edit& editor = f.editor();
        editor.display_versions_and_questions(
            f.content("c-1", {}, item("version0", version) + item("version1", version + item("x", "y"))));
        QSignalSpy requests(&editor, &zv_edit::call_to_connection_signal);
        QSignalSpy messages(&editor, &zv_edit::msg_display);
        // Row 2 is version 0 and row 1 is version 1, as the newest stands on top.
        editor.m_tree->setCurrentItem(editor.m_tree->topLevelItem(2));
        editor.m_tree->setCurrentItem(editor.m_tree->topLevelItem(1));
        for (int tab = 0; tab < 4; ++tab)
            QVERIFY(!editor.m_tabs->isTabEnabled(tab));
        // The version counts as chosen although nothing of it can be shown, and all four tabs stay
        // closed in the meantime.
        QCOMPARE(editor.m_current_version, 1);
        if (!live) {
            // The personal database answers no download: it says the file is missing and asks nothing.
            QVERIFY(answers.asked.isEmpty());
            QVERIFY(requests.isEmpty());
            QCOMPARE(messages.last().at(0).toString(),
                     f.m_specification.get_string("publish.version_file_missing"));
            continue;
        }
        QCOMPARE(answers.asked.size(), 2);
        // Titled with the content's name, never a bare "Zovira Editor:".
        QCOMPARE(answers.asked.first().title, QString("Zovira Editor: Exam c-1"));
        QCOMPARE(answers.asked.first().default_button, QMessageBox::No);
        // Two questions but one request: the No sent nothing. The request carries version 1 and
        // its file, and the whole text is compared because the order of its parts matters to this
        // check.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().at(0).toString(),
                 QString("<cmd>editor_content_download</cmd><version>1</version><client_db_path>") +
                     f.m_folder + "</client_db_path><ctnt_file>v-a</ctnt_file><cid>c-1</cid>");
        QCOMPARE(requests.first().at(1).toInt(), 80000);
        QCOMPARE(messages.last().at(0).toString(),
                 f.m_specification.get_string("publish.download_requested"));
    }
}

// Calls the queue directly with made-up changes and follows two separate lists: m_changes, with
// one entry for each screen, and the shown screen's undo list, with one step for each change that
// carries undo data.
void test_edit_frame::queues_changes_with_undo_steps()
{
    editor_fixture f;
    f.m_table->amend_record(screen_record("s-1", "c-1", "One", text_object("zv_object-a", 10, 10)));
    f.m_table->amend_record(screen_record("s-2", "c-1", "Two"));
    f.log_on();
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(f.content("c-1", {"s-1", "s-2"}));
    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    zv_screen* one = editor.m_screens.at(0).screens.at(0);

    editor.add_change_to_queue("s-1", "ex One", "screen_id", "A", "screen_id", "One");
    editor.add_change_to_queue("s-2", "ex Two", "flag", "x", "", "");
    editor.add_change_to_queue("s-1", "other name", "screen_id", "B", "screen_id", "A");
    editor.add_change_to_queue("", "ex", "flagged", "2", "flagged", "0");
    // Four calls leave two entries: the third joins the entry of s-1, and the fourth has no screen
    // id and is dropped. The joined entry keeps its first name, lists the tag once and holds the
    // latest value, B.
    QCOMPARE(editor.m_changes.size(), 2);
    QCOMPARE(editor.m_changes.at(0).s_name, QString("ex One"));
    QCOMPARE(editor.m_changes.at(0).change_list, QString("<tag>screen_id</tag>"));
    QCOMPARE(editor.m_changes.at(0).change_data.get_string("screen_id"), QString("B"));
    // The change without undo data records no step; the other screen's change lands on the shown one.
    QCOMPARE(one->m_undo_list.size(), 2);

    // Changing the flag also queues who changed it, so this one call adds two tags and two undo
    // steps, from 2 to 4. The last step has empty undo data because nobody was recorded before.
    editor.add_change_to_queue("s-1", "ex One", "flagged", "2", "flagged", "0");
    QCOMPARE(editor.m_changes.at(0).change_list,
             QString("<tag>screen_id</tag><tag>flagged</tag><tag>flagged_by</tag>"));
    QVERIFY(editor.m_changes.at(0).change_data.get_string("flagged_by").startsWith("Ada Lovelace (ada), "));
    QCOMPARE(one->m_undo_list.size(), 4);
    QCOMPARE(one->m_undo_list.last().undo_data, QString());

    // After two undone steps a new change cuts them off.
    one->m_undo_position = 2;
    editor.set_undo_and_redo();
    QVERIFY(editor.m_redo_button->isEnabled());
    editor.add_change_to_queue("s-1", "ex One", "max_selections", "4", "max_selections", "0");
    // Steps 3 and 4 are cut off and the new one is added: 2 + 1 = 3. The position moves to the
    // end, which leaves nothing to redo.
    QCOMPARE(one->m_undo_list.size(), 3);
    QCOMPARE(one->m_undo_position, 3);
    QVERIFY(!editor.m_redo_button->isEnabled());

    // A read-only user, or a version that may not be edited, queues nothing.
    const int before = editor.m_changes.size();
    editor.m_version_read_only = true;
    editor.add_change_to_queue("s-3", "ex", "screen_id", "C", "", "");
    // The first lock is lifted again before the second is set, so that each of them is shown to
    // hold back the change alone.
    editor.m_version_read_only = false;
    editor.set_content_read_only(true);
    editor.add_change_to_queue("s-3", "ex", "screen_id", "C", "", "");
    QCOMPARE(editor.m_changes.size(), before);
}

// A size is two numbers with a small x between them, and each half falls back alone: "800x" keeps
// 800 and takes 300 as the height. Results are limited at both ends, as in 90000 to 4000 and 20 to
// 100.
void test_edit_frame::sizes_the_scenes_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("default_index");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("given") << "1024x768" << 0 << 1024 << 768;
    // The size 0 hands the choice to the station's default, here entry 1 of the list. An index
    // outside the list, such as 9, ends at 400 by 300.
    QTest::newRow("station default") << "0" << 1 << 1024 << 768;
    QTest::newRow("default out of the list") << "" << 9 << 400 << 300;
    QTest::newRow("capital X") << "800X600" << 0 << 400 << 300;
    QTest::newRow("width only") << "800x" << 0 << 800 << 300;
    QTest::newRow("height only") << "x600" << 0 << 400 << 600;
    QTest::newRow("clamped") << "90000x20" << 0 << 4000 << 100;
}

void test_edit_frame::sizes_the_scenes()
{
    QFETCH(QString, size);
    QFETCH(int, default_index);
    QFETCH(int, width);
    QFETCH(int, height);
    editor_fixture f;
    f.log_on(QString(), item("default_screen_size", QString::number(default_index)));
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(
        f.content("c-1", {}, item("options_and_buttons", item("screen_size", size))));
    // Opening the content has already set the size, so this is a second run over scenes that hold
    // their shades and outline.
    editor.apply_screen_size();
    QCOMPARE(editor.m_screen_width, width);
    QCOMPARE(editor.m_screen_height, height);
    // From 15 above the screen over the screen and, below it, the layout's property strip; the preview's
    // controls stand below its view, so its scene ends a margin below the screen.
    const QRectF rect = editor.m_layout_scene->sceneRect();
    QCOMPARE(rect.topLeft(), QPointF(0, -15));
    QVERIFY(rect.contains(QRectF(0, -15, width, height)));
    QVERIFY(rect.contains(editor.m_screen_controls_holder->sceneBoundingRect()));
    QCOMPARE(rect.bottom(), editor.m_screen_controls_holder->sceneBoundingRect().bottom() + 8);
    // For a height of 768 the preview scene runs from -15 to -15 + 768 + 8 = 761, while the
    // property strip in the layout scene begins at 768 + 7 = 775.
    QCOMPARE(editor.m_preview_scene->sceneRect(), QRectF(0, -15, width, height + 8));
    QVERIFY(!editor.m_preview_controls_frame->graphicsProxyWidget());
    // Called twice: one set of shades and one outline.
    QCOMPARE(editor.m_layout_shades.size(), 4);
    int rectangles = 0;
    for (QGraphicsItem* scene_item : editor.m_preview_scene->items())
        rectangles += scene_item->type() == QGraphicsRectItem::Type ? 1 : 0;
    // Four shades and one outline. If the second run had added its own set, there would be ten
    // rectangles.
    QCOMPARE(rectangles, 5);
    QCOMPARE(editor.m_screen_controls_holder->pos(), QPointF(0, height + 7));
}

// First fills the strip from two screens and checks that this queues nothing, then changes values
// through the controls and checks the queue, the screen's data and the undo steps.
void test_edit_frame::fills_the_property_strip_and_queues_its_changes()
{
    editor_fixture f;
    f.m_table->amend_record(screen_record("s-1", "c-1", "One", QString(),
                                          item("max_selections", "80") + item("score_max_type", "1") +
                                              item("max_score_limit", "5.00") + item("flagged", "2") +
                                              item("flagged_by", "<b>Bob</b> & co")));
    f.m_table->amend_record(screen_record("s-2", "c-1", "Two"));
    f.log_on();
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(f.content("c-1", {"s-1", "s-2"}));
    editor.m_tree->setCurrentItem(child_row(editor, 0, 1));
    // A screen without the keys: the defaults, and the maximum locked while there is no limit.
    QCOMPARE(editor.m_min_score_spin->value(), -9999.0);
    QCOMPARE(editor.m_max_score_spin->value(), 1.0);
    QVERIFY(!editor.m_max_score_spin->isEnabled());
    // The combo boxes show the item a missing value stands for.
    QCOMPARE(editor.m_screen_type_combo->currentData().toString(), QString("0"));
    QCOMPARE(editor.m_score_max_type_combo->currentData().toString(), QString("0"));
    QCOMPARE(zv_dump_plain(editor.m_flagged_box->toolTip()),
             f.m_specification.get_string("ob_flagged.tooltip"));
    // Filling the controls changes their values and so sends the same signals as a user would.
    // None of that may end up in the queue.
    QVERIFY(editor.m_changes.isEmpty());

    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    // The record asks for 80 but the control ends at 50. Showing the lower value must not count as
    // a change, which the empty queue below confirms.
    QCOMPARE(editor.m_max_selections_spin->value(), 50);
    QCOMPARE(editor.m_score_max_type_combo->currentIndex(), 1);
    // Who changed the flag is a station value: shown as text, whatever the tip's own text.
    const QString changed_by = f.m_specification.get_string("ob_flagged.changed_by") + " <b>Bob</b> & co";
    QVERIFY(zv_dump_plain(editor.m_flagged_box->toolTip()).endsWith(changed_by));
    editor.m_texts.set("ob_flagged.tooltip", QString());
    // The tip is put together when a screen is chosen, so the test goes away and back to have it
    // made anew with the emptied text.
    editor.m_tree->setCurrentItem(child_row(editor, 0, 1));
    editor.m_tree->setCurrentItem(child_row(editor, 0, 0));
    QCOMPARE(zv_dump_plain(editor.m_flagged_box->toolTip()).trimmed(), changed_by);
    QVERIFY(editor.m_changes.isEmpty());
    zv_screen* one = editor.m_screens.at(0).screens.at(0);
    editor.m_max_score_spin->setValue(7.5);
    // Two changes in a row give one queue entry with the last value, written with two decimals,
    // but two undo steps. The first goes back to 5.00 from the record and the second to 7.50.
    editor.m_max_score_spin->setValue(8);
    QCOMPARE(editor.m_changes.at(0).change_data.get_string("max_score_limit"), QString("8.00"));
    QCOMPARE(one->m_working_data.get_string("max_score_limit"), QString("8.00"));
    // Each step undoes to what the screen showed just before; the strip's changes are undone one by one.
    QCOMPARE(one->m_undo_list.at(0).undo_data, QString("5.00"));
    QCOMPARE(one->m_undo_list.at(1).undo_data, QString("7.50"));
    QVERIFY(one->m_undo_list.at(1).edit_point);
    QVERIFY(editor.m_undo_button->isEnabled());

    // A score limit type of 0 locks the maximum; a blocked screen takes nothing.
    editor.m_score_max_type_combo->setCurrentIndex(0);
    QVERIFY(!editor.m_max_score_spin->isEnabled());
    QCOMPARE(one->m_working_data.get_string("score_max_type"), QString("0"));
    // The list has no tag for max_selections yet, so if the blocked screen took the change below,
    // the list would grow.
    const QString list = editor.m_changes.at(0).change_list;
    one->m_blocked = true;
    editor.m_max_selections_spin->setValue(4);
    QCOMPARE(editor.m_changes.at(0).change_list, list);
}

// Counts the lines in the layout scene after each new spacing, set directly at first and then
// through the question for a custom value.
void test_edit_frame::draws_the_grid_and_asks_for_its_spacing()
{
    editor_fixture f;
    f.m_table->amend_record(screen_record("s-1", "c-1", "One"));
    f.log_on();
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(
        f.content("c-1", {"s-1"}, item("options_and_buttons", item("screen_size", "400x300"))));
    const auto lines = [&editor]() {
        int count = 0;
        // The scene holds other items too, so a grid line is known by its type together with its z
        // value of 20.
        for (QGraphicsItem* scene_item : editor.m_layout_scene->items())
            count += scene_item->type() == QGraphicsLineItem::Type && scene_item->zValue() == 20 ? 1 : 0;
        return count;
    };
    // 400 by 300: lines on the right and bottom edges too; below 20 no lines, but the screens are told.
    editor.grid_size_change(20);
    // 400 / 20 gives 20 lines across the width and 300 / 20 gives 15 down the height. The lines
    // start at 20 and not at 0, and the last ones lie on the edges at 400 and 300.
    QCOMPARE(lines(), 20 + 15);
    editor.grid_size_change(19);
    QCOMPARE(lines(), 0);
    QCOMPARE(editor.m_screens.at(0).screens.at(0)->m_grid, 19);

    QList<s_modal_request> asked;
    int answer = 0;
    // Answers the editor's modal questions in place of a user and keeps each request. An answer
    // above 0 counts as Ok with that value, while 0 stands for Cancel.
    zv_modal::set_handler([&](const s_modal_request& request) {
        asked << request;
        s_modal_answer reply;
        reply.button = answer > 0 ? QMessageBox::Ok : QMessageBox::Cancel;
        reply.value = answer;
        return reply;
    });
    answer = 100;
    // The slot is called by its name through Qt's meta-object system, so renaming it would not
    // break the build. The call would do nothing, and the lines would stay at 0 from the spacing
    // of 19.
    QMetaObject::invokeMethod(&editor, "grid_custom");
    QCOMPARE(lines(), 4 + 3);
    // After Cancel the spacing of 100 has to stay, with 400 / 100 = 4 and 300 / 100 = 3 lines as
    // before.
    answer = 0;
    QMetaObject::invokeMethod(&editor, "grid_custom");
    // The handler holds references to variables of this test and is not tied to the editor, so it
    // is taken off before they go.
    zv_modal::set_handler(nullptr);
    QCOMPARE(lines(), 4 + 3);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.first().kind, modal_integer);
    // The question starts at 25, and its lower limit of 20 is the smallest spacing at which lines
    // are drawn.
    QCOMPARE(asked.first().value, 25);
    QCOMPARE(asked.first().minimum, 20);
    QCOMPARE(asked.first().maximum, 200);
    QCOMPARE(asked.first().title, f.m_specification.get_string("ob_align.custom_grid_size_title"));
}

void test_edit_frame::names_screens_that_reuse_object_ids()
{
    editor_fixture f;
    f.m_table->amend_record(screen_record("s-a", "c-1", "A", text_object("zv_object-1", 0, 0)));
    f.m_table->amend_record(screen_record("s-b", "c-1", "B", text_object("zv_object-1", 0, 0)));
    f.m_table->amend_record(screen_record("s-c", "c-1", "C", text_object("zv_object-1", 0, 0)));
    f.m_table->amend_record(screen_record("s-d", "c-1", "D", text_object("zv_object-X", 0, 0)));
    f.log_on();
    zv_edit& editor = f.editor();
    // Without an open content there is nothing to compare, and the check says that it found no
    // repeats.
    QVERIFY(!editor.check_for_duplicate_objects_across_screens());
    QSignalSpy messages(&editor, &zv_edit::msg_display);
    // The first screen that uses an id is not named, only those that repeat it: A is left out, B
    // and C are listed, and D has an id of its own. One message covers them all.
    editor.display_versions_and_questions(f.content("c-1", {"s-a", "s-b", "s-c", "s-d"}));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().at(0).toString(),
             f.m_specification.get_string("publish.duplicate_object_id_warning") + " ex B, ex C");
    // Among many ids: a repeat far down another screen's list, and one within a single screen.
    QString many;
    // Screen E gets 300 ids, and F repeats the last of them, m299. A check that only looked at the
    // first objects of a screen would miss it.
    for (int i = 0; i < 300; ++i)
        many += text_object(QString("zv_object-m%1").arg(i), 0, 0);
    f.m_table->amend_record(screen_record("s-e", "c-2", "E", many));
    f.m_table->amend_record(screen_record(
        "s-f", "c-2", "F", text_object("zv_object-n", 0, 0) + text_object("zv_object-m299", 0, 0)));
    f.m_table->amend_record(screen_record(
        "s-g", "c-2", "G", text_object("zv_object-p", 0, 0) + text_object("zv_object-p", 0, 0)));
    f.m_table->amend_record(screen_record("s-h", "c-2", "H", text_object("zv_object-q", 0, 0)));
    // The records of c-2 were added after the first log-on, so a second one, with both contents
    // named, takes them in.
    f.log_on(QString(), QString(), true, {"c-1", "c-2"});
    messages.clear();
    editor.display_versions_and_questions(f.content("c-2", {"s-e", "s-f", "s-g", "s-h"}));
    QCOMPARE(messages.size(), 1);
    // G is named although it shares no id with another screen: zv_object-p appears twice within
    // it. E is the first to use m299 and H has no repeat, so neither is listed.
    QCOMPARE(messages.first().at(0).toString(),
             f.m_specification.get_string("publish.duplicate_object_id_warning") + " ex F, ex G");
}

void test_edit_frame::keeps_the_screens_in_the_listed_order()
{
    // Made in table order, kept in the list's order: an id listed twice takes its first place, and a
    // screen the list lacks comes last.
    editor_fixture f;
    for (const QString& zvid : {"s-a", "s-b", "s-c", "s-d"})
        f.m_table->amend_record(screen_record(zvid, "c-1", zvid.toUpper(), text_object("zv_object-1", 0, 0)));
    f.log_on();
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(f.content("c-1", {"s-c", "s-a", "s-c", "s-b"}));
    QStringList kept;
    // Version -1 is the entry of the next version. The list s-c, s-a, s-c, s-b gives s-c, s-a,
    // s-b, and then s-d, which is in the table but not in the list.
    for (const QPointer<zv_screen>& screen : editor.version_entry(-1)->screens)
        kept << screen->m_zvid;
    QCOMPARE(kept, QStringList({"s-c", "s-a", "s-b", "s-d"}));
}

// The light clear takes the content away but keeps the user's rights and the content's id. The
// full clear also drops those and the grid, and puts the editor back to how it was built.
void test_edit_frame::clears_in_two_depths()
{
    editor_fixture f;
    f.m_table->amend_record(screen_record("s-1", "c-1", "One"));
    f.log_on(QString(), item("results_tempate", item("t1", "Standard")));
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(f.content("c-1", {"s-1"}));
    // Set to false so that the check below can tell whether clear() really puts it back to true.
    editor.m_show_ticks = false;
    editor.clear(false);
    QVERIFY(!editor.m_read_only);
    QCOMPARE(editor.m_content_id, QString("c-1"));
    QCOMPARE(editor.m_current_version, -2);
    QVERIFY(editor.m_content_record.m_text.isEmpty());
    QVERIFY(editor.m_show_ticks);
    QVERIFY(QFile::exists(editor.cid_hash_path()));

    editor.grid_size_change(20);
    editor.clear(true);
    QVERIFY(editor.m_read_only);
    QVERIFY(editor.m_updating);
    QVERIFY(editor.m_content_id.isEmpty());
    QCOMPARE(editor.m_grid_size, 0);
    // The index file goes only once the index proved stale.
    QVERIFY(QFile::exists(editor.cid_hash_path()));
    // The mark is set by hand, as this content gives no reason for it. The same call as before now
    // deletes the index file.
    editor.m_cid_hash_stale = true;
    editor.clear(true);
    QVERIFY(!QFile::exists(editor.cid_hash_path()));
}

void test_edit_frame::lets_the_last_open_screens_go_together()
{
    editor_fixture f;
    for (const char* id : {"s-1", "s-2", "s-3"})
        f.m_table->amend_record(screen_record(id, "c-1", id));
    f.log_on(QString(), QString());
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(f.content("c-1", {"s-1", "s-2", "s-3"}));
    // A copy of the list with guarded pointers: it outlives the editor's own list, and each
    // pointer turns null when its screen is destroyed.
    QList<QPointer<zv_screen>> first = editor.version_entry(-1)->screens;
    QCOMPARE(first.size(), 3);

    // Opened again: the last open's screens go once their timers have run, one of them gone before.
    editor.display_versions_and_questions(f.content("c-1", {"s-1", "s-2", "s-3"}));
    // Right after the second open the old screens are all still there, since they are not deleted
    // within the call.
    QVERIFY(first.at(0) && first.at(1) && first.at(2));
    // One screen is destroyed early, so the later clearing meets a pointer that is already null
    // and must still remove the other two.
    delete first.at(1).data();
    QTRY_VERIFY(!first.at(0) && !first.at(2));
    QCOMPARE(editor.version_entry(-1)->screens.size(), 3);
    // The new entry must hold three screens of its own, none of them taken over from the open
    // before.
    for (const QPointer<zv_screen>& screen : editor.version_entry(-1)->screens)
        QVERIFY(screen && !first.contains(screen));
}

// The editor has to hear a screen's changes from the moment it is made and not only once its
// objects are built or shown.
void test_edit_frame::hears_a_screen_never_shown()
{
    editor_fixture f;
    f.m_table->amend_record(screen_record("s-1", "c-1", "One"));
    f.m_table->amend_record(screen_record("s-2", "c-1", "Two"));
    f.log_on();
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(f.content("c-1", {"s-1", "s-2"}));
    zv_screen* two = editor.version_entry(-1)->screens.at(1);
    QVERIFY(!two->objects_built());

    // Unblocked as if shown, yet never built: nothing it signals may be lost.
    two->m_blocked = false;
    // Its first change and its next reach the editor once each.
    two->object_change("screen_id", "Second", "screen_id", "Two");
    // One entry after the first change and still one after the second, with both tags in it. A
    // signal that came twice would show in the undo list, which has to hold exactly one step for
    // each change.
    QCOMPARE(editor.m_changes.size(), 1);
    QCOMPARE(editor.m_changes.at(0).change_data.get_string("screen_id"), QString("Second"));
    two->object_change("max_selections", "3", "max_selections", "0");
    QCOMPARE(editor.m_changes.size(), 1);
    QCOMPARE(editor.m_changes.at(0).change_list, QString("<tag>screen_id</tag><tag>max_selections</tag>"));
    QCOMPARE(two->m_undo_list.size(), 2);
}

QTEST_MAIN(test_edit_frame)
#include "test_edit_frame.moc"
