// The content editor inside a real content page of a real view on the personal database, in a
// temporary home: its text store, the seed's content opened in the tree, a screen chosen and shown in
// the layout scene, an object moved, queued, saved and confirmed by the local feed, the settings kept by
// the page, the clear, and the saved edit still there after a restart.
#include "../common/zv_dialog_answers.h"
#include "../common/zv_kill_child.h"
#include "../common/zv_page_fixture.h"
#include "../common/zv_station_view.h"
#include "../common/zv_test_grab.h"
#include "../common/zv_test_home.h"
#include "editor_fixture.h"
#include "zv_action.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_modal.h"
#include "zv_page_content.h"
#include "zv_password_store.h"
#include "zv_save_queue.h"
#include "zv_screen_transfer.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

class test_edit_page : public QObject, zv_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up());
        zv_answer_every_question_yes();
    }
    void cleanupTestCase() { zv_modal::set_handler(nullptr); }

    void edits_the_seed_content_in_the_screens_tab();
    void draws_the_sample_screen_in_the_default_style();
    void keeps_the_saved_edit_after_a_restart();
    void refuses_what_a_station_refuses();
    void adds_and_deletes_screens_on_the_personal_database();
    void keeps_unsent_screen_changes_through_a_kill();
    void keeps_typed_screen_and_template_names_through_a_restart();
    void offers_the_seed_templates_in_the_screen_menu();
    void keeps_an_undone_screen_deletion_after_a_reopen();
    void opens_a_large_content_a_slice_a_turn_data();
    void opens_a_large_content_a_slice_a_turn();

private:
    // A real view of the personal database in the test's home, and its content page.
    using local_view = zv_page_client<zv_page_content>;
    local_view open_local() { return open_personal<zv_page_content>("page_content"); }
    // Shows the seed's sample in the page's editor with the first screen of its next version chosen; that
    // version's row of the tree.
    QTreeWidgetItem* choose_first_sample_screen(zv_page_content* page)
    {
        page->view_button_slot(m_sample);
        QTreeWidgetItem* next = page->m_edit->m_tree->topLevelItem(0);
        page->m_edit->m_tree->setCurrentItem(next->child(0));
        return next;
    }

    QString m_moved;
    QString m_left_tag;
    QString m_sample;
};

