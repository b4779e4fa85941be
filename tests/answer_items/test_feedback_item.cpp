// The feedback item: its rule controls as read from the data and enabled by target and condition, its
// link handles and the links cleared when their objects go, its stacking, and a read-only rule.
#include "../screen_object/zv_test_screen.h"
#include "zv_answer_item_texts.h"
#include "zv_answer_items.h"
#include "zv_answer_picture_item.h"
#include "zv_button_holder.h"
#include "zv_graphics_feedback_item.h"
#include "zv_text_link.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QtTest>

// Each test adds a feedback object, drives its edit item through the menus, boxes and handles, and
// compares the controls with the object's stored data and the screen's list of changes. A fresh
// screen per test keeps ids and changes apart.
class test_feedback_item : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;

    // The number in the id is the count of objects already on the screen, so a rule added after
    // two others is zv_object-fb2. Extra tags follow the position, which puts the icon at 30, 40
    // unless a test gives its own data.
    zv_object* add_feedback(const QString& extra = QString(), bool read_only = false)
    {
        return screen->add(
            QStringLiteral("zv_object-fb%1").arg(screen->objects.size()),
            QStringLiteral("<otype>10</otype><position><left>30</left><top>40</top></position>") + extra,
            read_only);
    }
    // The cast gives null when the object's edit item is of another kind, so a test that checks
    // the result also checks that type 10 was registered as feedback.
    static zv_graphics_feedback_item* item_of(zv_object* object)
    {
        return dynamic_cast<zv_graphics_feedback_item*>(object->edit_item());
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        zv_answer_items::register_kinds();
        // The installation pictures are found from the program folder.
        QVERIFY(QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin")));
    }
    // The settings are filled in before any item exists; a test that needs another setting changes
    // them before it adds its object.
    void init()
    {
        screen = new zv_test_screen;
        screen->settings = zv_answer_item_texts();
    }
    void cleanup() { delete screen; }

    // With nothing stored, the target is 0 and the condition is 1, not 0. Feedback has no preview
    // item, so the missing one is expected.
    void new_rule_reads_its_defaults()
    {
        zv_object* object = add_feedback();
        zv_graphics_feedback_item* item = item_of(object);
        QVERIFY(item);
        QVERIFY(!object->preview_item());
        QVERIFY(!item->pixmap().isNull());
        QCOMPARE(item->zValue(), 30.0);
        QCOMPARE(item->m_target_menu->currentIndex(), 0);
        QCOMPARE(item->m_condition_menu->currentIndex(), 1);
        QCOMPARE(item->m_first_mark_box->value(), 0.0);
        item->set_selected(true, true);
        // Selecting lifts the item from 30 to 250, so its open controls lie above its neighbours,
        // and deselecting must bring it back down, as checked at the end.
        QCOMPARE(item->zValue(), 250.0);
        QVERIFY(item->m_target_holder->isVisible());
        // Condition 1 compares with no mark, so the first box stays disabled and the second hidden
        // although the item is selected.
        QVERIFY(!item->m_first_mark_box->isEnabled());
        QVERIFY(!item->m_second_mark_box->isVisible());
        QCOMPARE(item->m_display_link_handles.size(), 5);
        QVERIFY(item->m_display_link_handles[4]->isVisible());
        // Each handle says what it ties; the display links also how to see what they hide.
        QVERIFY(item->m_text_link_handle->toolTip().contains(QStringLiteral("text")));
        QVERIFY(item->m_control_link_handle->toolTip().contains(QStringLiteral("answer")));
        for (zv_text_link* handle : qAsConst(item->m_display_link_handles))
            QVERIFY(handle->toolTip().contains(QStringLiteral("Always show feedback")));
        // An answer's own text link handle says so too.
        zv_object* answer =
            screen->add(QStringLiteral("zv_object-tf"),
                        QStringLiteral("<otype>6</otype><position><left>300</left><top>40</top>"
                                       "</position>"));
        // The second half of the check below runs only if the cast worked, so a wrong item kind
        // fails the test instead of crashing it.
        auto* true_false = dynamic_cast<zv_answer_picture_item*>(answer->edit_item());
        QVERIFY(true_false && true_false->m_text_link_handle);
        QVERIFY(true_false->m_text_link_handle->toolTip().contains(QStringLiteral("question")));
        item->set_selected(false, false);
        QCOMPARE(item->zValue(), 30.0);
        QVERIFY(!item->m_target_holder->isVisible());
    }

    // The mark boxes draw their arrows as arrows: the frame's see-through background reaches no spin
    // box, whose buttons would otherwise be filled black.
    void mark_boxes_draw_their_arrows()
    {
        zv_graphics_feedback_item* item = item_of(add_feedback(QStringLiteral("<fb_target>1</fb_target>")));
        QVERIFY(item);
        QDoubleSpinBox* box = item->m_first_mark_box;
        // A fixed size keeps the strip of buttons in a known place for the pixel count.
        box->resize(90, 24);
        const QImage grab = box->grab().toImage();
        // The folder is made first because saving a picture does not create one. The file is there
        // for a person to look at and no check reads it.
        QDir().mkpath(QStringLiteral(ZV_BINARY_DIR "/tests/answer_items_grabs"));
        grab.save(QStringLiteral(ZV_BINARY_DIR "/tests/answer_items_grabs/feedback_mark_box.png"));
        // The buttons' column: mostly light, as the box around them.
        int dark = 0;
        // Counts each pixel looked at, so the limit follows the real size of the grab. At 90 by 24
        // pixels the strip is 14 wide and 20 high, 280 in all.
        int all = 0;
        for (int y = 2; y < grab.height() - 2; ++y)
            for (int x = grab.width() - 16; x < grab.width() - 2; ++x, ++all)
                dark += qGray(grab.pixel(x, y)) < 60 ? 1 : 0;
        // Fails once a quarter of the strip is dark: of 280 pixels 69 still pass and 70 do not.
        // Arrows and borders stay well within that, a filled button does not.
        QVERIFY2(dark * 4 < all, qPrintable(QString::number(dark) + " of " + QString::number(all)));
    }

    // The rows spell out four rules. The condition menu works for targets 0 and 1; the first mark
    // box also needs condition 3 or 4; the second box and its label need condition 4 and a
    // selected item; the control link needs target 1 and a selected item. Targets 2 and 3 switch
    // everything off, whatever condition is left in the menu.
    void controls_follow_target_and_condition_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("condition");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("condition_enabled");
        QTest::addColumn<bool>("first_enabled");
        QTest::addColumn<bool>("second_shown");
        QTest::addColumn<bool>("control_link");
        QTest::newRow("overall, equals") << 0 << 3 << true << true << true << false << false;
        QTest::newRow("overall, between, selected") << 0 << 4 << true << true << true << true << false;
        QTest::newRow("overall, between, not selected") << 0 << 4 << false << true << true << false << false;
        QTest::newRow("one answer, selected") << 1 << 0 << true << true << false << false << true;
        QTest::newRow("one answer, not selected") << 1 << 0 << false << true << false << false << false;
        QTest::newRow("always, between") << 2 << 4 << true << false << false << false << false;
        QTest::newRow("last resort, equals") << 3 << 3 << true << false << false << false << false;
    }
    void controls_follow_target_and_condition()
    {
        QFETCH(int, target);
        QFETCH(int, condition);
        QFETCH(bool, selected);
        QFETCH(bool, condition_enabled);
        QFETCH(bool, first_enabled);
        QFETCH(bool, second_shown);
        QFETCH(bool, control_link);
        zv_object* object = add_feedback();
        zv_graphics_feedback_item* item = item_of(object);
        // Selection comes first, so the two menu changes have to work out visibility for an item
        // already in its final state.
        item->set_selected(selected, true);
        item->m_target_menu->setCurrentIndex(target);
        item->m_condition_menu->setCurrentIndex(condition);
        QCOMPARE(item->m_condition_menu->isEnabled(), condition_enabled);
        QCOMPARE(item->m_first_mark_box->isEnabled(), first_enabled);
        // Asks whether the box would show if its frame did. Plain isVisible would be false for an
        // unselected item whatever the rule says, and would prove nothing.
        QCOMPARE(item->m_second_mark_box->isVisibleTo(item->m_mark_frame), second_shown);
        QCOMPARE(item->m_and_label->isVisibleTo(item->m_mark_frame), second_shown);
        QCOMPARE(item->m_control_link_handle->isVisible(), control_link);
        QCOMPARE(object->m_working_data.get_int("fb_target"), target);
        // The 1 is returned if no condition is stored. No row uses condition 1, so a match shows
        // that the menu change was really written.
        QCOMPARE(object->m_working_data.get_int("fb_condition", 1), condition);
    }

    // Marks are stored in hundredths and shown in whole marks, in both directions: 150 reads as
    // 1.5, -250 as -2.5, and 3 typed into the box is stored as "300".
    void marks_show_in_whole_marks_and_undo_refreshes()
    {
        zv_object* object =
            add_feedback(QStringLiteral("<fb_mark_1>150</fb_mark_1><fb_mark_2>-250</fb_mark_2>"));
        zv_graphics_feedback_item* item = item_of(object);
        QCOMPARE(item->m_first_mark_box->value(), 1.5);
        QCOMPARE(item->m_second_mark_box->value(), -2.5);
        item->set_selected(true, true);
        // Target 1 on a selected item brings up the control link, so the undo below has something
        // to hide again.
        item->m_target_menu->setCurrentIndex(1);
        item->m_first_mark_box->setValue(3);
        QCOMPARE(object->m_working_data.get_string("fb_mark_1"), QStringLiteral("300"));
        // Undo brings the menu back, and with it the enabled controls.
        object->update_data("fb_target", "2", false);
        QCOMPARE(item->m_target_menu->currentIndex(), 2);
        QVERIFY(!item->m_condition_menu->isEnabled());
        QVERIFY(!item->m_control_link_handle->isVisible());
        object->update_data("fb_mark_2", "75", false);
        QCOMPARE(item->m_second_mark_box->value(), 0.75);
    }

    // Calling update_controls once more makes sure that a later refresh does not enable what read
    // only has disabled.
    void read_only_rule_takes_no_edits()
    {
        zv_object* object = add_feedback(QString(), true);
        zv_graphics_feedback_item* item = item_of(object);
        item->set_selected(true, true);
        item->update_controls();
        // The casts give the list one element type, as the four members point to different widget
        // classes.
        for (QWidget* widget : {static_cast<QWidget*>(item->m_target_menu.data()),
                                static_cast<QWidget*>(item->m_condition_menu.data()),
                                static_cast<QWidget*>(item->m_first_mark_box.data()),
                                static_cast<QWidget*>(item->m_second_mark_box.data())})
            QVERIFY(!widget->isEnabled());
        // A disabled combo box still signals a change of index made from code, so this reaches the
        // storing step itself, which has to refuse without help from the disabled widget.
        item->m_target_menu->setCurrentIndex(3);
        QVERIFY(screen->changes.isEmpty());
    }

    // The value is held between 0.5 and 1: an empty setting ends at the lower bound, 1.5 at the
    // upper, and 0.8 passes unchanged.
    void shading_opacity_is_at_least_a_half_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("opacity");
        QTest::newRow("missing") << "<shading_opacity></shading_opacity>" << 0.5;
        QTest::newRow("0.8") << "<shading_opacity>0.8</shading_opacity>" << 0.8;
        QTest::newRow("above one") << "<shading_opacity>1.5</shading_opacity>" << 1.0;
    }
    void shading_opacity_is_at_least_a_half()
    {
        QFETCH(QString, setting);
        QFETCH(double, opacity);
        // Put in ahead of the shared texts and before the item is made, as the opacity is checked
        // right after with no refresh between. The shading and the highlight must both follow it.
        screen->settings = setting + screen->settings;
        zv_graphics_feedback_item* item = item_of(add_feedback());
        QCOMPARE(item->m_shading->opacity(), opacity);
        QCOMPARE(item->m_highlight->opacity(), opacity);
    }

    // The list passed in decides what is gone: the second object still exists on the screen and is
    // merely left out of the second call.
    void links_to_objects_that_are_gone_are_cleared()
    {
        zv_object* kept = screen->add(QStringLiteral("zv_object-t1"), QStringLiteral("<otype>1</otype>"));
        zv_object* gone = screen->add(QStringLiteral("zv_object-t2"), QStringLiteral("<otype>2</otype>"));
        zv_object* object = add_feedback(QStringLiteral("<display_link_0>zv_object-t1</display_link_0>"
                                                        "<display_link_2>zv_object-t2</display_link_2>"));
        zv_graphics_feedback_item* item = item_of(object);
        object->update_object_list({kept, gone, object});
        // With both targets in the list nothing is written, so a routine refresh leaves no undo
        // step behind.
        QVERIFY(screen->changes.isEmpty());
        object->update_object_list({kept, object});
        // One change, for the broken link alone. The line reads as the tag, its new empty value,
        // the tag to undo and the old target, so undo can tie the link again.
        QCOMPARE(screen->change_lines(),
                 QStringList{QStringLiteral("zv_object-fb2.display_link_2||zv_object-fb2.display_link_2|"
                                            "zv_object-t2")});
        QCOMPARE(item->m_display_link_handles[2]->m_target, QString());
        QCOMPARE(item->m_display_link_handles[0]->m_target, QStringLiteral("zv_object-t1"));
        QCOMPARE(object->m_working_data.get_string("display_link_0"), QStringLiteral("zv_object-t1"));

        // On a blocked screen the handle lets go of the target but the data keeps it.
        zv_object* blocked = add_feedback(QStringLiteral("<display_link_1>zv_object-t2</display_link_1>"));
        blocked->set_blocked_state(true);
        blocked->update_object_list({kept});
        // Still the one change from before: the blocked rule has added none, and its stored target
        // is there to be found once the block ends.
        QCOMPARE(screen->changes.size(), 1);
        QCOMPARE(blocked->m_working_data.get_string("display_link_1"), QStringLiteral("zv_object-t2"));
    }

    // The last argument of the set-up is the grid of 50. Shift is held down on purpose: the step
    // must still be 1, both in the signal and in the icon's move from 30 to 31.
    void keys_step_one_pixel_and_moves_do_not_snap()
    {
        zv_object* object = screen->add(QStringLiteral("zv_object-fb"),
                                        QStringLiteral("<otype>10</otype><position><left>30</left><top>40</"
                                                       "top></position>"),
                                        false, 50);
        zv_graphics_feedback_item* item = item_of(object);
        QList<int> steps;
        connect(object, &zv_object::key_move, this, [&steps](e_common_value, int step) { steps << step; });
        item->set_selected(true, true);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
        screen->edit_scene.sendEvent(item, &right);
        QCOMPARE(steps, QList<int>{1});
        // The key moved the icon by one; a group move is not snapped to the grid of 50.
        QCOMPARE(item->pos(), QPointF(31, 40));
        // Moves by a distance, not to a place: 31 plus 13 is 44 and 40 plus 7 is 47. Snapping
        // would have landed on multiples of 50, and the stored left must agree with the one shown.
        item->move_object(13, 7, true);
        QCOMPARE(item->pos(), QPointF(44, 47));
        QCOMPARE(object->m_working_data.get_int("position.left"), 44);
        // Sizes are not the feedback item's.
        item->set_common_value(common_width, 300, true);
        QCOMPARE(item->pos(), QPointF(44, 47));
    }
};

// The generated main makes a QApplication, without which the menus, spin boxes and the grab of a
// widget could not be created.
QTEST_MAIN(test_feedback_item)
#include "test_feedback_item.moc"
