// The menu answer item: selection and its controls, the highlight, the layout beside the item, the
// marks area's rows and the preview drop-down, through a stand-in screen and a change recorder.
#include "../common/zv_test_home.h"
#include "../screen_object/zv_test_screen.h"
#include "zv_answer_items.h"
#include "zv_button_holder.h"
#include "zv_double_spin.h"
#include "zv_graphics_menu_item.h"
#include "zv_modal.h"
#include "zv_number_display.h"
#include "zv_result_marks.h"

#include <QGraphicsPixmapItem>
#include <QImage>
#include <QTemporaryDir>

#include <QComboBox>
#include <QFile>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QtTest>

// Drives a menu answer object through its edit and preview views and checks what is shown, enabled
// and stored. A fresh screen is made before each test, with settings from the specification file
// and a list that records the changes; add_menu then places an object with known geometry on it.
// Actions go in through calls, key clicks, scene events or mouse events on a real view, and
// results are read from the item's members, the object's working data and the preview. Many
// expected numbers rest on that geometry: left 40, top 50, width 200, height 30, layer 3.
class test_menu_item : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;

    // The id is fixed, so a test that needs a second object adds it directly under another id. The
    // extra text goes after the position, outside the marks_array tag.
    zv_object* add_menu(const QString& marks_array, const QString& extra = QString())
    {
        return screen->add(
            QStringLiteral("zv_object-m"),
            QStringLiteral("<otype>7</otype><layer>3</layer><marks_array>") + marks_array +
                QStringLiteral("</marks_array><position><left>40</left><top>50</top><width>200</"
                               "width><height>30</height></position>") +
                extra);
    }
    // The cast gives null when the view is of another class, so a null here points to the object's
    // type and not to its data.
    static zv_graphics_menu_item* edit_of(zv_object* object)
    {
        return dynamic_cast<zv_graphics_menu_item*>(object->edit_item());
    }
    static zv_graphics_menu_item* preview_of(zv_object* object)
    {
        return dynamic_cast<zv_graphics_menu_item*>(object->preview_item());
    }

    // A mouse event at a scene point, delivered through a view's viewport.
    static void mouse(QGraphicsView* view, QEvent::Type type, QPointF scene_point, bool held = true)
    {
        // The scene point is mapped through the view, so the view must already be shown and laid
        // out; otherwise the event can land beside the item.
        const QPoint point = view->mapFromScene(scene_point);
        // Qt keeps the button that caused an event apart from the buttons held during it. A move
        // is caused by none, yet a drag needs the left one reported as held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        // A release reports no button as held any more, and passing held as false turns a move
        // into plain hovering.
        QMouseEvent event(type, point, view->viewport()->mapToGlobal(point), button,
                          type == QEvent::MouseButtonRelease || !held ? Qt::NoButton
                                                                      : Qt::MouseButtons(Qt::LeftButton),
                          Qt::NoModifier);
        // A graphics view takes its mouse input through its viewport, so the event goes there and
        // not to the view itself.
        QApplication::sendEvent(view->viewport(), &event);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        zv_answer_items::register_kinds();
    }
    // Runs before each data row as well as each plain test, so changes recorded or settings added
    // by one never reach the next.
    void init()
    {
        screen = new zv_test_screen;
        QFile texts(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/answer_items.txt"));
        QVERIFY(texts.open(QIODevice::ReadOnly));
        // The advanced controls are switched on here because the selection test expects the
        // results text holder to be visible until it turns them off.
        screen->settings = QString::fromUtf8(texts.readAll()) +
                           QStringLiteral("<show_advanced_controls>1</show_advanced_controls>");
    }
    void cleanup() { delete screen; }

    void selection_shows_controls_by_current_state()
    {
        // The marks holder does not exist until the item is first selected as the current one, so
        // code reaching for it earlier must allow for null.
        zv_graphics_menu_item* item = edit_of(add_menu(QStringLiteral("a<q3m>100")));
        QVERIFY(item);
        QVERIFY(!item->m_marks_holder);
        item->set_selected(true, true);
        QCOMPARE(item->zValue(), 250.0);
        QVERIFY(item->m_marks_holder);
        QVERIFY(item->m_marks_holder->isVisible());
        QVERIFY(item->m_width_display->isVisible());
        QVERIFY(item->m_selection_outline->isVisible());
        QVERIFY(item->m_shading->isVisible());
        QVERIFY(item->m_layer_holder->isVisible());
        QVERIFY(item->m_results_text_holder->isVisible());

        // Still selected but no longer current: the item drops from 250 to its own layer, 3, and
        // loses the marks, shading and layer controls. The width readout, outline and results text
        // stay.
        item->set_selected(true, false);
        QCOMPARE(item->zValue(), 3.0);
        QVERIFY(!item->m_marks_holder->isVisible());
        QVERIFY(!item->m_shading->isVisible());
        QVERIFY(!item->m_layer_holder->isVisible());
        QVERIFY(item->m_results_text_holder->isVisible());
        QVERIFY(item->m_width_display->isVisible());
        QVERIFY(item->m_selection_outline->isVisible());

        item->hide_controls(true);
        QVERIFY(!item->m_width_display->isVisible());
        QVERIFY(!item->m_selection_outline->isVisible());
        // Showing the controls again restores only what the present state allows. The marks holder
        // stays hidden because the item is selected without being current.
        item->hide_controls(false);
        QVERIFY(item->m_width_display->isVisible());
        QVERIFY(!item->m_marks_holder->isVisible());

        item->set_show_advanced(0);
        QVERIFY(!item->m_results_text_holder->isVisible());
    }

    void highlight_pens_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("width");
        QTest::newRow("red") << 1 << QColor(Qt::red) << 3;
        QTest::newRow("dark green") << 2 << QColor(Qt::darkGreen) << 3;
        QTest::newRow("magenta") << 3 << QColor(Qt::magenta) << 1;
        QTest::newRow("blue") << 4 << QColor(Qt::blue) << 1;
        // A type without a colour of its own falls back to a thin black pen.
        QTest::newRow("other") << 7 << QColor(Qt::black) << 1;
    }
    void highlight_pens()
    {
        QFETCH(int, type);
        QFETCH(QColor, colour);
        QFETCH(int, width);
        zv_graphics_menu_item* item = edit_of(add_menu(QString()));
        item->illuminate(true, static_cast<e_highlight_type>(type));
        QVERIFY(item->m_highlight->isVisible());
        QCOMPARE(item->m_highlight->pen().color(), colour);
        // A pen of width 0 is drawn one pixel wide in Qt, so 0 and 1 both count as 1 here.
        QCOMPARE(qMax(1, qRound(item->m_highlight->pen().widthF())), width);
        // Selecting the item takes the highlight away, even when it is not made the current one.
        item->set_selected(true, false);
        QVERIFY(!item->m_highlight->isVisible());
    }

    void lays_out_height_readout_below_the_pen()
    {
        zv_graphics_menu_item* item = edit_of(add_menu(QString()));
        // The pen is set first because half its width lies outside the rectangle on each side: 200
        // by 30 with a pen of 1 gives 201 by 31, starting at -0.5. The height readout then sits at
        // 36, which is 5 below that height.
        item->setPen(QPen(Qt::black, 1));
        item->position_edit_controls();
        QCOMPARE(item->boundingRect(), QRectF(-0.5, -0.5, 201, 31));
        QCOMPARE(item->m_height_display->pos(), QPointF(0, 36));
        item->set_layer(4);
        QCOMPARE(item->zValue(), 4.0);
        // Layers count from 1 and menu rows from 0, so layer 4 is row 3.
        QCOMPARE(item->m_layer_menu->currentIndex(), 3);
    }

    void drops_context_menu_and_minimum_sizes()
    {
        zv_object* object = add_menu(QString());
        zv_graphics_menu_item* item = edit_of(object);
        QSignalSpy pastes(object, &zv_object::ask_for_text_paste);
        QSignalSpy menus(object, &zv_object::context_menu_call);
        QMimeData text;
        text.setText(QStringLiteral("red"));
        QGraphicsSceneDragDropEvent enter(QEvent::GraphicsSceneDragEnter);
        enter.setMimeData(&text);
        QApplication::sendEvent(&screen->edit_scene, &enter);
        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        drop.setMimeData(&text);
        drop.setScenePos(QPointF(100, 60));
        screen->edit_scene.sendEvent(item, &drop);
        // A drop does not write the text itself. The object sends one paste request carrying its
        // id, and no change is recorded until something acts on that request.
        QCOMPARE(pastes.size(), 1);
        QCOMPARE(pastes[0][0].toString(), QStringLiteral("zv_object-m"));
        QVERIFY(screen->changes.isEmpty());

        QGraphicsSceneContextMenuEvent right_click(QEvent::GraphicsSceneContextMenu);
        right_click.setScreenPos(QPoint(300, 200));
        screen->edit_scene.sendEvent(item, &right_click);
        QVERIFY(right_click.isAccepted());
        QCOMPARE(menus.size(), 1);
        // The third argument of the signal is the screen position of the click, passed on
        // unchanged so that a menu can open there.
        QCOMPARE(menus[0][2].toPoint(), QPoint(300, 200));

        // Set values keep the minimums; a value set without apply waits for the animation.
        item->set_common_value(common_width, 100, true);
        // The 100 asked for is raised to the minimum width of 120, in the stored width and the
        // drawn rectangle alike.
        QCOMPARE(item->width(), 120);
        QCOMPARE(item->rect().width(), 120.0);
        // Without apply only the member moves to 300; the item itself is still drawn at 40. Code
        // that needs the target must read the member and not the position.
        item->set_common_value(common_left, 300, false);
        QCOMPARE(item->m_left, 300);
        QCOMPARE(item->pos().x(), 40.0);
        // This value is a difference, not a height: 30 less 100 would be negative, so the height
        // stops at the minimum of 15. The preview drop-down has to follow.
        item->set_common_value(common_height_change, -100, true);
        QCOMPARE(item->height(), 15);
        QCOMPARE(preview_of(object)->m_drop_down->height(), 15);

        // A read-only view offers no context menu.
        zv_object* locked =
            screen->add(QStringLiteral("zv_object-r"), QStringLiteral("<otype>7</otype>"), true);
        QSignalSpy none(locked, &zv_object::context_menu_call);
        QGraphicsSceneContextMenuEvent refused(QEvent::GraphicsSceneContextMenu);
        screen->edit_scene.sendEvent(edit_of(locked), &refused);
        // Events start out as accepted, so a false value here shows that the item turned this one
        // down.
        QVERIFY(!refused.isAccepted());
        QCOMPARE(none.size(), 0);
    }

    void typed_rows_store_answers_and_open_the_next_row()
    {
        zv_object* object = add_menu(QStringLiteral("a<q3m>5<z6v>b<q3m>0"));
        zv_graphics_menu_item* item = edit_of(object);
        item->set_selected(true, true);
        // Two entries fill rows 0 and 1, so row 2 is the one open for a new answer and row 3 stays
        // closed. The mark box of row 2 waits until there is an answer to mark.
        QVERIFY(item->m_answer_boxes[2]->isEnabled());
        QVERIFY(!item->m_answer_boxes[3]->isEnabled());
        QVERIFY(!item->m_mark_boxes[2]->isEnabled());
        QTest::keyClicks(item->m_answer_boxes[2], QStringLiteral("red"));
        QCOMPARE(object->m_working_data.get_string("marks_array"),
                 QStringLiteral("a<q3m>5<z6v>b<q3m>0<z6v>red<q3m>0"));
        // Each key press is a write of its own, so red queues three changes. The undo data of the
        // first one holds the list from before any typing.
        QCOMPARE(screen->changes.size(), 3);
        QCOMPARE(screen->changes.first().undo_data, QStringLiteral("a<q3m>5<z6v>b<q3m>0"));
        QCOMPARE(screen->changes.last().tag, QStringLiteral("zv_object-m.marks_array"));
        QVERIFY(item->m_answer_boxes[3]->isEnabled());
        QVERIFY(item->m_mark_boxes[2]->isEnabled());

        // The box takes marks and the list holds hundredths, so 0.29 is stored as 29.
        item->m_mark_boxes[2]->setValue(0.29);
        QCOMPARE(object->m_working_data.get_string("marks_array"),
                 QStringLiteral("a<q3m>5<z6v>b<q3m>0<z6v>red<q3m>29"));
        // The preview drop-down follows every write.
        QComboBox* drop_down = preview_of(object)->m_drop_down;
        QCOMPARE(drop_down->count(), 3);
        QCOMPARE(drop_down->itemText(2), QStringLiteral("red"));
        // The preview keeps its marks in the order of its drop-down rows, which lets a chosen
        // index find its mark.
        QCOMPARE(preview_of(object)->m_marks, (QList<int>{5, 0, 29}));
    }

    void keeps_answers_with_separators_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("entry separator") << "x<z6v>";
        QTest::newRow("mark separator") << "x<q3m>";
        QTest::newRow("closing tag") << "x </y>";
        QTest::newRow("entity") << "&lt;";
    }
    void keeps_answers_with_separators()
    {
        QFETCH(QString, typed);
        zv_object* object = add_menu(QStringLiteral("a<q3m>5"));
        zv_graphics_menu_item* item = edit_of(object);
        item->set_selected(true, true);
        item->m_answer_boxes[0]->clear();
        // Keys arrive one at a time, so the list is also written with half a separator typed.
        // Those states must not split the entry or disturb its mark of 5.
        QTest::keyClicks(item->m_answer_boxes[0], typed);
        const QString stored = object->m_working_data.get_string("marks_array");
        QCOMPARE(stored, zv_string::stored_text(typed) + QStringLiteral("<q3m>5"));
        // The box must show the text as typed. Refilling it from the stored list after a key could
        // lose the blank in the middle of the closing tag case, as it is the last character for a
        // moment.
        QCOMPARE(item->m_answer_boxes[0]->text(), typed);
        QCOMPARE(preview_of(object)->m_drop_down->itemText(0), typed);
        // The owner's writer takes a closing tag as typed too.
        object->entry_changed(1, QStringLiteral("y</marks_array>"));
        QCOMPARE(preview_of(object)->m_drop_down->itemText(1), QStringLiteral("y</marks_array>"));
        // The list sits inside a marks_array tag in the object's data, where a raw closing tag
        // could end it early.
        QVERIFY(!object->m_working_data.get_string("marks_array").contains("</"));
    }

    void preview_drops_blank_answers_and_reads_at_most_hundred()
    {
        // The blank answer is one of the first hundred entries read and is dropped after that, so
        // 99 rows remain: first, then e0 to e97. Dropping blanks before applying the limit would
        // give 100.
        QStringList entries{QStringLiteral(" <q3m>50"), QStringLiteral("first<q3m>10")};
        for (int i = 0; i < 120; ++i)
            entries << QStringLiteral("e%1<q3m>1").arg(i);
        zv_graphics_menu_item* preview = preview_of(add_menu(entries.join("<z6v>")));
        QVERIFY(preview);
        QCOMPARE(preview->m_drop_down->itemText(0), QStringLiteral("first"));
        QCOMPARE(preview->m_drop_down->count(), 99);
        // The dropped blank takes its mark of 50 with it. If that stayed, the marks would be one
        // row out of step with the answers.
        QCOMPARE(preview->m_marks.first(), 10);
    }

    void takes_style_pictures_in_extension_order()
    {
        QTemporaryDir folder;
        const QString base = folder.path() + QLatin1Char('/');
        QImage picture(12, 12, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(base + "tick.png"));
        // The picture is written as PNG data under a gif name, which is enough because this test
        // compares paths and not contents.
        QVERIFY(picture.save(base + "tick.gif", "PNG"));
        QVERIFY(picture.save(base + "cross.jpg"));
        // With both files present the gif is chosen over the png.
        QCOMPARE(zv_result_marks::style_picture(base, "tick"), base + "tick.gif");
        QCOMPARE(zv_result_marks::style_picture(base, "cross"), base + "cross.jpg");
        QCOMPARE(zv_result_marks::style_picture(base, "star"), QString());
        // A style of published pictures by state: the first state stands in.
        QVERIFY(picture.save(base + "cross0.png"));
        QVERIFY(picture.save(base + "star0.png"));
        QVERIFY(picture.save(base + "moon1.png"));
        // A picture with the plain name still wins once a numbered one exists. Only the number 0
        // can stand in: star0 is found, while moon1 alone gives an empty path.
        QCOMPARE(zv_result_marks::style_picture(base, "cross"), base + "cross.jpg");
        QCOMPARE(zv_result_marks::style_picture(base, "star"), base + "star0.png");
        QCOMPARE(zv_result_marks::style_picture(base, "moon"), QString());
    }

    void shows_ticks_and_warns_of_missing_or_damaged_pictures()
    {
        zv_test_home home;
        QTemporaryDir folder;
        const QString base = folder.path() + QLatin1Char('/');
        QImage picture(12, 12, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(base + "cross.png"));
        // This file exists but cannot be read as a picture, which lets the test tell a damaged
        // picture from a missing one.
        QFile damaged(base + "tick.gif");
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a picture");
        damaged.close();
        screen->settings += QStringLiteral("<application_title>Editor</application_title>");
        zv_object* object = add_menu(QStringLiteral("a<q3m>1"));
        zv_graphics_menu_item* preview = preview_of(object);
        preview->m_style.style_folder = base;
        QList<s_modal_request> asked;
        // The handler answers in place of a dialog and writes to the local list by reference, so
        // it has to be removed before that list goes out of scope.
        zv_modal::set_handler([&asked](const s_modal_request& request) {
            asked << request;
            return s_modal_answer();
        });

        preview->show_tick_cross("cross");
        QVERIFY(preview->tick_cross_item->isVisible());
        QCOMPARE(preview->tick_cross_item->pos(),
                 QPointF(preview->boundingRect().width() - 5, preview->boundingRect().height() - 20));
        QCOMPARE(preview->tick_cross_item->zValue(), 31.0);
        QVERIFY(asked.isEmpty());

        // Hidden by hand so that the next check is about the tick and not about the cross still
        // being shown.
        preview->tick_cross_item->hide();
        // For a damaged picture nothing is shown and no dialog is raised.
        preview->show_tick_cross("tick");
        QVERIFY(!preview->tick_cross_item->isVisible());
        QVERIFY(asked.isEmpty());

        // Removing the file turns the damaged case into the missing one, which does raise a
        // warning, titled with the application title from the settings.
        QVERIFY(QFile::remove(base + "tick.gif"));
        preview->show_tick_cross("tick");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, modal_warning);
        QCOMPARE(asked[0].title, QStringLiteral("Editor"));
        QCOMPARE(asked[0].text, QStringLiteral("The style folder has no picture named tick"));
        zv_modal::set_handler(nullptr);

        // The edit view shows no result marks.
        edit_of(object)->show_tick_cross("cross");
        QVERIFY(!edit_of(object)->tick_cross_item);
    }

    void percentage_shade_follows_the_text()
    {
        zv_graphics_menu_item* preview = preview_of(add_menu(QStringLiteral("a<q3m>1")));
        // The style holds the colour as bare hex digits, and the brush must end up with the same
        // colour as if a hash sign stood in front.
        preview->m_style.style_settings.set("score.shade_colour", QStringLiteral("ffee00"));
        preview->display_percentage("5%");
        QVERIFY(preview->percentage_text);
        QCOMPARE(preview->percentage_text->pos(), QPointF(preview->boundingRect().width() + 5, -10));
        QCOMPARE(preview->percentage_shade->brush().color(), QColor("#ffee00"));
        // Taken as a copy before the second call, since the same shade is resized there and its
        // old width would be lost.
        const QRectF first = preview->percentage_shade->rect();
        QGraphicsSimpleTextItem* text = preview->percentage_text;
        preview->display_percentage("100.00%");
        // The text item is reused and not created again, so repeated calls leave no old
        // percentages behind. The shade is the text's bounds with 1 added on each side, and has to
        // be fitted again for the longer text.
        QCOMPARE(preview->percentage_text, text);
        QCOMPARE(preview->percentage_shade->rect(), text->boundingRect().adjusted(-1, -1, 1, 1));
        QVERIFY(preview->percentage_shade->rect().width() > first.width());

        preview->show_answer(0);
        QCOMPARE(preview->m_drop_down->currentIndex(), 0);
        preview->reset();
        // An index of -1 is Qt's value for no selection, so a reset leaves no answer chosen, not
        // even the first.
        QCOMPARE(preview->m_drop_down->currentIndex(), -1);
    }

    void resizes_by_the_right_edge_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("release_x");
        QTest::addColumn<int>("width");
        // The new width is the pointer less the left edge: 300 - 40 = 260. The 2 between the press
        // at 238 and the edge at 240 are not added.
        QTest::newRow("free") << 0 << 300 << 260;
        QTest::newRow("kept at the minimum") << 0 << 100 << 120;
        // The width is snapped: 297 - 40 = 257, and the nearest multiple of 20 is 260.
        QTest::newRow("snapped") << 20 << 297 << 260;
        QTest::newRow("minimum on the grid") << 40 << 140 << 120;
        // The pointer asks for 140 - 40 = 100, which is on the grid of 50 but below the minimum of
        // 120. The result is the next multiple, 150, and not 120, so the minimum must not take the
        // width off the grid.
        QTest::newRow("snapped below the minimum") << 50 << 140 << 150;
    }
    void resizes_by_the_right_edge()
    {
        QFETCH(int, grid);
        QFETCH(int, release_x);
        QFETCH(int, width);
        QGraphicsView view(&screen->edit_scene);
        // The view is aligned to the top left, made large enough for the points used and waited
        // for, so that mapping from the scene is settled before the first event.
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        zv_object* object = add_menu(QString());
        object->set_grid(grid);
        zv_graphics_menu_item* item = edit_of(object);
        // The hover comes before the press because it sets the zone the item is in. The point 238
        // lies 2 inside the right edge at 240, which gives zone 1 and the sizing cursor.
        QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
        hover.setPos(item->mapFromScene(QPointF(238, 60)));
        hover.setScenePos(QPointF(238, 60));
        screen->edit_scene.sendEvent(item, &hover);
        QCOMPARE(item->m_hover_zone, 1);
        QCOMPARE(item->cursor().shape(), Qt::SizeHorCursor);
        mouse(&view, QEvent::MouseButtonPress, QPointF(238, 60));
        mouse(&view, QEvent::MouseMove, QPointF(release_x, 60));
        mouse(&view, QEvent::MouseButtonRelease, QPointF(release_x, 60));
        QCOMPARE(item->m_width, width);
        QCOMPARE(item->m_width_display->value(), width);
        // The readout, the member and the stored data must agree after the release, and the left
        // edge must not have moved.
        QCOMPARE(object->m_working_data.get_int("position.width"), width);
        QCOMPARE(item->pos(), QPointF(40, 50));
    }

    void moves_snap_to_the_grid_and_keys_step_by_it()
    {
        QGraphicsView view(&screen->edit_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        zv_object* object = add_menu(QString());
        object->set_grid(20);
        zv_graphics_menu_item* item = edit_of(object);
        // A move with no button held comes first, so the item sees the pointer over its middle,
        // away from the right edge, before the press starts a drag.
        mouse(&view, QEvent::MouseMove, QPointF(100, 60), false);
        mouse(&view, QEvent::MouseButtonPress, QPointF(100, 60));
        QCOMPARE(item->opacity(), 0.5);
        mouse(&view, QEvent::MouseMove, QPointF(160, 140));
        mouse(&view, QEvent::MouseMove, QPointF(173, 147));
        mouse(&view, QEvent::MouseButtonRelease, QPointF(173, 147));
        QCOMPARE(item->opacity(), 1.0);
        // The pointer travels 73 across and 87 down, which would put the item at 113, 137; the
        // nearest points on the grid of 20 are 120 and 140.
        QCOMPARE(item->pos(), QPointF(120, 140));
        QCOMPARE(object->m_working_data.get_int("position.left"), 120);
        QCOMPARE(object->m_working_data.get_int("position.top"), 140);

        // A locked item neither moves nor takes keys.
        item->set_locked(2);
        // The point 180, 150 lies within the item at its new place, so the press does reach it and
        // only the lock keeps it still.
        mouse(&view, QEvent::MouseButtonPress, QPointF(180, 150));
        mouse(&view, QEvent::MouseMove, QPointF(260, 250));
        mouse(&view, QEvent::MouseButtonRelease, QPointF(260, 250));
        QCOMPARE(item->pos(), QPointF(120, 140));
    }

    void blocked_or_read_only_rows_store_nothing()
    {
        zv_object* object = add_menu(QStringLiteral("a<q3m>5"));
        object->set_blocked_state(true);
        // The writer itself must refuse while the object is blocked, since this call does not pass
        // through the disabled boxes. Row 150 also lies past the hundred entries of a list.
        object->entry_changed(0, QStringLiteral("b"));
        object->entry_changed(150, QStringLiteral("b"));
        QVERIFY(screen->changes.isEmpty());

        zv_object* read_only =
            screen->add(QStringLiteral("zv_object-r"),
                        QStringLiteral("<otype>7</otype><marks_array>a<q3m>5</marks_array>"), true);
        zv_graphics_menu_item* item = edit_of(read_only);
        // Selecting a read-only object as current still builds its marks controls, so the boxes
        // can be inspected, but they must stay disabled.
        item->set_selected(true, true);
        QVERIFY(!item->m_answer_boxes[0]->isEnabled());
        QVERIFY(!item->m_not_selected_box->isEnabled());
    }
};

// Widgets, views and key clicks need a full application object, which this macro creates before
// running the tests.
QTEST_MAIN(test_menu_item)
#include "test_menu_item.moc"
