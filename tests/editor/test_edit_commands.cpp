// The editor's commands on the shown screen: the Edit menu's calls (layout tab only), the view options,
// the preview's answers, reset and mark, the paste box's menu and paste, and unique screen names.
#include "../common/zv_dialog_answers.h"
#include "../common/zv_main_window.h"
#include "editor_fixture.h"
#include "zv_graphics_text_item.h"
#include "zv_object.h"
#include "zv_paste_box.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QAction>
#include <QCheckBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextCursor>

using namespace editor_test;

namespace {

struct loaded
{
    editor_fixture f;
    zv_edit* editor = nullptr;

    loaded()
    {
        f.m_table->amend_record(screen_record(
            "s-1", "c-1", "One", text_object("zv_object-a", 10, 10) + text_object("zv_object-b", 30, 80)));
        f.m_table->amend_record(screen_record("s-2", "c-1", "Two"));
        editor = &f.editor();
        f.log_on();
        editor->display_versions_and_questions(f.content("c-1", {"s-1", "s-2"}));
        editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0)->child(0));
    }
    zv_screen* shown() const { return editor->shown_screen(); }
};

} // namespace

class test_edit_commands : public QObject
{
    Q_OBJECT

private slots:
    void takes_edit_menu_calls_on_the_layout_tab_only();
    void undoes_deleting_the_shown_screen_with_its_key();
    void turns_view_options_over();
    void shows_answers_resets_and_marks_the_preview();
    void pastes_from_the_paste_box();
    void renames_reorders_and_ticks_in_the_tree();
    void queues_a_name_being_typed_until_its_commit();
    void asks_before_another_version_becomes_current();
    void creates_each_kind_of_object_data();
    void creates_each_kind_of_object();
    void places_new_objects_where_they_cover_nothing();
    void makes_unique_screen_names_data();
    void makes_unique_screen_names();
};

// Through the real main window, whose Edit menu holds Delete and Backspace: they delete the selected
// objects on the layout tab only, and while a text object's text is edited they are the text's.
void test_edit_commands::takes_edit_menu_calls_on_the_layout_tab_only()
{
    loaded l;
    QVERIFY(l.shown());
    zv_test_main_window main;
    QVERIFY(main.hold(l.editor));
    l.editor->m_tabs->setCurrentIndex(0);
    l.shown()->select_items({"zv_object-a"});
    QVERIFY(main.choose(l.editor->m_tabs, 1, "ob_edit.delete"));
    QCOMPARE(l.shown()->object_count(), 2);
    l.editor->m_tabs->setCurrentIndex(2);
    zv_object* text = l.shown()->find_object("zv_object-b");
    QVERIFY(text);
    zv_graphics_text_item* item = text->edit_text_item();
    item->set_selected(true, true);
    // Its Edit button is in the view, which a user's click gives the focus; the keys come in there.
    l.editor->m_layout_view->setFocus(Qt::MouseFocusReason);
    text->edit_button_pressed();
    QVERIFY(item->m_editor);
    QTest::keyClicks(l.editor->m_layout_view, "xy");
    const QString typed = item->m_editor->toPlainText();
    main.press(l.editor->m_layout_view, Qt::Key_Backspace);
    QCOMPARE(l.shown()->object_count(), 2);
    QCOMPARE(item->m_editor->toPlainText().size(), typed.size() - 1);
    text->end_editing(true);
    l.shown()->select_items({"zv_object-a"});
    main.press(l.editor->m_layout_view, Qt::Key_Delete);
    QCOMPARE(l.shown()->object_count(), 1);
    QVERIFY(!l.editor->m_changes.isEmpty());
    // While the editor fills itself, changing commands do nothing.
    l.editor->m_updating = true;
    l.shown()->select_items({"zv_object-b"});
    l.editor->edit_call("r");
    QCOMPARE(l.shown()->object_count(), 1);
}

