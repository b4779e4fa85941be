// The text and shape items under the mouse and the keyboard on an offscreen view, their controls, their
// outlines and the colours they paint.
#include "zv_graphics_shape_item.h"
#include "zv_graphics_text_item.h"
#include "zv_item_kinds.h"
#include "zv_modal.h"
#include "zv_number_display.h"
#include "zv_test_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsView>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QtTest>

namespace {

// Drives the edit and preview items of shapes and texts with made-up mouse, key, drop and menu
// events, then compares the items with the object's working data and with the changes and focus
// calls the screen recorded. A new screen and a shown view are made before every test row and
// deleted after it, so rows share no objects. The input helpers turn scene points into viewport
// events, which the view hands on to the scene. Some tests call an item or send to the scene
// directly, where the way through the view is not what they check.
QString shape_at(int left, int top, int width, int height, const QString& extra = QString())
{
    return QStringLiteral(
               "<otype>2</otype><position><left>%1</left><top>%2</top><width>%3</width><height>%4</height>"
               "</position>%5")
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height)
        .arg(extra);
}

} // namespace

class test_screen_items : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;
    // Shows the edit scene after init(); a test that needs the preview items under the mouse
    // switches it to the preview scene.
    QGraphicsView* view = nullptr;

    // A mouse event at a scene point, delivered through the view as a person's would be.
    void mouse(QEvent::Type type, QPointF scene_point, Qt::MouseButtons buttons = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The view has to be showing the point: positions are rounded to whole viewport pixels,
        // and a point scrolled out of sight gives a position outside the viewport.
        const QPoint point = view->mapFromScene(scene_point);
        // Qt reports the button that caused an event apart from the buttons held during it. A move
        // is caused by none, and a press or release counts as the right button whenever that is
        // among the buttons passed in.
        const Qt::MouseButton button = type == QEvent::MouseMove
                                           ? Qt::NoButton
                                           : (buttons & Qt::RightButton ? Qt::RightButton : Qt::LeftButton);
        // By the time of a release the button is no longer held, so the held set is emptied here
        // and callers can pass the same buttons for press and release.
        QMouseEvent event(type, point, view->viewport()->mapToGlobal(point), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons, modifiers);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // Press and release fall on the same point with no move between them, so a click cannot turn
    // into a drag.
    void click(QPointF scene_point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, scene_point, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, scene_point, Qt::LeftButton, modifiers);
    }
    void hover(QPointF scene_point) { mouse(QEvent::MouseMove, scene_point, Qt::NoButton); }
    // The hover before the press lets an item settle its resize zone from the pointer, as the
    // resize tests need. The halfway move makes the drag arrive in two steps, so results must not
    // depend on a single jump.
    void drag(QPointF from, QPointF to)
    {
        hover(from);
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }

    // Goes to the target in one move, without the hover and the halfway step of drag().
    void drag_preview(QPointF from, QPointF to)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }

