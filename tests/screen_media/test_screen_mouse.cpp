// Authoring a shown screen with the mouse and keys: locks that hold for every object type and in a
// group move, the audio object's fixed height, a text edit as one undo step, and which objects appear
// without an animation.
#include "../screen/zv_screen_recorder.h"
#include "zv_answer_items.h"
#include "zv_graphics_shape_item.h"
#include "zv_graphics_text_item.h"
#include "zv_media_fixture.h"
#include "zv_scene_mouse.h"
#include "zv_text_edit.h"

#include <QCheckBox>
#include <QGraphicsView>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QStyleOptionButton>
#include <QtTest>

#include <memory>

namespace {

// Every type gets the same words and the same 200 by 150 box at top 100, so one test can run over
// several types. Objects placed at left 100 and left 400 cover x 100 to 300 and 400 to 600 and do
// not overlap.
QString object_of(int type, int left)
{
    return QStringLiteral("<otype>%1</otype><zvml>0<zvs>0<zvs>Some words</zvml>").arg(type) +
           zv_place(left, 100, 200, 150);
}

QString screen_data(const QString& objects)
{
    return QStringLiteral("<zvid>scr-m</zvid><object_list>") + objects + QStringLiteral("</object_list>");
}

// Jumps to the end of the animation, which puts the final values in place and stops it without
// waiting in real time. A null object or one without an animation is passed over.
void finish_animation(zv_object* ob)
{
    if (ob && ob->m_animation)
        ob->m_animation->setCurrentTime(ob->m_animation->totalDuration());
}

} // namespace

// Each test builds one screen with show, works on it through the view with mouse and key events,
// and compares item positions, stored data and the recorder's change lines. The recorder holds the
// screen and both scenes, and the view looks at its edit scene, so the two live and end together.
class test_screen_mouse : public QObject
{
    Q_OBJECT

    std::unique_ptr<zv_screen_recorder> m_r;
    // Declared after m_r because members are destroyed in reverse order: the view goes before the
    // scene it looks at.
    std::unique_ptr<QGraphicsView> m_view;