// Ctrl+Z pressed in the real main window right after the shown screen is deleted brings it back, in its
// place.
void test_edit_commands::undoes_deleting_the_shown_screen_with_its_key()
{
    loaded l;
    zv_test_main_window main;
    QVERIFY(main.hold(l.editor));
    zv_dialog_answers answers;
    QTreeWidgetItem* next = l.editor->m_tree->topLevelItem(0);
    QCOMPARE(l.shown()->m_zvid, QString("s-1"));
    l.editor->m_tree->clearSelection();
    next->child(0)->setSelected(true);
    l.editor->delete_screen();
    QCOMPARE(next->childCount(), 1);
    main.press(l.editor->m_tree, Qt::Key_Z, Qt::ControlModifier);
    // The button's key clicks it as a short press does, a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(next->childCount(), 2, 20000);
    QCOMPARE(static_cast<zv_tree_item*>(next->child(0))->m_id, QString("s-1"));
}

void test_edit_commands::turns_view_options_over()
{
    loaded l;
    QVERIFY(!l.editor->m_show_links_action->isChecked());
    l.editor->m_show_links_action->trigger();
    QCOMPARE(int(l.editor->m_texts.get_int("show_text_links", -1)), 1);
    QVERIFY(l.editor->m_show_links_action->isChecked());
    l.editor->m_show_links_action->trigger();
    QCOMPARE(int(l.editor->m_texts.get_int("show_text_links", -1)), 0);
    // Saving without asking starts on; turned off, a save asks.
    QVERIFY(l.editor->m_auto_save_action->isChecked());
    l.editor->m_auto_save_action->trigger();
    QCOMPARE(int(l.editor->m_texts.get_int("auto_save", -1)), 0);
    QVERIFY(!l.editor->m_auto_save_action->isChecked());
    QCOMPARE(zv_string(l.editor->grab_settings()).get_string("auto_save"), QString("0"));
}

void test_edit_commands::shows_answers_resets_and_marks_the_preview()
{
    loaded l;
    l.editor->m_tabs->setCurrentIndex(3);
    l.editor->m_cheat_box->setChecked(true);
    QVERIFY(!l.editor->m_mark_button->isEnabled());
    l.editor->m_mark_button->setEnabled(true);
    l.editor->m_mark_button->click();
    QVERIFY(!l.editor->m_results_text->toPlainText().isEmpty());
    QMetaObject::invokeMethod(l.editor, "reset_call");
    QVERIFY(!l.editor->m_cheat_box->isChecked());
    QVERIFY(l.editor->m_mark_button->isEnabled());
    QVERIFY(l.editor->m_results_text->toPlainText().isEmpty());
    QVERIFY(!l.editor->m_updating);
}

void test_edit_commands::pastes_from_the_paste_box()
{
    loaded l;
    zv_paste_box* box = l.editor->m_paste_box;
    box->setPlainText("First line\nSecond line");
    std::unique_ptr<QMenu> menu(box->build_menu());
    QVERIFY(menu);
    const QList<QAction*> actions = menu->actions();
    const QStringList targets = l.shown()->get_pasteboard_menu_items();
    QVERIFY(targets.size() >= 2);
    // The screen's targets first, in its order, then a separator, then the standard entries.
    for (int i = 0; i < targets.size(); ++i)
        QCOMPARE(actions.at(i + 1)->data().toString(), targets.at(i).section("<zvsp>", 1, 1));
    QVERIFY(actions.at(targets.size() + 1)->isSeparator());
    QAction* into_a = nullptr;
    for (QAction* action : actions)
        if (action->data().toString() == "zv_object-a")
            into_a = action;
    QVERIFY(into_a);
    // Only the selection goes when there is one.
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    QCOMPARE(box->paste_text(), QString("First"));
    box->take_choice(into_a);
    QVERIFY(!l.editor->m_changes.isEmpty());
    QVERIFY(l.editor->m_changes.first().change_data.m_text.contains("First"));
    QVERIFY(!l.editor->m_changes.first().change_data.m_text.contains("Second"));
    // A standard entry pastes nothing.
    const QString before = l.editor->m_changes.first().change_data.m_text;
    box->take_choice(actions.last());
    QCOMPARE(l.editor->m_changes.first().change_data.m_text, before);
}