void test_edit_page::edits_the_seed_content_in_the_screens_tab()
{
    local_view opened = open_local();
    zv_connect* connection = opened.connection.get();
    zv_page_content* page = opened.page;
    QVERIFY(page);
    zv_edit* editor = page->m_edit;
    QVERIFY(editor);
    QCOMPARE(page->m_tabs->widget(3)->findChild<zv_edit*>(), editor);

    // The editor's store holds the page's texts, its own and those of the screen library.
    for (const char* key : {"ob_zoom.zoom_in", "ob_results_text.selected", "results_rules_table_widths",
                            "publish.comms_prob", "ob_edit.group", "next_version_label",
                            "details_have_changed_warning", "individual_save_button_label"})
        QVERIFY2(!editor->m_texts.get_string(QString::fromLatin1(key)).isEmpty(), key);
    QVERIFY(!editor->m_station_connection);
    QVERIFY(!editor->m_read_only);
    // The new-version question is titled with it.
    QCOMPARE(editor->m_connection_name, QString("Mine"));

    // The seed's sample content: its welcome and question screens in the tree under the next version.
    QCOMPARE(page->m_found_table->rowCount(), 1);
    const QString sample = page->m_found_table->item(0, 0)->text();
    page->view_button_slot(sample);
    QVERIFY(page->m_tabs->isTabEnabled(3));
    QCOMPARE(editor->m_content_id, sample);
    QCOMPARE(editor->m_tree->heading(), page->m_content_records.at(page->m_shown_record).name);
    QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
    QCOMPARE(next->childCount(), 2);
    QCOMPARE(next->child(0)->text(0), QString("Welcome"));
    QCOMPARE(next->child(1)->text(0), QString("Question"));

    // Chosen, the screen shows its text and its start button in the layout scene.
    page->m_tabs->setCurrentIndex(3);
    editor->m_tree->setCurrentItem(next->child(0));
    zv_screen* screen = editor->shown_screen();
    QVERIFY(screen);
    QCOMPARE(screen->object_count(), 2);
    QCOMPARE(screen->objects().last()->m_type, int(zvob_start_button));
    const QString object = screen->objects().first()->m_id;
    int shown = 0;
    for (QGraphicsItem* scene_item : editor->m_layout_scene->items())
        shown += scene_item->data(0).toString() == object ? 1 : 0;
    QVERIFY(shown > 0);
    QVERIFY(editor->m_tabs->currentIndex() == 2 || editor->m_tabs->currentIndex() == 3);

    // Moved, the object's new place waits in the editor's queue.
    screen->select_items({object});
    screen->key_move(common_left_change, 10);
    screen->key_move_complete();
    QCOMPARE(editor->m_changes.size(), 1);
    QCOMPARE(editor->m_changes.first().zvid, screen->m_zvid);
    QVERIFY(editor->m_changes.first().change_list.contains(object));
    const QString left_tag = object + ".position.left";
    const QString moved = editor->m_changes.first().change_data.get_string(left_tag);
    QCOMPARE(moved.toInt(), screen->m_saved_data.get_string(left_tag).toInt() + 10);

    // Saved on the personal database: the local feed confirms the value at once and the screen keeps it
    // as saved; the record in the table holds it.
    page->save_button_slot();
    QVERIFY(editor->m_changes.isEmpty());
    QVERIFY(editor->in_flight().isEmpty());
    QCOMPARE(screen->m_saved_data.get_string(left_tag), moved);
    QCOMPARE(zv_string(connection->m_content_edit->get_record(screen->m_zvid)).get_string(left_tag), moved);

    // The page keeps the editor's settings; its clear empties the editor.
    QVERIFY(page->find_display_level().contains("<screens_tab><screen_splitter_size>"));
    page->clear();
    QVERIFY(editor->m_content_id.isEmpty());
    QVERIFY(editor->m_read_only);
    QCOMPARE(editor->m_tree->heading(), m_specification.get_string("scns_versions_and_screens.column_label"));
    m_moved = moved;
    m_left_tag = left_tag;
    m_sample = sample;
}

// A new user's first screen: the seed's sample opened in a shown view loads the installed default
// style, and its welcome text is drawn inside the text object's box.
void test_edit_page::draws_the_sample_screen_in_the_default_style()
{
    local_view opened = open_local();
    zv_page_content* page = opened.page;
    QVERIFY(page);
    zv_edit* editor = page->m_edit;
    page->view_button_slot(page->m_found_table->item(0, 0)->text());
    opened.view->m_stack->setCurrentWidget(page);
    page->m_tabs->setCurrentIndex(3);
    opened.view->resize(1200, 800);
    opened.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(opened.view.get()));
    editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0)->child(0));
    editor->m_tabs->setCurrentIndex(2);
    QTRY_COMPARE_WITH_TIMEOUT(editor->m_style.first_text, QString("zovira_default"), 60000);
    QVERIFY(editor->m_style.style_folder.startsWith(opened.connection->m_database_cache.db_folder));

    // The text object's box as drawn, once it has faded in: its text leaves darker pixels on the light
    // page.
    const QString object = editor->shown_screen()->objects().first()->m_id;
    QGraphicsItem* text = nullptr;
    for (QGraphicsItem* scene_item : editor->m_layout_scene->items())
        if (scene_item->data(0).toString() == object)
            text = scene_item;
    QVERIFY(text);
    QTRY_COMPARE_WITH_TIMEOUT(text->opacity(), 1.0, 20000);
    const QRectF drawn = text->sceneBoundingRect();
    const QImage image = editor->m_layout_view->viewport()->grab().toImage();
    QVERIFY(image.save(zv_test_grab_folder(QStringLiteral(ZV_BINARY_DIR), "editor_grabs") +
                       "/sample_screen.png"));
    const QRect box =
        editor->m_layout_view->mapFromScene(drawn).boundingRect() & image.rect().adjusted(0, 0, -1, -1);
    QVERIFY(!box.isEmpty());
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            dark += QColor(image.pixel(x, y)).lightness() < 180 ? 1 : 0;
    QVERIFY2(dark > 50, qPrintable(QString::number(dark)));
}