private slots:
    // QSignalSpy can record an argument of this enum only once the type is known to the
    // meta-object system; the context menu test reads such an argument back.
    void initTestCase() { qRegisterMetaType<e_zvob_type>("e_zvob_type"); }

    // Qt Test runs this before every test function and again for every row of a data table. A
    // failed check in here keeps the test itself from running.
    void init()
    {
        screen = new zv_test_screen;
        screen->style_settings = zv_test_style_settings();
        QFile texts(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/screen.txt"));
        QVERIFY(texts.open(QIODevice::ReadOnly));
        screen->settings = QString::fromUtf8(texts.readAll());
        view = new QGraphicsView(&screen->edit_scene);
        // Puts the top left of the scene in the corner of the viewport instead of centring it, so
        // a scene smaller than the view does not float in the middle.
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->resize(900, 700);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    // The view goes first because it still shows a scene that belongs to the screen. The dialog
    // handler is reset because one test installs a lambda that refers to its own local counter,
    // which is gone by now.
    void cleanup()
    {
        delete view;
        delete screen;
        zv_modal::set_handler(nullptr);
    }

    // The shape covers 100 to 200 both ways. A point 8 from the right edge (192) is still inside,
    // while 6 from it (194) is in the resize zone. Right is 1 and bottom is 2, and the corner,
    // where both apply, is 3.
    void hover_zones_pick_the_resize_cursor_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("cursor");
        QTest::newRow("inside") << QPointF(192, 150) << 0 << int(Qt::OpenHandCursor);
        QTest::newRow("right edge") << QPointF(194, 150) << 1 << int(Qt::SizeHorCursor);
        QTest::newRow("bottom edge") << QPointF(150, 196) << 2 << int(Qt::SizeVerCursor);
        QTest::newRow("corner") << QPointF(195, 195) << 3 << int(Qt::SizeFDiagCursor);
    }
    void hover_zones_pick_the_resize_cursor()
    {
        QFETCH(QPointF, point);
        QFETCH(int, zone);
        QFETCH(int, cursor);
        zv_object* shape = screen->add("zv_object-s", shape_at(100, 100, 100, 100, "<locked>2</locked>"));
        // Enters the shape in its middle first, so the next hover is a move within the item and
        // has to change the zone by itself.
        hover(QPointF(150, 150));
        hover(point);
        QCOMPARE(shape->edit_shape_item()->m_hover_zone, zone);
        QCOMPARE(int(shape->edit_shape_item()->cursor().shape()), cursor);
        // Locked: the cursor shows, the press does nothing.
        drag(point, point + QPointF(40, 40));
        // The drag began in each row's zone, so this covers moving as well as the three ways of
        // resizing.
        QVERIFY(screen->changes.isEmpty());
        QCOMPARE(shape->edit_shape_item()->rect(), QRectF(0, 0, 100, 100));
    }

    // Covers a whole life of a selection of two: built by clicks, kept by a plain click, moved
    // together, and reduced with Shift. Both objects snap to a grid of 20.
    void dragging_snaps_and_moves_the_selection()
    {
        zv_object* dragged = screen->add("zv_object-a", shape_at(0, 0, 60, 60), false, 20);
        zv_object* other = screen->add("zv_object-b", shape_at(300, 300, 60, 60), false, 20);
        click(QPointF(330, 330));
        // Shift adds to the selection, while the plain click before it selected its object alone;
        // the recorded focus calls tell the two apart.
        click(QPointF(30, 30), Qt::ShiftModifier);
        QVERIFY(dragged->m_selected && other->m_selected);
        QCOMPARE(screen->focus_calls, (QStringList{"zv_object-b:alone", "zv_object-a:add"}));
        // A plain click on one of the selected keeps them all.
        click(QPointF(330, 330));
        QVERIFY(dragged->m_selected && other->m_selected);
        QCOMPARE(screen->focus_calls.last(), QStringLiteral("zv_object-b:add"));

        // The offset is (29, 3). The dragged shape would land on (29, 3) and snaps to (20, 0); the
        // other would land on (329, 303) and snaps to (320, 300).
        drag(QPointF(30, 30), QPointF(59, 33));
        QCOMPARE(dragged->edit_shape_item()->pos(), QPointF(20, 0));
        QCOMPARE(other->edit_shape_item()->pos(), QPointF(320, 300));
        QCOMPARE(dragged->edit_shape_item()->opacity(), 1.0);
        // Two objects moved, so two changes are recorded, although the mouse moved more than once
        // during the drag.
        QCOMPARE(screen->changes.size(), 2);
        QCOMPARE(dragged->m_working_data.get_int("position.left"), 20);
        QCOMPARE(other->m_working_data.get_int("position.left"), 320);
        // The preview item has to follow a change made on the edit item.
        QCOMPARE(dragged->preview_shape_item()->pos(), QPointF(20, 0));
        QVERIFY(dragged->edit_shape_item()->m_style_holder->isVisible());

        // The shape now covers 20 to 80 across, so (40, 40) hits it at its new place. Shift on an
        // object already selected takes it out of the selection.
        click(QPointF(40, 40), Qt::ShiftModifier);
        QVERIFY(!dragged->m_selected);
    }

    // Snapping starts at a grid of 20 and rounds to the nearest multiple, also below zero: -35 /
    // 20 is -1.75, which gives -40. Adding half a step and cutting toward zero would give -20
    // instead. With a grid of 25, 37 / 25 is 1.48 and gives 25.
    void release_snaps_the_position_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<QPoint>("released");
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("negative snaps to the nearest multiple") << 20 << QPoint(-15, 31) << QPoint(-20, 40);
        QTest::newRow("grid below twenty") << 19 << QPoint(-15, 31) << QPoint(-15, 31);
        QTest::newRow("grid of twenty-five") << 25 << QPoint(37, 37) << QPoint(25, 25);
        QTest::newRow("below minus half") << 20 << QPoint(-35, -25) << QPoint(-40, -20);
    }
    void release_snaps_the_position()
    {
        QFETCH(int, grid);
        QFETCH(QPoint, released);
        QFETCH(QPoint, stored);
        // Widens the visible area to negative coordinates, so a shape can be dragged past zero
        // with the pointer still inside the viewport.
        view->setSceneRect(-200, -200, 1000, 800);
        zv_object* shape = screen->add("zv_object-s", shape_at(100, 100, 60, 60), false, grid);
        // The shape is held at its middle, 30 in from its corner, so the pointer travels by the
        // difference of the two corners. For a release at (-15, 31) it goes from (130, 130) to
        // (15, 61).
        drag(QPointF(130, 130), QPointF(130, 130) + QPointF(released - QPoint(100, 100)));
        QCOMPARE(shape->m_working_data.get_int("position.left"), stored.x());
        QCOMPARE(shape->m_working_data.get_int("position.top"), stored.y());
        QCOMPARE(shape->edit_shape_item()->pos(), QPointF(stored));
    }

    // The release is where the answer's top left corner is let go. At (350, 110) the answer
    // overlaps "first" by 50 across and "second" by 70, yet "first" wins, so list order counts and
    // not the larger overlap. At (200, 100) its right edge just meets the left edge of "first" at
    // 300, and that is already a hit. Without a target it goes back to where it started, (0, 300).
    void dropped_answers_centre_on_a_free_target_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QString>("occupied");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QPoint>("place");
        // Targets: "first" at (300, 100) 100x60 and "second" overlapping it at (380, 100) 100x60; the answer
        // is 100 wide.
        QTest::newRow("edges touch") << QPoint(200, 100) << QString() << "first" << QPoint(300, 100);
        QTest::newRow("first in the list wins")
            << QPoint(350, 110) << QString() << "first" << QPoint(300, 100);
        QTest::newRow("occupied target skipped") << QPoint(350, 110) << "first "
                                                 << "second" << QPoint(380, 100);
        QTest::newRow("unticked and absent targets skipped")
            << QPoint(600, 300) << QString() << QString() << QPoint(0, 300);
    }
    void dropped_answers_centre_on_a_free_target()
    {
        QFETCH(QPoint, release);
        QFETCH(QString, occupied);
        QFETCH(QString, target);
        QFETCH(QPoint, place);
        s_item_kind answer = *zv_item_kinds::kind(zvob_text);
        // The drag type borrows the text kind just long enough for the object to be built with a
        // text item. The empty kind registered after that keeps the loan from reaching other
        // tests, since the registration does not belong to this screen.
        zv_item_kinds::register_kind(zvob_drag, answer);
        zv_object* drag =
            screen->add("zv_object-d", "<otype>9</otype><mark_if_not_selected>-50</mark_if_not_selected>"
                                       "<position><left>0</left><top>300</top><width>100</width></position>");
        zv_item_kinds::register_kind(zvob_drag, s_item_kind());
        zv_graphics_text_item* item = drag->preview_text_item();
        // The height depends on how the text is laid out, so it is measured. Targets of the same
        // size as the answer make centring on one equal to taking over its position, which keeps
        // the expected places simple.
        const int height = qRound(item->bounding_rect().height());
        s_drag_mark first{"first", QString(), 150, 2, 300, 100, 100, height};
        s_drag_mark second{"second", QString(), 75, 2, 380, 100, 100, height};
        s_drag_mark unticked{"unticked", QString(), 99, 0, 600, 300, 100, height};
        s_drag_mark absent{"absent", QString(), 99, 2, -2000, 300, 100, height};
        // The fourth value is 0 for "unticked" and 2 for the others. "absent" has that 2 as well,
        // but lies far outside the scene at -2000.
        item->m_drag_marks = {first, second, unticked, absent};
        drag->occupied_targets = occupied;
        QSignalSpy moved(drag, &zv_object::drag_is_moved);

        // Answers are dragged in the preview, so the view has to show that scene before any mouse
        // event is sent.
        view->setScene(&screen->preview_scene);
        // The grip is 10 right of and 5 below the answer's corner, and the same offset is added to
        // the release, so the corner itself arrives at the row's point.
        drag_preview(QPointF(10, 305), QPointF(release) + QPointF(10, 5));
        QCOMPARE(drag->answer_text, target);
        // A hit gives the mark of the target, and a miss gives the object's own
        // mark_if_not_selected, here -50.
        QCOMPARE(drag->drop_mark, target == "first" ? 150 : target == "second" ? 75 : -50);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first().at(1).toBool(), !target.isEmpty());
        // The answer need not be in its place as soon as the mouse is released, so the position is
        // polled for up to 20 seconds while events keep running.
        QTRY_COMPARE_WITH_TIMEOUT(item->pos(), QPointF(place), 20000);
    }

    // The new width is the pointer's distance from the left edge, not the old width plus the
    // movement: pressed at 97 and released at 37 without snapping, it is 37 and not 40. With a
    // grid of 20, 37 becomes 40 and 29 becomes 20. With a grid of 40, 15 would round to 0, so one
    // full step is kept.
    void resizing_keeps_the_smallest_size_and_snaps_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("release_x");
        QTest::addColumn<int>("width");
        QTest::newRow("below the smallest") << 0 << 10 << 15;
        QTest::newRow("snaps up") << 20 << 37 << 40;
        QTest::newRow("snaps down") << 20 << 29 << 20;
        QTest::newRow("small grid does not snap") << 19 << 37 << 37;
        QTest::newRow("large grid keeps a grabbable size") << 40 << 15 << 40;
    }
    void resizing_keeps_the_smallest_size_and_snaps()
    {
        QFETCH(int, grid);
        QFETCH(int, release_x);
        QFETCH(int, width);
        zv_object* shape = screen->add("zv_object-s", shape_at(0, 0, 100, 100), false, grid);
        // The press is 3 inside the right edge and halfway down, which falls in the right zone and
        // well clear of the corner.
        drag(QPointF(97, 50), QPointF(release_x, 50));
        QCOMPARE(shape->edit_shape_item()->width(), width);
        QCOMPARE(shape->m_working_data.get_int("position.width"), width);
        QCOMPARE(shape->preview_shape_item()->width(), width);
        // One resize is one change, however many moves it took.
        QCOMPARE(screen->changes.size(), 1);
    }

    // A text has its resize zone at the right edge. The first hover shows the flag is off in the
    // middle, so the second one proves that the zone sets it.
    void text_width_follows_its_resize_zone()
    {
        zv_object* text = screen->add("zv_object-t", "<otype>1</otype><zvml>0<zvs>0<zvs>Words</zvml>");
        zv_graphics_text_item* item = text->edit_text_item();
        hover(QPointF(50, 5));
        QVERIFY(!item->m_in_resize_zone);
        hover(QPointF(94, 5));
        QVERIFY(item->m_in_resize_zone);
        drag(QPointF(94, 5), QPointF(180, 5));
        QCOMPARE(item->width(), 180);
        QCOMPARE(text->m_working_data.get_int("position.width"), 180);
        QCOMPARE(text->preview_text_item()->width(), 180);
    }

    // Below a grid of 20 a key moves by 1; from 20 on it moves by the grid, so 41 becomes 61 and
    // not 60. Shift changes the size instead of the position. The height of 0 in the text row is
    // never compared, because only the width of a text is checked.
    void arrow_keys_step_by_the_grid_data()
    {
        QTest::addColumn<int>("object_type");
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("small grid steps one")
            << 2 << 10 << int(Qt::Key_Right) << false << QRect(42, 40, 60, 60);
        QTest::newRow("grid steps without aligning")
            << 2 << 20 << int(Qt::Key_Right) << false << QRect(61, 40, 60, 60);
        QTest::newRow("page up as up") << 2 << 0 << int(Qt::Key_PageUp) << false << QRect(41, 39, 60, 60);
        QTest::newRow("shift down grows a shape")
            << 2 << 0 << int(Qt::Key_Down) << true << QRect(41, 40, 60, 61);
        QTest::newRow("shift left narrows a shape")
            << 2 << 0 << int(Qt::Key_Left) << true << QRect(41, 40, 59, 60);
        QTest::newRow("shift down on text does nothing")
            << 1 << 0 << int(Qt::Key_Down) << true << QRect(41, 40, 60, 0);
        QTest::newRow("other keys do nothing") << 2 << 0 << int(Qt::Key_A) << false << QRect(41, 40, 60, 60);
    }
    void arrow_keys_step_by_the_grid()
    {
        QFETCH(int, object_type);
        QFETCH(int, grid);
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(QRect, expected);
        const QString data =
            QStringLiteral("<otype>%1</otype><position><left>41</left><top>40</top><width>60</width>"
                           "<height>60</height></position>")
                .arg(object_type);
        zv_object* object = screen->add("zv_object-k", data, false, grid);
        // Selected without a click, which would snap the object to the grid.
        object->edit_item()->set_selected(true, true);
        QVERIFY(object->m_selected);
        // Keys go to the viewport and not to the item, so the item gets them only if selecting it
        // also gave it the keyboard focus.
        QTest::keyClick(view->viewport(), Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
        QGraphicsItem* item = object->edit_item()->graphics_item();
        QCOMPARE(item->pos(), QPointF(expected.topLeft()));
        if (object_type == zvob_shape)
            QCOMPARE(QSize(object->edit_shape_item()->width(), object->edit_shape_item()->height()),
                     expected.size());
        else
            QCOMPARE(object->edit_text_item()->width(), expected.width());
        // Nothing is queued until the burst is over.
        QVERIFY(screen->changes.isEmpty());
        // Ends the burst by hand instead of waiting for the key timer; this call is what writes
        // the new position to the working data.
        object->register_key_action();
        QCOMPARE(object->m_working_data.get_int("position.left"), expected.left());
    }

    // Both kinds can still be selected, but a key must not even start the timer that would later
    // store a move.
    void locked_and_read_only_items_ignore_keys()
    {
        zv_object* locked = screen->add("zv_object-l", shape_at(40, 40, 60, 60, "<locked>2</locked>"));
        zv_object* read_only = screen->add("zv_object-r", shape_at(200, 40, 60, 60), true);
        for (zv_object* object : {locked, read_only}) {
            click(object->edit_item()->graphics_item()->pos() + QPointF(10, 10));
            QVERIFY(object->m_selected);
            QTest::keyClick(view->viewport(), Qt::Key_Right);
            QVERIFY(!object->m_key_timer->isActive());
        }
        QCOMPARE(locked->edit_shape_item()->pos(), QPointF(40, 40));
        // Read-only goes further than ignoring input: the style menu is shown disabled.
        QVERIFY(!read_only->edit_shape_item()->m_style_menu->isEnabled());
        drag(QPointF(210, 50), QPointF(260, 90));
        QCOMPARE(read_only->edit_shape_item()->pos(), QPointF(200, 40));
        QVERIFY(screen->changes.isEmpty());
    }

    void text_drops_reach_the_paste_request()
    {
        zv_object* shape = screen->add("zv_object-s", shape_at(0, 0, 60, 60));
        zv_object* text = screen->add("zv_object-t", "<otype>1</otype><position><left>200</left></position>");
        for (zv_object* object : {shape, text}) {
            QSignalSpy pasted(object, &zv_object::ask_for_text_paste);
            QMimeData mime;
            mime.setText(QStringLiteral("dropped"));
            // The events are sent to the item through the scene, because a real drag would need
            // the window system. An event does not own its mime data, which therefore has to
            // outlive it on the stack.
            QGraphicsSceneDragDropEvent enter(QEvent::GraphicsSceneDragEnter);
            enter.setMimeData(&mime);
            QGraphicsItem* item = object->edit_item()->graphics_item();
            screen->edit_scene.sendEvent(item, &enter);
            QVERIFY(enter.isAccepted());
            QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
            drop.setMimeData(&mime);
            screen->edit_scene.sendEvent(item, &drop);
            QCOMPARE(pasted.count(), 1);
            QCOMPARE(pasted.first().first().toString(), object->m_id);

            // Mime data with a picture and no text has to be turned away on entering, before any
            // drop can follow.
            QMimeData image;
            image.setImageData(QImage(2, 2, QImage::Format_ARGB32));
            QGraphicsSceneDragDropEvent refused(QEvent::GraphicsSceneDragEnter);
            refused.setMimeData(&image);
            screen->edit_scene.sendEvent(item, &refused);
            QVERIFY(!refused.isAccepted());
        }
        // A video object has a shape item too, but a text dropped on it is no paste.
        zv_object* video = screen->add("zv_object-v", QStringLiteral("<otype>%1</otype>").arg(zvob_video));
        // The drop is sent without an enter event first, so it is the drop handler itself that has
        // to tell the object types apart.
        QSignalSpy pasted(video, &zv_object::ask_for_text_paste);
        QMimeData mime;
        mime.setText(QStringLiteral("dropped"));
        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        drop.setMimeData(&mime);
        screen->edit_scene.sendEvent(video->edit_item()->graphics_item(), &drop);
        QCOMPARE(pasted.count(), 0);
    }

    void right_press_fades_and_the_menu_restores()
    {
        zv_object* shape = screen->add("zv_object-s", shape_at(0, 0, 60, 60));
        QSignalSpy menu(shape, &zv_object::context_menu_call);
        // A press without a release: the fade belongs to the time between the press and the menu.
        mouse(QEvent::MouseButtonPress, QPointF(30, 30), Qt::RightButton);
        QCOMPARE(shape->edit_shape_item()->opacity(), 0.5);
        QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
        event.setScreenPos(QPoint(30, 30));
        // The menu event is sent by hand, since whether a right press brings one by itself depends
        // on the platform.
        screen->edit_scene.sendEvent(shape->edit_shape_item(), &event);
        QCOMPARE(shape->edit_shape_item()->opacity(), 1.0);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.first().at(1).toInt(), int(zvob_shape));
    }

    // One dialog opened from one readout has to set the value on both selected objects, and a
    // read-only object must not open a dialog at all.
    void readout_sets_every_selected_object()
    {
        zv_object* first = screen->add("zv_object-a", shape_at(0, 0, 60, 60));
        zv_object* second = screen->add("zv_object-b", shape_at(200, 0, 60, 60));
        zv_object* read_only = screen->add("zv_object-r", shape_at(400, 0, 60, 60), true);
        int asked = 0;
        // Answers with the offered value plus 7. The tops start at 0, so 7 shows that the offered
        // number was the current one and that the answer was used.
        zv_modal::set_handler([&](const s_modal_request& request) {
            ++asked;
            s_modal_answer answer;
            answer.button = QMessageBox::Ok;
            answer.value = request.value + 7;
            return answer;
        });
        click(QPointF(230, 30));
        click(QPointF(30, 30), Qt::ShiftModifier);
        zv_number_display* readout = first->edit_shape_item()->m_top_display;
        QVERIFY(readout->isVisible());
        click(readout->scenePos() + QPointF(2, 5));
        QCOMPARE(asked, 1);
        QCOMPARE(first->m_working_data.get_int("position.top"), 7);
        QCOMPARE(second->m_working_data.get_int("position.top"), 7);
        // The readout gets its new number through the animation, so that is moved to its end
        // instead of being waited for.
        first->m_animation->setCurrentTime(first->m_animation->totalDuration());
        QCOMPARE(first->edit_shape_item()->m_top_display->value(), 7);

        // This plain click selects the read-only shape alone, which brings out its readouts; the
        // click on one of them must leave the count of dialogs at 1.
        click(QPointF(430, 30));
        click(read_only->edit_shape_item()->m_left_display->scenePos() + QPointF(2, 5));
        QCOMPARE(asked, 1);
    }

    // Walks one shape through the states in order: selected while the controls are hidden, shown
    // again, selected as current, advanced controls on, and deselected. Each step builds on the
    // one before, so the order matters.
    void controls_follow_selection_and_the_screen_switch()
    {
        zv_object* shape = screen->add("zv_object-s", shape_at(20, 20, 100, 50));
        zv_graphics_shape_item* item = shape->edit_shape_item();
        item->hide_controls(true);
        item->set_selected(true, true);
        // Selecting raises the item to 250 even while its controls are hidden; deselecting brings
        // it back to 1 at the end.
        QCOMPARE(item->zValue(), 250.0);
        QVERIFY(!item->m_selection_frame->isVisible() && !item->m_height_display->isVisible());
        item->hide_controls(false);
        // Showing the controls again brings back just the frame and the readouts. The panel stays
        // away until the item is selected as current once more.
        QVERIFY(item->m_selection_frame->isVisible() && item->m_height_display->isVisible());
        QVERIFY(!item->m_style_holder->isVisible() && !item->m_control_background->isVisible());
        item->set_selected(true, true);
        QVERIFY(item->m_style_holder->isVisible() && item->m_control_background->isVisible());
        QVERIFY(item->m_title->isVisible() == false);
        // The height readout stands 5 below the shape, which is 50 high.
        QCOMPARE(item->m_height_display->pos(), QPointF(0, 55));
        QVERIFY(!item->m_layer_holder->isVisible());
        shape->set_advanced_controls(1);
        QVERIFY(item->m_layer_holder->isVisible());
        // The advanced column starts 15 to the right of whichever reaches further, the shape with
        // its width of 100 or the style menu. A menu ending at 90 would give 115, and one ending
        // at 130 would give 145.
        const int column = qMax(100, qRound(item->m_style_holder->pos().x() +
                                            item->m_style_holder->boundingRect().width())) +
                           15;
        QCOMPARE(item->m_layer_holder->pos(), QPointF(column, 20));
        QCOMPARE(item->m_hide_holder->pos(), QPointF(column, 72));
        item->set_selected(false, false);
        QVERIFY(!item->m_layer_holder->isVisible() && !item->m_selection_frame->isVisible());
        QCOMPARE(item->zValue(), 1.0);
    }

    // The second argument of set_selected says whether the item is the current one. Selecting
    // alone builds the light controls, and the costlier panel is put off until the item becomes
    // current.
    void a_selected_item_builds_its_edit_controls_once_current()
    {
        zv_object* text = screen->add(
            "zv_object-t",
            QStringLiteral("<otype>1</otype><position><left>30</left><width>120</width></position>"));
        zv_object* shape = screen->add("zv_object-s", shape_at(40, 200, 100, 50));
        zv_graphics_text_item* t = text->edit_text_item();
        zv_graphics_shape_item* s = shape->edit_shape_item();
        t->set_selected(true, false);
        s->set_selected(true, false);
        // What a selection shows: the readouts and the frame, without the panel.
        for (QGraphicsItem* shown :
             {static_cast<QGraphicsItem*>(t->m_left_display), static_cast<QGraphicsItem*>(t->m_top_display),
              static_cast<QGraphicsItem*>(t->m_width_display),
              static_cast<QGraphicsItem*>(t->m_selection_frame),
              static_cast<QGraphicsItem*>(s->m_left_display), static_cast<QGraphicsItem*>(s->m_top_display),
              static_cast<QGraphicsItem*>(s->m_width_display),
              static_cast<QGraphicsItem*>(s->m_height_display),
              static_cast<QGraphicsItem*>(s->m_selection_frame)})
            QVERIFY(shown && shown->isVisible());
        QCOMPARE(t->m_left_display->value(), 30);
        QCOMPARE(s->m_top_display->value(), 200);
        QCOMPARE(s->m_height_display->pos(), QPointF(0, 55));
        QVERIFY(!t->m_control_background->isVisible() && !s->m_control_background->isVisible());
        // The edit controls wait until the item is current.
        QVERIFY(!t->m_edit_holder && !t->m_layer_menu && !s->m_style_holder && !s->m_layer_menu);
        // Kept to prove below that building the panel leaves the existing readout in place: the
        // pointer stays the same, and the shape has it as a child just once.
        QGraphicsItem* readout = s->m_left_display;
        // Made current by a click, or by the re-show after a key burst.
        t->show_controls(true, true);
        s->set_selected(true, true);
        QVERIFY(t->m_edit_holder && t->m_edit_holder->isVisible() && t->m_background_holder->isVisible());
        QVERIFY(s->m_style_holder && s->m_style_holder->isVisible() && s->m_name_holder->isVisible());
        QVERIFY(t->m_control_background->isVisible() && s->m_control_background->isVisible());
        QCOMPARE(static_cast<QGraphicsItem*>(s->m_left_display), readout);
        QCOMPARE(s->childItems().count(readout), 1);
        // Losing the current state hides the panel but does not end the selection, so the frame
        // stays.
        s->set_selected(true, false);
        QVERIFY(!s->m_style_holder->isVisible() && s->m_selection_frame->isVisible());
    }

    // The advanced controls depend on being selected and not on being current, whether they are
    // switched on before or after the selection.
    void advanced_controls_show_on_selected_items_that_are_not_current()
    {
        zv_object* text = screen->add("zv_object-t", QStringLiteral("<otype>1</otype>"));
        zv_object* shape = screen->add("zv_object-s", shape_at(40, 200, 100, 50));
        text->edit_item()->set_selected(true, false);
        shape->edit_item()->set_selected(true, false);
        // Switched on while they are selected: the results menu of the text, the column of the shape.
        text->set_advanced_controls(1);
        shape->set_advanced_controls(1);
        // The results menu shows while the edit holder stays hidden. The holder is used without a
        // null test, so switching the advanced controls on must have built it by now.
        QVERIFY(text->edit_text_item()->m_results_holder->isVisible());
        QVERIFY(!text->edit_text_item()->m_edit_holder->isVisible());
        QVERIFY(shape->edit_shape_item()->m_layer_holder->isVisible());
        // Selected with them on: the text's results menu at once.
        screen->settings += QStringLiteral("<show_advanced_controls>1</show_advanced_controls>");
        // Added after the settings were extended, so this text starts with the advanced controls
        // on, without a call to set_advanced_controls.
        zv_object* other = screen->add("zv_object-u", QStringLiteral("<otype>1</otype>"));
        other->edit_item()->set_selected(true, false);
        QVERIFY(other->edit_text_item()->m_results_holder->isVisible());
        QVERIFY(!other->edit_text_item()->m_control_background->isVisible());
    }

    // The menus are as wide as the text, but at least 120, or 160 with the advanced controls on: a
    // text of 100 gives 120 or 160, and one of 300 gives 300 either way.
    void text_menus_widen_with_the_text_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("advanced");
        QTest::addColumn<int>("menu_width");
        QTest::newRow("narrow") << 100 << 0 << 120;
        QTest::newRow("narrow advanced") << 100 << 1 << 160;
        QTest::newRow("wide") << 300 << 0 << 300;
        QTest::newRow("wide advanced") << 300 << 1 << 300;
    }
    void text_menus_widen_with_the_text()
    {
        QFETCH(int, width);
        QFETCH(int, advanced);
        QFETCH(int, menu_width);
        screen->settings +=
            QStringLiteral("<show_advanced_controls>%1</show_advanced_controls>").arg(advanced);
        zv_object* text =
            screen->add("zv_object-t",
                        QStringLiteral("<otype>1</otype><position><width>%1</width></position>").arg(width));
        zv_graphics_text_item* item = text->edit_text_item();
        item->set_selected(true, true);
        // The background menu is never narrower than its longest entry.
        QCOMPARE(item->m_background_menu->width(),
                 qMax(menu_width, item->m_background_menu->sizeHint().width()));
        QCOMPARE(item->m_results_menu->width(), menu_width);
        // The height is told in the tool tip while the text is current, and the tip is emptied
        // when it no longer is.
        QCOMPARE(item->toolTip().startsWith(QStringLiteral("Height: ")), true);
        // Menu entries count from 0 and layers from 1, so entry 9 is layer 10.
        QCOMPARE(item->m_layer_menu->itemText(0), QStringLiteral("Layer 1 (back)"));
        QCOMPARE(item->m_layer_menu->itemText(9), QStringLiteral("Layer 10 (front)"));
        item->set_selected(true, false);
        QVERIFY(item->toolTip().isEmpty());
    }

    // Kinds 1 and 2 draw a pen of 3, kinds 3 and 4 a pen of 1. The row with 7 has no colour of its
    // own and falls back to black.
    void outlines_take_the_pen_of_their_kind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("width");
        QTest::newRow("red") << 1 << QColor(Qt::red) << 3;
        QTest::newRow("dark green") << 2 << QColor(Qt::darkGreen) << 3;
        QTest::newRow("magenta") << 3 << QColor(Qt::magenta) << 1;
        QTest::newRow("blue") << 4 << QColor(Qt::blue) << 1;
        QTest::newRow("other") << 7 << QColor(Qt::black) << 1;
    }
    void outlines_take_the_pen_of_their_kind()
    {
        QFETCH(int, kind);
        QFETCH(QColor, colour);
        QFETCH(int, width);
        zv_object* text = screen->add("zv_object-t", "<otype>1</otype>");
        for (zv_item* item : {text->edit_item(), text->preview_item()}) {
            item->illuminate(true, e_highlight_type(kind));
            // The cast is unchecked and holds because an object of type 1 has a text item in the
            // edit scene as well as in the preview.
            QGraphicsRectItem* outline = static_cast<zv_graphics_text_item*>(item)->m_highlight;
            QVERIFY(outline->isVisible());
            QCOMPARE(outline->pen().color(), colour);
            QCOMPARE(outline->pen().width(), width);
            item->illuminate(false, e_highlight_type(kind));
            QVERIFY(!outline->isVisible());
        }
    }

    // Renders the preview scene straight into an image, with no view or window involved.
    void paints_the_colours_of_its_styles()
    {
        screen->add("zv_object-s", shape_at(100, 100, 100, 80, "<style>1</style>"));
        screen->add("zv_object-t",
                    "<otype>1</otype><background_style>1</background_style><position><left>300</left>"
                    "<top>100</top><width>120</width></position><zvml>0<zvs>0<zvs>x</zvml>");
        // Starts out transparent, so a spot where nothing was painted cannot pass for one of the
        // expected colours.
        QImage image(800, 600, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Source and target are the same rectangle, so a scene position is also the pixel to read.
        screen->preview_scene.render(&painter, QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 600));
        painter.end();
        // The first point is well inside the shape and shows its fill; the second lies on its left
        // edge at 100 and shows its border.
        QCOMPARE(QColor(image.pixel(150, 140)), QColor(0x00, 0xff, 0x00));
        QCOMPARE(QColor(image.pixel(100, 140)), QColor(0x00, 0x00, 0xff));
        // The text's background: red outline two pixels outside the text, white inside.
        QCOMPARE(QColor(image.pixel(298, 110)), QColor(0xff, 0x00, 0x00));
        // The text is a single letter at the left, so a point near the right end at 410 shows
        // plain background.
        QCOMPARE(QColor(image.pixel(410, 102)), QColor(0xff, 0xff, 0xff));
    }
};

// Supplies a main() with the application object that the widgets need. The moc output is included
// below it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(test_screen_items)
#include "test_screen_items.moc"
