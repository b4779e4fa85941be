// The hotspot item: its styles and the opacity of each state, the press and hover cycle of the preview,
// style choices, sizing by set values and by its edges, its marks boxes, and its marking display.
#include "../screen_object/zv_test_screen.h"
#include "zv_answer_items.h"
#include "zv_button_holder.h"
#include "zv_graphics_hotspot_item.h"
#include "zv_number_display.h"
#include "zv_score.h"
#include "zv_style_fixture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QtTest>

// Drives the otype 5 object through its edit and preview views, with a style fixture that supplies
// two styles and their folder. Tests set states, sizes and marks by direct calls, or send mouse
// events through a real view, then compare opacity, geometry, stored data and recorded changes.
// The preview's opacity follows its state, while the edit view stays at 1.0. A drag alters just
// the dragged item until the release, which stores the size and brings the preview along.
class test_hotspot_item : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;
    zv_style_fixture* style = nullptr;

    // The expected positions below rest on this geometry: the item covers x 40 to 160 and y 50 to
    // 110, so the scene point (100, 80) is inside it and (500, 500) is well outside. A grid of 0
    // is the default; the drag test passes 20.
    zv_object* add(const QString& extra = QString(), int grid = 0)
    {
        return screen->add(
            QStringLiteral("zv_object-h%1").arg(screen->objects.size()),
            QStringLiteral("<otype>5</otype><position><left>40</left><top>50</top><width>120</width>"
                           "<height>60</height></position>") +
                extra,
            false, grid);
    }
    static zv_graphics_hotspot_item* edit_of(zv_object* object)
    {
        return dynamic_cast<zv_graphics_hotspot_item*>(object->edit_item());
    }
    static zv_graphics_hotspot_item* preview_of(zv_object* object)
    {
        return dynamic_cast<zv_graphics_hotspot_item*>(object->preview_item());
    }
    // Builds the event by hand so that a move carries the left button as held, which makes it a
    // drag. On a release the button is named but no longer held. sendEvent returns after the event
    // is handled, so results can be compared on the next line.
    static void mouse(QGraphicsView* view, QEvent::Type type, QPointF scene_point)
    {
        const QPoint point = view->mapFromScene(scene_point);
        QMouseEvent event(type, point, view->viewport()->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                             : Qt::MouseButtons(Qt::LeftButton),
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }

private slots:
    void initTestCase() { zv_answer_items::register_kinds(); }
    void init()
    {
        // The fixture is made first because the screen takes its folder and settings from it, and
        // all of that is in place before a test adds an object.
        style = new zv_style_fixture;
        screen = new zv_test_screen;
        QFile texts(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/answer_pictures.txt"));
        QVERIFY(texts.open(QIODevice::ReadOnly));
        // The switch for advanced controls goes after the texts read from the file;
        // selection_lays_out_the_controls depends on it for the results-text menu.
        screen->settings = QString::fromUtf8(texts.readAll()) +
                           QStringLiteral("<show_advanced_controls>1</show_advanced_controls>");
        screen->style_folder = style->folder();
        screen->style_settings = style->settings();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init, so the style fixture outlives the screen that
        // was given its folder.
        delete screen;
        delete style;
    }

    void states_paint_the_style_data()
    {
        QTest::addColumn<int>("style_number");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<double>("normal");
        QTest::addColumn<double>("over");
        QTest::addColumn<double>("down");
        QTest::newRow("red") << 0 << QColor(Qt::red) << 0.4 << 0.7 << 1.0;
        // The numbers separate two cases: a stored 0 is lifted to 0.05 so that the area doesn't
        // vanish, while a missing value for "over" means fully opaque.
        QTest::newRow("blue: 0 shows as 0.05, no over is 1") << 1 << QColor(Qt::blue) << 0.05 << 1.0 << 0.9;
    }
    void states_paint_the_style()
    {
        QFETCH(int, style_number);
        QFETCH(QColor, fill);
        QFETCH(double, normal);
        QFETCH(double, over);
        QFETCH(double, down);
        zv_object* object = add(QStringLiteral("<style>%1</style>").arg(style_number));
        zv_graphics_hotspot_item* edit = edit_of(object);
        zv_graphics_hotspot_item* preview = preview_of(object);
        QCOMPARE(edit->m_style_menu->count(), 2);
        QCOMPARE(edit->m_style_menu->currentIndex(), style_number);
        for (zv_graphics_hotspot_item* item : {edit, preview}) {
            QCOMPARE(item->brush().color(), fill);
            QCOMPARE(item->pen().style(), Qt::NoPen);
        }
        // The edit view takes the style's fill but not its opacity, so the item stays easy to see
        // while it is being placed. The "down" state further on doesn't change that either.
        QCOMPARE(edit->opacity(), 1.0);
        QCOMPARE(preview->opacity(), normal);
        preview->set_visual_state(QStringLiteral("over"));
        QCOMPARE(preview->opacity(), over);
        preview->set_visual_state(QStringLiteral("down"));
        QCOMPARE(preview->opacity(), down);
        edit->set_visual_state(QStringLiteral("down"));
        QCOMPARE(edit->opacity(), 1.0);
        QVERIFY(screen->changes.isEmpty());
    }

    void preview_press_and_hover_cycle()
    {
        zv_object* object = add();
        zv_graphics_hotspot_item* item = preview_of(object);
        QGraphicsView view(&screen->preview_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        // Hover and press are worked out by the view from the pointer's position, so the window
        // has to be shown and exposed before the first move.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseMove(view.viewport(), view.mapFromScene(QPointF(100, 80)));
        // The hover arrives through the event loop, so the opacity is polled for up to 20 seconds.
        // With no style given the first one applies: 0.4 normal, 0.7 over, 1.0 down.
        QTRY_COMPARE_WITH_TIMEOUT(item->opacity(), 0.7, 20000);
        mouse(&view, QEvent::MouseButtonPress, QPointF(100, 80));
        mouse(&view, QEvent::MouseButtonRelease, QPointF(100, 80));
        QCOMPARE(object->answer, 1);
        QCOMPARE(item->opacity(), 1.0);
        // A selected hotspot keeps "down" while the pointer comes and goes.
        QTest::mouseMove(view.viewport(), view.mapFromScene(QPointF(500, 500)));
        QTest::mouseMove(view.viewport(), view.mapFromScene(QPointF(100, 80)));
        QCOMPARE(item->opacity(), 1.0);
        // The second press takes the answer back to 0 at once, before any release. The pointer is
        // still over the item, so it goes to "over", 0.7, and falls to 0.4 only when the pointer
        // leaves.
        mouse(&view, QEvent::MouseButtonPress, QPointF(100, 80));
        QCOMPARE(object->answer, 0);
        QCOMPARE(item->opacity(), 0.7);
        QTest::mouseMove(view.viewport(), view.mapFromScene(QPointF(500, 500)));
        QTRY_COMPARE_WITH_TIMEOUT(item->opacity(), 0.4, 20000);

        // Setting the answer alone isn't taken to repaint anything; show_select_answer brings the
        // item to "down", and reset brings it back to 0.4.
        object->answer = 1;
        object->show_select_answer(true);
        QCOMPARE(item->opacity(), 1.0);
        object->reset(tab_layout);
        QCOMPARE(item->opacity(), 0.4);
    }

    void a_style_applies_also_after_an_unknown_number()
    {
        // The fixture has styles 0 and 1, so 4 names none of them and the edit view shows a solid
        // outline in place of a style.
        zv_object* object = add(QStringLiteral("<style>4</style>"));
        zv_graphics_hotspot_item* edit = edit_of(object);
        QCOMPARE(edit->pen().style(), Qt::SolidLine);
        edit->m_style_menu->setCurrentIndex(1);
        // The old value in the change is the stored 4, although no style matched it, so an undo
        // can put it back.
        QCOMPARE(screen->change_lines(), QStringList{"zv_object-h0.style|1|zv_object-h0.style|4"});
        QCOMPARE(edit->brush().color(), QColor(Qt::blue));
        QCOMPARE(preview_of(object)->brush().color(), QColor(Qt::blue));
        QCOMPARE(preview_of(object)->opacity(), 0.05);
        // Numbers outside the list change nothing.
        edit->change_to_style(2);
        edit->change_to_style(-1);
        QCOMPARE(edit->m_style_number, 1);
    }

    void sizes_keep_fifteen_pixels()
    {
        zv_object* object = add();
        zv_graphics_hotspot_item* item = edit_of(object);
        // A width of 3 is raised to the least size, 15, and the height of 60 is left alone.
        item->set_common_value(common_width, 3, true);
        QCOMPARE(item->width(), 15);
        QCOMPARE(item->rect(), QRectF(0, 0, 15, 60));
        // This value is a difference and not a size: 60 plus 25 gives 85.
        item->set_common_value(common_height_change, 25, true);
        QCOMPARE(item->height(), 85);
        // No pen: the last pixel row is 84, and the readout stands 6 below it.
        QCOMPARE(item->m_height_display->pos().y(), 84.0 + 6);
        // Without apply the size waits for the animation.
        item->set_common_value(common_width, 300, false);
        QCOMPARE(item->width(), 15);
        item->set_width(300);
        QCOMPARE(item->rect().width(), 300.0);
        // The sizes set here stay in the edit item; the preview still has the 120 it was created
        // with.
        QCOMPARE(preview_of(object)->width(), 120);
    }

    void edge_drag_resizes_and_records_at_release()
    {
        zv_object* object = add(QString(), 20);
        zv_graphics_hotspot_item* item = edit_of(object);
        QGraphicsView view(&screen->edit_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The right edge: the last 7 pixels inside the width.
        QTest::mouseMove(view.viewport(), view.mapFromScene(QPointF(40 + 117, 80)));
        QTRY_COMPARE_WITH_TIMEOUT(item->m_hover_zone, 1, 20000);
        mouse(&view, QEvent::MouseButtonPress, QPointF(40 + 117, 80));
        mouse(&view, QEvent::MouseMove, QPointF(40 + 50, 80));
        // The width is the pointer's offset from the left edge, 50, with no regard to the grid. It
        // isn't the old width less the distance moved, which would be 120 - 67 = 53.
        QCOMPARE(item->width(), 50);
        QVERIFY(screen->changes.isEmpty());
        mouse(&view, QEvent::MouseButtonRelease, QPointF(40 + 50, 80));
        // The release fits the width to the grid of 20, which turns 50 into 60. Only now is it
        // stored, and the preview follows.
        QCOMPARE(item->width(), 60);
        QCOMPARE(object->m_working_data.get_int(QStringLiteral("position.width")), 60);
        QCOMPARE(preview_of(object)->width(), 60);
    }

    void marks_boxes_and_marking_display()
    {
        zv_object* object = add(QStringLiteral("<mark_if_selected>150</mark_if_selected>"
                                               "<mark_if_not_selected>-25</mark_if_not_selected>"));
        zv_graphics_hotspot_item* edit = edit_of(object);
        // Marks are stored in hundredths, so 150 shows as 1.5 and -25 as -0.25. Setting 2.0 below
        // is recorded as 200.
        QCOMPARE(edit->m_selected_box->value(), 1.5);
        QCOMPARE(edit->m_not_selected_box->value(), -0.25);
        edit->m_selected_box->setValue(2.0);
        QCOMPARE(screen->change_lines(),
                 QStringList{"zv_object-h0.mark_if_selected|200|zv_object-h0.mark_if_selected|150"});
        // Sets both marks to 0, whatever their sign: the 200 just entered and the stored -25.
        object->set_to_incorrect_call();
        QCOMPARE(object->m_working_data.get_int(QStringLiteral("mark_if_not_selected")), 0);
        QCOMPARE(object->m_working_data.get_int(QStringLiteral("mark_if_selected")), 0);

        zv_graphics_hotspot_item* preview = preview_of(object);
        preview->show_tick_cross(QStringLiteral("tick"));
        QVERIFY(preview->tick_cross_item->isVisible());
        // The preview is at its normal opacity of 0.4 here. Without this flag the tick would be
        // drawn just as faint.
        QVERIFY(preview->tick_cross_item->flags() & QGraphicsItem::ItemIgnoresParentOpacity);
        // The marking display is placed from the item's size of 120 by 60: the tick at (115, 40)
        // over the lower right corner, the percentage at (125, -5) and the score at (164, -12),
        // both to the right of the item.
        QCOMPARE(preview->tick_cross_item->pos(), QPointF(120 - 5, 60 - 20));
        preview->display_percentage(QStringLiteral("50.00%"));
        QCOMPARE(preview->percentage_text->pos(), QPointF(120 + 5, -5));
        preview->display_score(100, 0, 50, 5000, ps_score_right);
        QCOMPARE(preview->score_badge->pos(), QPointF(120 + 44, -12));
        object->hide_tick_and_crosses();
        QVERIFY(!preview->tick_cross_item->isVisible() && !preview->score_badge->isVisible());
    }

    void selection_lays_out_the_controls()
    {
        zv_graphics_hotspot_item* item = edit_of(add());
        item->set_selected(true, true);
        QVERIFY(item->m_style_holder->isVisible() && item->m_marks_holder->isVisible());
        QVERIFY(item->m_layer_holder->isVisible() && item->m_results_text_holder->isVisible());
        // Width readout right of the item, the marks frame right of it, the layer and lock beyond.
        QCOMPARE(item->m_width_display->pos().x(), 120.0 + 6);
        QVERIFY(item->m_marks_holder->pos().x() > item->m_width_display->pos().x());
        QCOMPARE(item->m_lock_holder->pos().x(), item->m_layer_holder->pos().x());
        QCOMPARE(item->m_lock_holder->pos().y(), 30.0);
        // With advanced controls the results-text menu stands above the style menu, below the item.
        QVERIFY(item->m_results_text_holder->pos().y() > 60);
        QVERIFY(item->m_style_holder->pos().y() > item->m_results_text_holder->pos().y());
        // Without the second flag the item is still selected, but the style menu goes away while
        // the results-text menu stays.
        item->set_selected(true, false);
        QVERIFY(!item->m_style_holder->isVisible() && item->m_results_text_holder->isVisible());
    }
};

// The test class is declared in this source file, so its generated moc code has to be included at
// the end, after the class is complete.
QTEST_MAIN(test_hotspot_item)
#include "test_hotspot_item.moc"