void test_edit_page::keeps_the_saved_edit_after_a_restart()
{
    QVERIFY(!m_moved.isEmpty());
    local_view opened = open_local();
    zv_page_content* page = opened.page;
    QVERIFY(page);
    page->view_button_slot(m_sample);
    zv_edit* editor = page->m_edit;
    QCOMPARE(editor->m_screens.size(), 1);
    QCOMPARE(editor->m_screens.first().screens.size(), 2);
    QCOMPARE(editor->m_screens.first().screens.first()->m_saved_data.get_string(m_left_tag), m_moved);
}

// The personal database refuses the requests a station refuses, the whole request at once, and the
// editor's changes wait in its queue again: a change of a screen's content and a new screen whose zvid
// is another content's screen.
void test_edit_page::refuses_what_a_station_refuses()
{
    QVERIFY(!m_sample.isEmpty());
    local_view opened = open_local();
    zv_connect* connection = opened.connection.get();
    zv_page_content* page = opened.page;
    QVERIFY(page);
    page->view_button_slot(m_sample);
    zv_edit* editor = page->m_edit;
    zv_screen* screen = editor->m_screens.first().screens.first();
    const QString zvid = screen->m_zvid;
    const QString before = connection->m_content_edit->get_record(zvid);
    editor->add_change_to_queue(zvid, screen->m_screen_reference, "max_selections", "9", "", "");
    editor->add_change_to_queue(zvid, screen->m_screen_reference, "content_id", "c-other", "", "");
    page->save_button_slot();
    QCOMPARE(connection->m_content_edit->get_record(zvid), before);
    QVERIFY(editor->in_flight().isEmpty());
    QCOMPARE(editor->m_changes.size(), 1);
    QCOMPARE(editor->m_changes.first().change_data.get_string("max_selections"), QString("9"));
    // Set back to what is stored, the changes go at the next save, from the file too.
    for (const char* tag : {"max_selections", "content_id"})
        editor->add_change_to_queue(zvid, screen->m_screen_reference, tag, zv_string(before).get_string(tag),
                                    "", "");
    page->save_button_slot();
    QVERIFY(editor->m_changes.isEmpty());
    QVERIFY(!QFile::exists(editor->m_unsent->file_path()));

    zv_string taken(before);
    taken.set("content_id", "c-other");
    editor->send_new_screen(taken, 20000);
    QCOMPARE(connection->m_content_edit->get_record(zvid), before);
}

// A fresh personal database offers a question, a title and a drag screen at once; a screen made from
// one keeps its links to its own renewed objects.
void test_edit_page::offers_the_seed_templates_in_the_screen_menu()
{
    QVERIFY(!m_sample.isEmpty());
    local_view opened = open_local();
    zv_page_content* page = opened.page;
    QVERIFY(page);
    QTreeWidgetItem* next = choose_first_sample_screen(page);
    zv_edit* editor = page->m_edit;
    QVERIFY(editor->m_screen_button && editor->m_screen_button->menu());
    QStringList offered;
    QString question;
    for (QAction* action : editor->m_screen_button->menu()->actions()) {
        offered << action->text();
        if (auto* item = qobject_cast<zv_action*>(action); item && action->text() == "Question screen")
            question = item->m_id;
    }
    for (const char* name : {"Question screen", "Title screen", "Drag screen"})
        QVERIFY2(offered.contains(QString::fromLatin1(name)), qPrintable(offered.join('|')));
    QVERIFY(!question.isEmpty());

    const int screens = next->childCount();
    editor->create_screen(question, 0);
    QCOMPARE(next->childCount(), screens + 1);
    zv_screen* screen = editor->shown_screen();
    QVERIFY(screen);
    QCOMPARE(screen->object_count(), 3);
    QString answer_link;
    QStringList ids;
    for (const QPointer<zv_object>& object : screen->objects()) {
        ids << object->m_id;
        if (object->m_working_data.get_int("otype") == 6)
            answer_link = object->m_working_data.get_string("text_link");
    }
    QVERIFY(!ids.contains("zv_object-q1text"));
    QVERIFY2(ids.contains(answer_link), qPrintable(answer_link));
    QCOMPARE(screen->m_saved_data.get_clean_list("results_text_list", ";").size(), 3);

    // The drag screen: its title, two target boxes and two answers, drawn in the layout.
    QString drag;
    for (QAction* action : editor->m_screen_button->menu()->actions())
        if (auto* item = qobject_cast<zv_action*>(action); item && action->text() == "Drag screen")
            drag = item->m_id;
    page->m_tabs->setCurrentIndex(3);
    editor->m_tabs->setCurrentIndex(2);
    editor->create_screen(drag, 0);
    editor->m_tree->setCurrentItem(next->child(next->childCount() - 1));
    zv_screen* dragged = editor->shown_screen();
    QVERIFY(dragged && dragged != screen);
    QCOMPARE(dragged->object_count(), 5);
    // Each of them is drawn in the layout scene.
    for (const QPointer<zv_object>& object : dragged->objects()) {
        int shown = 0;
        for (QGraphicsItem* scene_item : editor->m_layout_scene->items())
            shown += scene_item->data(0).toString() == object->m_id && scene_item->isVisible() ? 1 : 0;
        QVERIFY2(shown > 0, qPrintable(object->m_id));
    }
}