    // The returned reference points into m_r and is good until cleanup or another call. The order
    // matters: style and selection come first, and the animations can be finished only once
    // selecting the screen has brought its objects up.
    zv_screen& show(const QString& data, bool finish_animations = true)
    {
        m_r = std::make_unique<zv_screen_recorder>(data, zv_media_settings());
        // A fixed rectangle keeps the scene from growing with its items. Its top is at -15, so a
        // scene point at y 100 lies 115 pixels below the top edge.
        m_r->edit_scene.setSceneRect(0, -15, 800, 600);
        m_r->preview_scene.setSceneRect(0, -15, 800, 600);
        m_r->screen->update_style(QString(), zv_test_style_settings());
        m_r->screen->select(true);
        // With the fades finished, later checks do not depend on how much time has passed. A test
        // that looks at the fade itself passes false.
        for (const QPointer<zv_object>& ob : m_r->screen->objects()) {
            if (finish_animations)
                finish_animation(ob);
        }
        m_view = std::make_unique<QGraphicsView>(&m_r->edit_scene);
        m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_view->resize(820, 640);
        m_view->show();
        // QVERIFY leaves a function with a bare return, which does not fit one that returns a
        // reference, so the result goes into a variable instead.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(m_view.get());
        return *m_r->screen;
    }
    // Keeps the whole change lines that contain ".position", whichever object or part of the
    // position they concern.
    QStringList position_changes() const { return m_r->changes.filter(QStringLiteral(".position")); }
    static QPointF edit_pos(zv_object* ob) { return ob->edit_item()->graphics_item()->pos(); }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        zv_answer_items::register_kinds();
        QVERIFY(zv_enter_program_folder());
    }
    void cleanup()
    {
        // The view is destroyed first, as it still refers to a scene held by the recorder.
        m_view.reset();
        m_r.reset();
    }

    // The lock is tried on several types because it has to hold for each of them and not just for
    // one item class.
    void a_lock_from_the_panel_stops_the_mouse_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("text") << int(zvob_text);
        QTest::newRow("shape") << int(zvob_shape);
        QTest::newRow("video") << int(zvob_video);
        QTest::newRow("audio") << int(zvob_audio);
    }
    void a_lock_from_the_panel_stops_the_mouse()
    {
        QFETCH(int, type);
        zv_screen& screen = show(screen_data(zv_object_element("zv_object-a", object_of(type, 100))));
        zv_object* ob = screen.find_object("zv_object-a");
        QVERIFY(ob && ob->edit_item());
        // The press lands 10 pixels inside the object at (100, 100). Moving by 40 and 20 takes it
        // to (140, 120), which shows that it can be dragged before it is locked.
        zv_drag(*m_view, QPointF(110, 110), QPointF(150, 130));
        QCOMPARE(edit_pos(ob), QPointF(140, 120));
        // The move along both axes is recorded as one change line.
        QCOMPARE(position_changes().size(), 1);

        // The panel writes the lock into the object's data; the item reads it there.
        ob->lock_changed(Qt::Checked);
        // 2 is the value of Qt::Checked, stored as a number.
        QCOMPARE(ob->m_working_data.get_int("locked"), 2);
        // (150, 130) is again 10 pixels inside the object at its new place, so the press does hit
        // it and the lock alone can keep it still.
        zv_drag(*m_view, QPointF(150, 130), QPointF(250, 230));
        QCOMPARE(edit_pos(ob), QPointF(140, 120));
        // The one line left from the first drag is still the only one, and the stored left edge
        // stays at 140: the locked drag changed neither the picture on screen nor the data.
        QCOMPARE(position_changes().size(), 1);
        QCOMPARE(ob->m_working_data.get_int("position.left"), 140);
    }

    void a_locked_object_stays_in_a_group_move()
    {
        zv_screen& screen = show(screen_data(zv_object_element("zv_object-a", object_of(zvob_shape, 100)) +
                                             zv_object_element("zv_object-b", object_of(zvob_shape, 400))));
        zv_object* a = screen.find_object("zv_object-a");
        zv_object* b = screen.find_object("zv_object-b");
        // b is pressed once (so it has been moved by the mouse before), then locked from the panel.
        zv_drag(*m_view, QPointF(410, 110), QPointF(410, 110));
        b->lock_changed(Qt::Checked);
        // Shift is held from the first event to the release, so pressing a adds it to the
        // selection that already holds b.
        zv_send_mouse(*m_view, QEvent::MouseMove, QPointF(110, 110), Qt::NoButton, Qt::ShiftModifier);
        zv_send_mouse(*m_view, QEvent::MouseButtonPress, QPointF(110, 110), Qt::LeftButton,
                      Qt::ShiftModifier);
        QVERIFY(a->m_selected && b->m_selected);
        zv_send_mouse(*m_view, QEvent::MouseMove, QPointF(130, 120), Qt::LeftButton, Qt::ShiftModifier);
        zv_send_mouse(*m_view, QEvent::MouseMove, QPointF(160, 140), Qt::LeftButton, Qt::ShiftModifier);
        // Checked while the button is still down: b must not follow the mouse even for the length
        // of the drag.
        QCOMPARE(edit_pos(b), QPointF(400, 100));
        zv_send_mouse(*m_view, QEvent::MouseButtonRelease, QPointF(160, 140), Qt::NoButton,
                      Qt::ShiftModifier);
        // The mouse went from (110, 110) to (160, 140), so a moves by 50 and 30 from (100, 100) to
        // (150, 130).
        QCOMPARE(edit_pos(a), QPointF(150, 130));
        QCOMPARE(edit_pos(b), QPointF(400, 100));
        QCOMPARE(b->m_working_data.get_int("position.left"), 400);
    }

    void an_audio_object_is_always_30_high()
    {
        zv_screen& screen = show(screen_data(zv_object_element("zv_object-a", object_of(zvob_audio, 100))));
        zv_object* audio = screen.find_object("zv_object-a");
        // Building the screen may have recorded changes of its own; they are dropped so that the
        // comparison below sees just the resizing.
        m_r->changes.clear();
        audio->edit_item()->set_common_value(common_width, 240, true);
        // Asks for a height of 45, which must not get through: the stored height ends at 30.
        audio->edit_item()->set_common_value(common_height, 45, true);
        audio->check_size();
        // The width goes from 200 to 240 and gives the single line; the refused height adds none.
        QCOMPARE(m_r->changes, QStringList{"zv_object-a.position.width|240|zv_object-a.position.width|200"});
        QCOMPARE(audio->m_working_data.get_int("position.height"), 30);
        // The end values are forced before measuring, so a size change still under way cannot
        // spoil the two heights.
        finish_animation(audio);
        QCOMPARE(audio->edit_item()->measured_height(), 30);
        QCOMPARE(audio->preview_item()->measured_height(), 30);
    }

    void a_text_edit_that_grows_is_one_undo_step()
    {
        zv_screen& screen = show(
            screen_data(zv_object_element("zv_object-t", "<otype>1</otype><zvml>0<zvs>0<zvs>One line</zvml>" +
                                                             zv_place(100, 100, 200, 10))));
        zv_object* text = screen.find_object("zv_object-t");
        // The box is given as 10 high. Checking the size first lets it settle, so the growth
        // measured later comes from the typed lines.
        text->check_size();
        // Closes the settling as a step of its own; otherwise it could fall into the same undo
        // step as the text.
        screen.set_edit_point();
        const int height = int(text->m_working_data.get_int("position.height"));
        const int steps = screen.m_undo_list.size();
        zv_graphics_text_item* item = text->edit_text_item();
        item->set_selected(true, true);
        text->edit_button_pressed();
        QVERIFY(item->m_editor);
        // Opening the editor leaves the old text selected, so typing replaces it. The first line
        // comes out as it was, and the three Returns add three more paragraphs.
        QTest::keyClicks(item->m_editor, "One line");
        for (const char* line : {"two", "three", "four"}) {
            QTest::keyClick(item->m_editor, Qt::Key_Return);
            QTest::keyClicks(item->m_editor, line);
        }
        // Ending the edit stores the text and the new height, and both have to land in the same
        // undo step.
        text->end_editing(true);
        QVERIFY(text->m_working_data.get_int("position.height") > height);
        QVERIFY(screen.m_undo_list.size() > steps);
        // One Undo brings back the text and its height together.
        screen.undo();
        QCOMPARE(text->m_working_data.get_string("zvml"), QStringLiteral("0<zvs>0<zvs>One line"));
        QCOMPARE(int(text->m_working_data.get_int("position.height")), height);
        // One undo returns to the position noted before the edit. Had text and height been two
        // steps, the position would still be beyond it.
        QCOMPARE(screen.m_undo_position, steps);
    }

    // While advanced controls show, every selected text shows its results-text menu; the layer menu
    // and lock box only the current one.
    void results_menu_on_every_selected_text()
    {
        zv_screen& screen = show(screen_data(zv_object_element("zv_object-a", object_of(zvob_text, 100)) +
                                             zv_object_element("zv_object-b", object_of(zvob_text, 400))));
        zv_graphics_text_item* a = screen.find_object("zv_object-a")->edit_text_item();
        zv_graphics_text_item* b = screen.find_object("zv_object-b")->edit_text_item();
        for (zv_graphics_text_item* item : {a, b})
            item->set_show_advanced(1);
        // b is selected without being current, then a is selected as the current one. This order
        // gives two selected texts that differ in just that respect.
        b->set_selected(true, false);
        a->set_selected(true, true);
        QVERIFY(a->m_results_holder->isVisible() && b->m_results_holder->isVisible());
        QVERIFY(a->m_layer_holder->isVisible() && a->m_lock_holder->isVisible());
        QVERIFY(!b->m_layer_holder->isVisible() && !b->m_lock_holder->isVisible());
        // Both texts are still selected here, so it is the switch alone that takes their menus
        // away.
        for (zv_graphics_text_item* item : {a, b})
            item->set_show_advanced(0);
        QVERIFY(!a->m_results_holder->isVisible() && !b->m_results_holder->isVisible());
    }

    void text_views_are_released_later()
    {
        zv_screen& screen = show(screen_data(zv_object_element("zv_object-t", object_of(zvob_text, 100)) +
                                             zv_object_element("zv_object-s", object_of(zvob_shape, 400))));
        zv_object* text = screen.find_object("zv_object-t");
        zv_object* shape = screen.find_object("zv_object-s");
        // A text view may be inside one of its own event handlers (its editor's Tab): it goes later.
        QPointer<QObject> text_view = dynamic_cast<QObject*>(text->edit_item());
        QPointer<QObject> shape_view = dynamic_cast<QObject*>(shape->edit_item());
        QVERIFY(text_view && shape_view);
        text->hide();
        shape->hide();
        // Both objects let go of their views at once; the difference between text and shape lies
        // in when the view itself is destroyed.
        QVERIFY(!text->edit_item() && !shape->edit_item());
        QVERIFY(text_view);
        QVERIFY(!shape_view);
        // The polling runs the event loop, which gives the postponed deletion its chance to
        // happen.
        QTRY_VERIFY_WITH_TIMEOUT(!text_view, 20000);
    }

    // Objects shown without a preview view appear at once; a full pair fades in.
    void objects_without_a_preview_appear_at_once_data()
    {
        // The two hidden rows and the button on screen type 1 have no preview view. The last two
        // rows are their counterparts, the same kinds of object with a full pair of views.
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("screen_type");
        QTest::addColumn<bool>("animated");
        QTest::newRow("hidden text") << "<otype>1</otype><hidden>2</hidden><zvml>0<zvs>0<zvs>A</zvml>" << 0
                                     << false;
        QTest::newRow("hidden shape") << "<otype>2</otype><hidden>2</hidden>" << 0 << false;
        QTest::newRow("button on a preparation screen") << "<otype>4</otype>" << 1 << false;
        QTest::newRow("shape") << "<otype>2</otype>" << 0 << true;
        QTest::newRow("button") << "<otype>4</otype>" << 0 << true;
    }
    void objects_without_a_preview_appear_at_once()
    {
        QFETCH(QString, data);
        QFETCH(int, screen_type);
        QFETCH(bool, animated);
        // The false at the end leaves the animations as the screen started them. Finished ones
        // would not be running, and the animated rows would fail.
        zv_screen& screen = show(
            QStringLiteral("<zvid>scr-m</zvid><screen_type>%1</screen_type><object_list>").arg(screen_type) +
                zv_object_element("zv_object-a", data + zv_place(100, 100, 200, 150)) +
                QStringLiteral("</object_list>"),
            false);
        zv_object* ob = screen.find_object("zv_object-a");
        QVERIFY(ob->edit_item());
        const bool running = ob->m_animation && ob->m_animation->state() == QAbstractAnimation::Running;
        QCOMPARE(running, animated);
        // Opacity is checked for the objects that appear at once; during a fade its value depends
        // on the moment.
        if (!animated)
            QCOMPARE(ob->edit_item()->graphics_item()->opacity(), 1.0);
    }

    // The unticked boxes of the edit controls draw their indicator and lie inside the shaded panel.
    void edit_boxes_show_and_fit_their_panel_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("text") << int(zvob_text);
        QTest::newRow("shape") << int(zvob_shape);
        QTest::newRow("audio") << int(zvob_audio);
    }
    void edit_boxes_show_and_fit_their_panel()
    {
        QFETCH(int, type);
        zv_screen& screen = show(screen_data(zv_object_element("zv_object-a", object_of(type, 100))));
        zv_object* ob = screen.find_object("zv_object-a");
        ob->edit_item()->set_selected(true, true);
        ob->edit_item()->set_show_advanced(1);
        // The holder gives the place and visibility in the scene, the check box its state and
        // style, so both are needed for each entry.
        QList<QPair<QGraphicsItem*, QCheckBox*>> boxes;
        QGraphicsRectItem* panel = nullptr;
        if (auto* text = ob->edit_text_item()) {
            boxes = {{text->m_lock_holder, text->m_lock_box},
                     {text->m_note_holder, text->m_note_box},
                     {text->m_hide_holder, text->m_hide_box}};
            panel = text->m_control_background;
        } else {
            auto* shape = dynamic_cast<zv_graphics_shape_item*>(ob->edit_item());
            QVERIFY(shape);
            boxes = {{shape->m_lock_holder, shape->m_lock_box}, {shape->m_hide_holder, shape->m_hide_box}};
            // An audio object uses the shape item too, and has the autostart box in addition.
            if (type == zvob_audio)
                boxes.append({shape->m_autostart_holder, shape->m_autostart_box});
            panel = shape->m_control_background;
        }
        QVERIFY(panel && panel->isVisible());
        const QRectF area = panel->sceneBoundingRect();
        // The image has the size of the scene rectangle, 800 by 600, so one scene unit is one
        // pixel and positions need shifting but no scaling.
        QImage image(m_r->edit_scene.sceneRect().size().toSize(), QImage::Format_RGB32);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            m_r->edit_scene.render(&painter, image.rect(), m_r->edit_scene.sceneRect());
        }
        // The panel as drawn (it is shaded), at a corner no control covers.
        const QColor ground(
            image.pixel((area.topLeft() + QPointF(3, 3) - m_r->edit_scene.sceneRect().topLeft()).toPoint()));
        for (const auto& [holder, box] : boxes) {
            QVERIFY(holder && box && holder->isVisible());
            // An unticked box has no tick mark to draw, so the pixels counted below have to come
            // from the indicator itself.
            QCOMPARE(box->checkState(), Qt::Unchecked);
            QVERIFY2(area.contains(holder->sceneBoundingRect()), qPrintable(box->text()));
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            // The indicator's rectangle is in the box's coordinates, which the holder maps to the
            // scene. Taking off the scene's top left (0, -15) gives image coordinates: scene point
            // (110, 50) is pixel (110, 65).
            const QPointF corner =
                holder->mapToScene(QPointF(indicator.topLeft())) - m_r->edit_scene.sceneRect().topLeft();
            int drawn = 0;
            for (int y = 0; y < indicator.height(); ++y) {
                for (int x = 0; x < indicator.width(); ++x) {
                    const QPoint at = (corner + QPointF(x, y)).toPoint();
                    // Pixels outside the image are left out before they are read. One that differs
                    // from the panel colour counts as drawn, so an indicator that blends into the
                    // panel gives 0 and fails.
                    if (image.rect().contains(at) && QColor(image.pixel(at)) != ground)
                        ++drawn;
                }
            }
            QVERIFY2(drawn > 0, qPrintable(box->text()));
        }
    }
};

QTEST_MAIN(test_screen_mouse)
#include "test_screen_mouse.moc"