void test_edit_commands::renames_reorders_and_ticks_in_the_tree()
{
    loaded l;
    QTreeWidgetItem* next = l.editor->m_tree->topLevelItem(0);
    auto* one = static_cast<zv_tree_item*>(next->child(0));
    auto* two = static_cast<zv_tree_item*>(next->child(1));
    // An icon or a tint is no rename.
    two->setIcon(0, QIcon());
    two->setBackground(0, Qt::red);
    QVERIFY(l.editor->m_changes.isEmpty());
    // A typed name that another screen has gets the copy word; the screen's reference follows.
    two->setText(0, "  One  ");
    const QString copy = l.f.m_specification.get_string("ob_edit.copy");
    QCOMPARE(two->text(0), "One " + copy);
    QCOMPARE(l.editor->m_changes.size(), 1);
    QCOMPARE(l.editor->m_changes.first().change_data.get_string("screen_id"), "One " + copy);
    QCOMPARE(l.editor->version_entry(-1)->screens.at(1)->m_screen_reference, "ex One " + copy);

    // Dropping the first screen on the second moves it after it, and the order goes to the page.
    QSignalSpy content_changes(l.editor, &zv_edit::add_change_to_content_record_queue);
    l.editor->m_tree->clearSelection();
    one->setSelected(true);
    QMetaObject::invokeMethod(l.editor, "drop_slot", Q_ARG(zv_tree_item*, two));
    QCOMPARE(next->child(1), one);
    QCOMPARE(content_changes.size(), 1);
    QCOMPARE(content_changes.first().at(1).toString(), QString("screen_list"));
    QCOMPARE(content_changes.first().at(2).toString(), QString("s-2,s-1"));
}

// A name typed in the tree's open editor is queued a typing pause after the first key, the row left as it
// was; typed back to the stored name and committed, the stored name is what the queue holds.
void test_edit_commands::queues_a_name_being_typed_until_its_commit()
{
    loaded l;
    QTreeWidget* tree = l.editor->m_tree;
    QTreeWidgetItem* one = tree->topLevelItem(0)->child(0);
    const QModelIndex index = tree->model()->index(0, 0, tree->model()->index(0, 0));
    tree->setCurrentItem(one);
    tree->editItem(one);
    auto* line = qobject_cast<QLineEdit*>(tree->indexWidget(index));
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, "Draft");
    const auto queued = [&] {
        const int change = find_change(l.editor->m_changes, "s-1");
        return change >= 0 ? l.editor->m_changes.at(change).change_data.get_string("screen_id") : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(queued(), QString("Draft"), 20000);
    QCOMPARE(one->text(0), QString("One"));
    QCOMPARE(tree->indexWidget(index), line);
    line->selectAll();
    QTest::keyClicks(line, "One");
    QTest::keyClick(line, Qt::Key_Return);
    // The delegate commits in a turn of its own; the queue has the name as the editor goes, before any
    // typing pause.
    QTRY_VERIFY_WITH_TIMEOUT(!tree->indexWidget(index), 20000);
    QCOMPARE(queued(), QString("One"));
    QCOMPARE(one->text(0), QString("One"));
}

void test_edit_commands::asks_before_another_version_becomes_current()
{
    editor_fixture f;
    f.log_on();
    zv_edit& editor = f.editor();
    const QString version = item("version_name", "V") + item("version_file", "v-a");
    editor.display_versions_and_questions(
        f.content("c-1", {}, item("version0", version) + item("version1", version)));
    zv_dialog_answers answers;
    answers.buttons = {QMessageBox::No, QMessageBox::Yes};
    QSignalSpy content_changes(&editor, &zv_edit::add_change_to_content_record_queue);
    QSignalSpy saves(&editor, &zv_edit::check_for_content_save);
    auto* second = static_cast<zv_tree_item*>(editor.m_tree->topLevelItem(1));
    auto* first = static_cast<zv_tree_item*>(editor.m_tree->topLevelItem(2));
    const auto click = [&editor](QTreeWidgetItem* row) {
        QMetaObject::invokeMethod(&editor, "tree_item_clicked", Q_ARG(QTreeWidgetItem*, row), Q_ARG(int, 0));
    };
    second->setCheckState(0, Qt::Checked);
    click(second);
    QCOMPARE(second->checkState(0), Qt::Unchecked);
    QVERIFY(content_changes.isEmpty());
    second->setCheckState(0, Qt::Checked);
    click(second);
    QCOMPARE(content_changes.size(), 1);
    QCOMPARE(content_changes.first().at(2).toString(), QString("1"));
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.first().at(0).toBool(), false);
    QCOMPARE(answers.asked.first().text, f.m_specification.get_string("publish.version_change_warning"));
    // The current version's tick cannot be cleared by hand.
    first->setCheckState(0, Qt::Unchecked);
    click(first);
    QCOMPARE(first->checkState(0), Qt::Checked);
}