void test_edit_page::adds_and_deletes_screens_on_the_personal_database()
{
    QVERIFY(!m_sample.isEmpty());
    local_view opened = open_local();
    zv_page_content* page = opened.page;
    QVERIFY(page);
    QTreeWidgetItem* next = choose_first_sample_screen(page);
    zv_edit* editor = page->m_edit;
    zv_dialog_answers answers;
    const int seeded_screens = next->childCount();

    // A blank screen: stored locally, back at once, the current row.
    editor->create_screen(QString(), 0);
    QCOMPARE(next->childCount(), seeded_screens + 1);
    auto* made = static_cast<zv_tree_item*>(editor->m_tree->currentItem());
    QVERIFY(made && made->parent() == next && next->indexOfChild(made) > 0);
    const QString created = made->m_id;
    QVERIFY(!opened.connection->m_content_edit->get_record(created).isEmpty());
    QVERIFY(editor->pending_screens().isEmpty());
    // A duplicate and a paste of the clipboard file, and an import of an exported file.
    editor->m_tree->clearSelection();
    next->child(0)->setSelected(true);
    editor->duplicate_screen(QString(), 0);
    QCOMPARE(next->childCount(), seeded_screens + 2);
    editor->paste_screens(true);
    const int before_import = seeded_screens + 3;
    QCOMPARE(next->childCount(), before_import);
    const QString exported = m_home.path() + "/page_export.zvsc";
    answers.paths = QStringList{exported, exported};
    editor->export_screens();
    editor->import_screens();
    QCOMPARE(next->childCount(), 2 * before_import);
    QVERIFY(!editor->m_import_running);
    // Version-3 screens.
    const QString v3 = m_home.path() + "/page_v3.txt";
    QVERIFY(editor_test::write_v3_screen(v3, "Old one",
                                         int(m_specification.get_int("import_v3_screens.addend", 0))));
    answers.paths = QStringList{v3};
    editor->import_v3_screens();
    QCOMPARE(next->childCount(), 2 * before_import + 1);
    QCOMPARE(next->child(2 * before_import)->text(0), QString("Old one"));
    // A template, back in the screen menu.
    editor->m_tree->setCurrentItem(next->child(0));
    answers.texts = QStringList{"Page template"};
    const int seeded = int(editor->m_templates.size());
    editor->save_as_template();
    QCOMPARE(int(editor->m_templates.size()), seeded + 1);
    // A deletion, saved: the record's status and the content's screen order.
    editor->m_tree->clearSelection();
    for (int i = 0; i < next->childCount(); ++i)
        if (static_cast<zv_tree_item*>(next->child(i))->m_id == created)
            next->child(i)->setSelected(true);
    editor->delete_screen();
    QCOMPARE(next->childCount(), 2 * before_import);
    QCOMPARE(zv_string(opened.connection->m_content_edit->get_record(created)).get_string("status"),
             QString("-1"));
    const zv_string record(opened.connection->m_content_records->get_record(m_sample));
    QCOMPARE(record.get_clean_list("screen_list", ",").size(), 2 * before_import);
    QVERIFY(!record.get_string("screen_list").contains(created));
    QFile::remove(zv_screen_transfer::clipboard_path());
}

// A screen change typed on the personal database and never saved survives a kill of the program
// (SIGKILL): the next start offers it again and saves it into the table.
void test_edit_page::keeps_unsent_screen_changes_through_a_kill()
{
    QVERIFY(!m_sample.isEmpty());
    QString screen_zvid;
    {
        local_view opened = open_local();
        QVERIFY(opened.page);
        opened.page->view_button_slot(m_sample);
        screen_zvid = opened.page->m_edit->m_screens.first().screens.first()->m_zvid;
    }
    QVERIFY(zv_run_and_kill({personal_folder(), QString(), "screen:" + m_sample,
                             screen_zvid + "|screen_id|Renamed before the kill"}));
    local_view opened = open_local();
    zv_edit* editor = opened.page->m_edit;
    QCOMPARE(editor->m_changes.size(), 1);
    QCOMPARE(editor->m_changes.first().change_data.get_string("screen_id"),
             QString("Renamed before the kill"));
    opened.page->view_button_slot(m_sample);
    opened.page->check_for_save(false);
    QVERIFY(editor->m_changes.isEmpty() && editor->in_flight().isEmpty());
    QCOMPARE(zv_string(opened.connection->m_content_edit->get_record(screen_zvid)).get_string("screen_id"),
             QString("Renamed before the kill"));
    QVERIFY(!QFile::exists(editor->m_unsent->file_path()));
}

// A screen renamed and a template saved under names that look like markup, through the real page and
// the personal database: each stored once in the stored form of typed text, and after a restart shown
// exactly as typed, a pasted copy's name included.
void test_edit_page::keeps_typed_screen_and_template_names_through_a_restart()
{
    QVERIFY(!m_sample.isEmpty());
    const QString typed = "A & B </s_name></c_edit0> <b>x</b> &amp;";
    const QString template_name = "T <1> & 2";
    QString renamed;
    int rows = 0;
    {
        local_view opened = open_local();
        QTreeWidgetItem* next = choose_first_sample_screen(opened.page);
        zv_edit* editor = opened.page->m_edit;
        renamed = static_cast<zv_tree_item*>(next->child(0))->m_id;
        next->child(0)->setText(0, typed);
        QCOMPARE(next->child(0)->text(0), typed);
        opened.page->save_button_slot();
        QVERIFY(editor->m_changes.isEmpty());
        QCOMPARE(zv_string(opened.connection->m_content_edit->get_record(renamed)).get_string("screen_id"),
                 zv_string::stored_text(typed));
        zv_dialog_answers answers;
        answers.texts = QStringList{template_name};
        const int templates = int(editor->m_templates.size());
        editor->save_as_template();
        QCOMPARE(int(editor->m_templates.size()), templates + 1);
        QCOMPARE(editor->m_templates
                     .filter("<template_name>" + zv_string::stored_text(template_name) + "</template_name>")
                     .size(),
                 1);
        editor->m_tree->clearSelection();
        next->child(0)->setSelected(true);
        rows = next->childCount();
        editor->duplicate_screen(QString(), 0);
        QCOMPARE(next->childCount(), ++rows);
        QFile::remove(zv_screen_transfer::clipboard_path());
    }
    local_view again = open_local();
    again.page->view_button_slot(m_sample);
    zv_edit* editor = again.page->m_edit;
    QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
    QCOMPARE(next->childCount(), rows);
    QCOMPARE(static_cast<zv_tree_item*>(next->child(0))->m_id, renamed);
    QCOMPARE(next->child(0)->text(0), typed);
    // The copy's name is taken, so it is renamed; whatever it became reads back as it was stored.
    const QString copy = static_cast<zv_tree_item*>(next->child(rows - 1))->m_id;
    QCOMPARE(next->child(rows - 1)->text(0),
             zv_string::typed_text(
                 zv_string(again.connection->m_content_edit->get_record(copy)).get_string("screen_id")));
    QStringList menu_texts;
    editor->create_screen_menu();
    QVERIFY(editor->m_screen_button && editor->m_screen_button->menu());
    for (QAction* action : editor->m_screen_button->menu()->findChildren<QAction*>())
        menu_texts << action->text();
    QVERIFY2(menu_texts.contains(template_name) ||
                 menu_texts.contains(QString(template_name).replace("&", "&&")),
             qPrintable(menu_texts.join(" | ")));
}