void test_edit_commands::creates_each_kind_of_object_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("type");
    const char* names[] = {"create_text_area",     "create_shape",          "create_picture",
                           "create_select_button", "create_hotspot_button", "create_true_false_button",
                           "create_menu",          "create_field",          "create_drag",
                           "create_feedback",      "create_start_button",   "create_video",
                           "create_audio"};
    const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (int i = 0; i < 13; ++i)
        QTest::newRow(names[i]) << QString(names[i]) << types[i];
}

namespace {
QRect placed(const zv_object* ob)
{
    const zv_string at(ob->m_working_data.get_string("position"));
    return QRect(int(at.get_int("left")), int(at.get_int("top")), int(at.get_int("width")),
                 int(at.get_int("height")));
}
} // namespace

void test_edit_commands::places_new_objects_where_they_cover_nothing()
{
    loaded l;
    zv_screen* screen = l.shown();
    QVERIFY(screen->object_count() == 2);
    // Each new object covers none made before it (the screen's texts included) and stays on the screen.
    const QRect whole(0, 0, l.editor->m_screen_width, l.editor->m_screen_height);
    for (const char* slot :
         {"create_shape", "create_text_area", "create_menu", "create_picture", "create_drag"}) {
        QVERIFY(QMetaObject::invokeMethod(l.editor, slot));
        const QRect made = placed(screen->objects().last());
        QVERIFY2(whole.contains(made), slot);
        for (int i = 0; i + 1 < screen->object_count(); ++i)
            QVERIFY2(!placed(screen->objects().at(i)).intersects(made),
                     qPrintable(QString(slot) + " on " + screen->objects().at(i)->m_id));
    }
    // A screen with no room left: the middle of what the view shows, on the screen.
    QVERIFY(QMetaObject::invokeMethod(l.editor, "create_shape"));
    zv_object* cover = screen->objects().last();
    cover->m_working_data.set("position", item("left", "0") + item("top", "0") +
                                              item("width", QString::number(whole.width())) +
                                              item("height", QString::number(whole.height())));
    QVERIFY(QMetaObject::invokeMethod(l.editor, "create_shape"));
    const QRect middle = placed(screen->objects().last());
    QVERIFY(whole.contains(middle));
    const QPoint shown =
        l.editor->m_layout_view->mapToScene(l.editor->m_layout_view->viewport()->rect().center()).toPoint();
    const QPoint expected(qBound(0, shown.x() - middle.width() / 2, whole.width() - middle.width()),
                          qBound(0, shown.y() - middle.height() / 2, whole.height() - middle.height()));
    QCOMPARE(middle.topLeft(), expected);
}

void test_edit_commands::creates_each_kind_of_object()
{
    QFETCH(QString, slot);
    QFETCH(int, type);
    loaded l;
    zv_screen* screen = l.shown();
    const int before = screen->object_count();
    QVERIFY(QMetaObject::invokeMethod(l.editor, slot.toLatin1().constData()));
    QCOMPARE(screen->object_count(), before + 1);
    zv_object* made = screen->objects().last();
    QCOMPARE(int(made->m_type), type);
    QVERIFY(made->m_id.startsWith("zv_object-"));
    QCOMPARE(made->m_id.size(), 10 + 36);
    QVERIFY(!l.editor->m_changes.isEmpty());
    // New since the last save: discarding the changes removes it.
    screen->wipe_changes();
    QCOMPARE(screen->object_count(), before);
}

void test_edit_commands::makes_unique_screen_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("made");
    const QString copy = editor_fixture().m_specification.get_string("ob_edit.copy");
    QTest::newRow("free") << "Three" << -1 << "Three";
    QTest::newRow("taken") << "One" << -1 << "One " + copy;
    QTest::newRow("its own name left out") << "One" << 0 << "One";
    QTest::newRow("empty: the count, padded") << "" << -1 << "002";
    QTest::newRow("case counts") << "one" << -1 << "one";
}

void test_edit_commands::makes_unique_screen_names()
{
    QFETCH(QString, name);
    QFETCH(int, position);
    QFETCH(QString, made);
    loaded l;
    QCOMPARE(l.editor->get_unique_screen_id(name, position), made);
}

QTEST_MAIN(test_edit_commands)
#include "test_edit_commands.moc"