// A screen deleted (stored at once), the deletion undone and saved: the reopened database holds it,
// in the content's order.
void test_edit_page::keeps_an_undone_screen_deletion_after_a_reopen()
{
    QVERIFY(!m_sample.isEmpty());
    zv_dialog_answers answers;
    QString made;
    {
        local_view opened = open_local();
        QTreeWidgetItem* next = choose_first_sample_screen(opened.page);
        zv_edit* editor = opened.page->m_edit;
        editor->create_screen(QString(), 0);
        auto* row = static_cast<zv_tree_item*>(editor->m_tree->currentItem());
        QVERIFY(row && row->parent() == next);
        made = row->m_id;
        editor->m_tree->clearSelection();
        row->setSelected(true);
        editor->delete_screen();
        QCOMPARE(zv_string(opened.connection->m_content_edit->get_record(made)).get_string("status"),
                 QString("-1"));
        QVERIFY(editor->m_undo_button->isEnabled());
        editor->m_undo_button->click();
        opened.page->save_button_slot();
        QVERIFY(editor->m_changes.isEmpty() && editor->in_flight().isEmpty());
    }
    local_view opened = open_local();
    QTreeWidgetItem* next = choose_first_sample_screen(opened.page);
    QCOMPARE(zv_string(opened.connection->m_content_edit->get_record(made)).get_string("status"),
             QString("1"));
    QVERIFY(zv_string(opened.connection->m_content_records->get_record(m_sample))
                .get_clean_list("screen_list", ",")
                .contains(made));
    bool shown = false;
    for (int i = 0; i < next->childCount(); ++i)
        shown = shown || static_cast<zv_tree_item*>(next->child(i))->m_id == made;
    QVERIFY(shown);
}

void test_edit_page::opens_a_large_content_a_slice_a_turn_data()
{
    QTest::addColumn<int>("screens");
    // 2,000 screens were once made in one turn, blocking the window for up to 400 ms.
    QTest::newRow("2,000 screens") << 2000;
    QTest::newRow("5,000 screens") << 5000;
}

// A content of thousands of screens opens a slice an event-loop turn: the window answers meanwhile, the
// editor takes no input and holds no half-made tree until the last slice, then shows every screen in the
// content's order (not the table's), a feed entry that came meanwhile applied; the content's name typed
// in the found list meanwhile is saved and kept over a reopen.
void test_edit_page::opens_a_large_content_a_slice_a_turn()
{
    QVERIFY(!m_sample.isEmpty());
    QFETCH(int, screens);
    const int repeated = screens * 4 / 5;
    QStringList order;
    QString hash_file;
    // One text object a screen; the screen made repeated-th has the first one's id.
    const auto one_object = [](int number) {
        const QString id = QStringLiteral("zv_object-large-%1").arg(number);
        return editor_test::item(id, editor_test::item("otype", "1") + editor_test::item("zvml", "Text"));
    };
    {
        local_view opened = open_local();
        zv_connect* connection = opened.connection.get();
        zv_string record(connection->m_content_records->get_record(m_sample));
        record.set("zvid", "c-large");
        record.set("name", "Large exam");
        record.set("cuid", "lx");
        for (int i = 0; i < screens; ++i) {
            const QString zvid = QStringLiteral("s-large-%1").arg(i);
            connection->m_content_edit->amend_record(
                editor_test::item("zvid", zvid) + editor_test::item("content_id", "c-large") +
                editor_test::item("status", "1") +
                editor_test::item("screen_id", QStringLiteral("Screen %1").arg(i)) +
                editor_test::item("object_list", one_object(i == repeated ? 0 : i)));
            order.prepend(zvid);
        }
        record.set("screen_list", order.join(','));
        connection->m_content_records->amend_record(record.m_text);
        connection->m_content_edit->flush();
        connection->m_content_records->flush();
        hash_file = opened.page->m_edit->cid_hash_path();
    }
    // The content index is made again from the table at the next log-on.
    QVERIFY(QFile::remove(hash_file));

    {
        local_view opened = open_local();
        zv_page_content* page = opened.page;
        QVERIFY(page);
        zv_edit* editor = page->m_edit;
        QSignalSpy filled(editor, &zv_edit::filled_signal);
        QSignalSpy messages(editor, &zv_edit::msg_display);
        const int row = zv_found_row(page->m_found_table, QString("Large exam"));
        QVERIFY(row >= 0);
        // Each turn until the last slice: the editor shut; while the screens are made, a slice a turn,
        // no tree row and no screen list. At the third turn, another author's change of a screen made
        // already comes from the feed, and the content's name is typed and saved: both while it opens,
        // however fast the machine makes the slices.
        int turns = 0;
        int making_turns = 0;
        int half_made_turns = 0;
        bool came_meanwhile = false;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            ++turns;
            if (!editor->filling())
                return;
            if (editor->m_screens.isEmpty())
                ++making_turns;
            if (editor->isEnabled() ||
                (editor->m_screens.isEmpty() && editor->m_tree->topLevelItemCount() != 0))
                ++half_made_turns;
            if (turns == 3) {
                editor->update_data(editor_test::feed("s-large-0", {"max_selections"},
                                                      editor_test::item("max_selections", "7")));
                page->m_found_table->item(row, 2)->setText("Large exam, renamed while it opens");
                page->save_button_slot();
                came_meanwhile = true;
            }
        });
        ticker.start(0);
        page->view_button_slot("c-large");
        QCOMPARE(editor->m_content_id, QString("c-large"));
        QVERIFY(editor->filling());
        QVERIFY(!editor->isEnabled());
        QCOMPARE(editor->m_tree->topLevelItemCount(), 0);
        QVERIFY(filled.count() == 1 || filled.wait(120000));
        const int filled_at = turns;
        ticker.stop();
        QVERIFY(came_meanwhile);
        QCOMPARE(half_made_turns, 0);
        QVERIFY2(making_turns >= screens / zv_edit::fill_slice_screens - 1,
                 qPrintable(QString::number(making_turns)));
        QVERIFY2(filled_at > screens / zv_edit::fill_slice_screens, qPrintable(QString::number(filled_at)));
        QVERIFY(!editor->filling());
        QVERIFY(editor->isEnabled());
        QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
        QVERIFY(next);
        QCOMPARE(next->childCount(), screens);
        for (int i = 0; i < screens; ++i)
            QCOMPARE(static_cast<zv_tree_item*>(next->child(i))->m_id, order.at(i));
        QCOMPARE(editor->m_screens.first().screens.size(), screens);
        QCOMPARE(editor->m_screens.first().screens.first()->m_zvid, order.first());
        QCOMPARE(editor->m_screens.first().screens.last()->m_zvid, QString("s-large-0"));
        QCOMPARE(editor->m_screens.first().screens.last()->m_saved_data.get_string("max_selections"),
                 QString("7"));
        QCOMPARE(page->m_found_table->item(row, 2)->text(), QString("Large exam, renamed while it opens"));
        // The id used twice is named at the screen that repeats it in the content's order.
        QStringList said;
        for (const QList<QVariant>& message : qAsConst(messages))
            said << message.at(0).toString();
        const QString warning = m_specification.get_string("publish.duplicate_object_id_warning");
        QCOMPARE(said.filter(warning), QStringList(warning + " lx Screen 0"));
    }
    local_view again = open_local();
    QCOMPARE(zv_string(again.connection->m_content_records->get_record("c-large")).get_string("name"),
             QString("Large exam, renamed while it opens"));
}

QTEST_MAIN(test_edit_page)
#include "test_edit_page.moc"
