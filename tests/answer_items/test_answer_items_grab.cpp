// The preview of the answer items in a real window, grabbed to PNG (answer_items_grabs/ in the build
// tree) to be looked at: hotspots in their three states, a button with its hover and selected pictures,
// true/false markers, ticks, crosses, a percentage and score badges; and the edit controls of a drag
// answer and a feedback rule at 1366 x 768, each text checked whole against its font.
#include "../common/zv_test_grab.h"
#include "../screen_object/zv_test_screen.h"
#include "zv_answer_item_texts.h"
#include "zv_answer_items.h"
#include "zv_check_box.h"
#include "zv_graphics_button_item.h"
#include "zv_graphics_drag_item.h"
#include "zv_graphics_feedback_item.h"
#include "zv_graphics_field_item.h"
#include "zv_graphics_hotspot_item.h"
#include "zv_graphics_true_false_item.h"
#include "zv_score.h"
#include "zv_style_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QtTest>

namespace {

// Returns the folder for the pictures, creating it and its missing parents on the first call; an
// existing folder is left alone. The result of mkpath is not looked at, so a folder that cannot be
// made shows up as a failed save in the test.
QString grab_folder()
{
    const QString folder = QStringLiteral(ZV_BINARY_DIR "/tests/answer_items_grabs");
    QDir().mkpath(folder);
    return folder;
}

// The width a menu gives its shown text, against the text's own width.
void check_menu_text_whole(const QComboBox* menu, const char* what)
{
    // The option is filled by hand because QComboBox keeps its own initStyleOption protected.
    // initFrom brings the size, font and state, and the current text is added on top.
    QStyleOptionComboBox option;
    option.initFrom(menu);
    option.currentText = menu->currentText();
    // The edit field is what the style leaves for text once the frame and the arrow are taken off,
    // so it is narrower than the menu itself.
    const QRect field =
        menu->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, menu);
    const int needed = menu->fontMetrics().horizontalAdvance(menu->currentText());
    // QFAIL returns from this helper alone. The test is marked as failed, but its caller carries
    // on with the next check.
    if (field.width() < needed)
        QFAIL(qPrintable(QStringLiteral("%1 \"%2\" is cut: %3 of %4 pixels")
                             .arg(QLatin1String(what), menu->currentText())
                             .arg(field.width())
                             .arg(needed)));
}

} // namespace

// The two tests share no objects: each builds its own screen and then a view on one of that
// screen's scenes. The view is declared after the screen, so it is destroyed before the scene it
// shows.
class test_answer_items_grab : public QObject
{
    Q_OBJECT

private slots:
    void grabs_the_marked_preview()
    {
        zv_answer_items::register_kinds();
        zv_style_fixture style;
        zv_test_screen screen;
        QFile texts(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/answer_pictures.txt"));
        QVERIFY(texts.open(QIODevice::ReadOnly));
        screen.settings = QString::fromUtf8(texts.readAll());
        screen.style_folder = style.folder();
        screen.style_settings = style.settings();
        const auto place = [](int left, int top, int width, int height) {
            return QStringLiteral("<position><left>%1</left><top>%2</top><width>%3</width><height>%4</height>"
                                  "</position>")
                .arg(left)
                .arg(top)
                .arg(width)
                .arg(height);
        };
        QList<zv_graphics_hotspot_item*> hotspots;
        for (int k = 0; k < 3; ++k) {
            // The lefts come to 40, 190 and 340, so the 120 wide hotspots stand 30 apart and cover
            // 40 to 120 downwards. The colour checks rely on these places.
            zv_object* object =
                screen.add(QStringLiteral("h%1").arg(k),
                           QStringLiteral("<otype>5</otype>") + place(40 + 150 * k, 40, 120, 80));
            hotspots << dynamic_cast<zv_graphics_hotspot_item*>(object->preview_item());
        }
        // The first hotspot is left as it was created, which gives the third of the three states
        // to compare.
        hotspots[1]->set_visual_state(QStringLiteral("over"));
        hotspots[2]->set_visual_state(QStringLiteral("down"));
        hotspots[2]->show_tick_cross(QStringLiteral("tick"));
        // The hotspot ends at 40 + 80 = 120, and the last check of this test looks for the badge's
        // bar at (350, 144), so moving the hotspot means moving that point too.
        hotspots[2]->display_score(100, 0, 100, 10000, ps_score_below);

        zv_object* hovered =
            screen.add(QStringLiteral("b0"), QStringLiteral("<otype>4</otype>") + place(40, 260, 0, 0));
        auto* hover = dynamic_cast<zv_graphics_button_item*>(hovered->preview_item());
        // The overlay is shown directly, with no mouse event sent to the button.
        hover->hover_overlay()->show();
        zv_object* chosen =
            screen.add(QStringLiteral("b1"), QStringLiteral("<otype>4</otype>") + place(200, 260, 0, 0));
        auto* selected = dynamic_cast<zv_graphics_button_item*>(chosen->preview_item());
        selected->show_answer(true);
        selected->show_tick_cross(QStringLiteral("cross"));
        selected->display_percentage(QStringLiteral("25.00%"));

        zv_object* answered =
            screen.add(QStringLiteral("t0"), QStringLiteral("<otype>6</otype>") + place(40, 400, 0, 0));
        auto* true_false = dynamic_cast<zv_graphics_true_false_item*>(answered->preview_item());
        true_false->show_answer(1);
        true_false->show_tick_cross(QStringLiteral("tick"));
        true_false->display_score(200, -100, 100, 6666, ps_score_right);

        QGraphicsView view(&screen.preview_scene);
        // A view centres a scene smaller than itself by default; this keeps it in the top left
        // corner.
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        zv_test_lay_out();
        // Grabbing the viewport, not the view, leaves out the frame, so the image has the same
        // origin as the points mapFromScene returns.
        const QImage image = view.viewport()->grab().toImage();
        QVERIFY(image.save(grab_folder() + QStringLiteral("/marked_preview.png")));

        // Red at 0.4, 0.7 and 1.0 over the white scene.
        const auto at = [&](QPointF point) { return QColor(image.pixel(view.mapFromScene(point))); };
        // Each point lies 20 right of and 60 below its hotspot's corner. Red over white keeps the
        // red channel at 255 whatever the opacity, so green tells the states apart: 255 * 0.6 =
        // 153, 255 * 0.3 = 76.5, and 0 when opaque. The margin of 2 absorbs rounding in the blend.
        QCOMPARE(at(QPointF(60, 100)).red(), 255);
        QVERIFY(qAbs(at(QPointF(60, 100)).green() - 153) <= 2);
        QVERIFY(qAbs(at(QPointF(210, 100)).green() - 77) <= 2);
        QCOMPARE(at(QPointF(360, 100)), QColor(Qt::red));
        // The selected picture covers the second button; the hover picture the first.
        QCOMPARE(at(QPointF(240, 265)).rgb(), zv_style_fixture::colour_of(3).rgb());
        // Both buttons are sampled 40 right of and 5 below their corner. They were placed with a
        // width and height of 0, so the check also needs them to have taken a size of their own.
        QCOMPARE(at(QPointF(80, 265)).rgb(), zv_style_fixture::colour_of(2).rgb());
        // The badge's bar below the third hotspot, in the style's bar colour.
        QCOMPARE(at(QPointF(340 + 10, 40 + 80 + 14 + 10)), QColor(0x33, 0x66, 0xcc));
    }

    void shows_the_edit_controls_whole()
    {
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        zv_answer_items::register_kinds();
        // The feedback item's picture is found from the program folder.
        QVERIFY(QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin")));
        zv_test_screen screen;
        screen.settings = zv_answer_item_texts();
        screen.style_settings = zv_test_style_settings();
        screen.edit_scene.setSceneRect(0, 0, 1024, 768);
        const auto object = [](int type, const QString& name, int left, int top, int width, int height) {
            // The arguments are filled in one after another, so a name containing a percent sign
            // and a digit would be taken for a later place marker.
            return QStringLiteral("<otype>%1</otype><name>%2</name><position><left>%3</left><top>%4</top>"
                                  "<width>%5</width><height>%6</height></position>")
                .arg(type)
                .arg(name)
                .arg(left)
                .arg(top)
                .arg(width)
                .arg(height);
        };
        // The drag screen template's boxes and first answer.
        QList<zv_object*> shapes{
            screen.add(QStringLiteral("s1"), object(2, "First box", 80, 200, 300, 200)),
            screen.add(QStringLiteral("s2"), object(2, "Second box", 560, 200, 300, 200))};
        zv_object* drag =
            screen.add(QStringLiteral("d1"), object(9, "First answer", 80, 500, 140, 30) +
                                                 QStringLiteral("<zvml>0<zvs>0<zvs>First answer</zvml>"));
        // The rows of the drag answer's target boxes are expected in the order of this list, which
        // is why row 1 must read "Second box" further down.
        drag->here_is_the_shape_object_list(shapes);
        zv_object* feedback = screen.add(QStringLiteral("f1"), object(10, "Rule", 30, 40, 0, 0));

        QGraphicsView view(&screen.edit_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(1366, 768);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        zv_graphics_drag_item* answer = drag->edit_drag_item();
        QVERIFY(answer);
        answer->set_selected(true, true);
        // The controls may appear some time after the selection, so the test polls for up to ten
        // seconds before it measures anything.
        QTRY_VERIFY_WITH_TIMEOUT(answer->m_target_boxes.at(1)->isVisible(), 10000);
        QCOMPARE(answer->m_target_boxes.at(1)->text(), QStringLiteral("Second box"));
        for (int row = 0; row < 2; ++row) {
            const zv_check_box* tick = answer->m_target_boxes.at(row);
            // The size hint of a check box covers the box as well as its text, so it is compared
            // instead of the bare text width.
            QVERIFY2(tick->width() >= tick->sizeHint().width(), qPrintable(tick->text()));
        }
        for (const QLabel* label : answer->m_drag_area->findChildren<QLabel*>()) {
            // Hidden labels are passed over, as their size need not have been laid out.
            if (label->isVisible())
                QVERIFY2(label->contentsRect().width() >=
                             label->fontMetrics().horizontalAdvance(label->text()),
                         qPrintable(label->text()));
        }
        check_menu_text_whole(answer->m_background_menu, "The background menu");
        QVERIFY(view.viewport()->grab().save(grab_folder() + QStringLiteral("/drag_edit_controls.png")));
        answer->set_selected(false, false);

        // A text field's marks panel, with its two labels below the rows.
        zv_object* entry = screen.add(QStringLiteral("e1"), object(8, "Field", 560, 440, 140, 30));
        auto* field = dynamic_cast<zv_graphics_field_item*>(entry->edit_item());
        QVERIFY(field);
        field->set_selected(true, true);
        // The holder is tested for null first because it may not exist yet on the early polls.
        QTRY_VERIFY_WITH_TIMEOUT(field->m_marks_holder && field->m_marks_holder->isVisible(), 10000);
        int labels = 0;
        for (const QLabel* label : field->m_marks_frame->findChildren<QLabel*>()) {
            if (!label->isVisible())
                continue;
            ++labels;
            QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
        }
        // Without this count the loop would pass even if no label were visible at all.
        QVERIFY(labels >= 4);
        check_menu_text_whole(field->m_field_type_menu, "The field type menu");
        QVERIFY(view.viewport()->grab().save(grab_folder() + QStringLiteral("/field_edit_controls.png")));
        field->set_selected(false, false);

        zv_graphics_feedback_item* rule = dynamic_cast<zv_graphics_feedback_item*>(feedback->edit_item());
        QVERIFY(rule);
        rule->set_selected(true, true);
        QComboBox* condition = rule->m_condition_menu;
        QTRY_VERIFY_WITH_TIMEOUT(condition->isVisible(), 10000);
        check_menu_text_whole(rule->m_target_menu, "The feedback target menu");
        check_menu_text_whole(condition, "The feedback condition menu");
        condition->showPopup();
        QAbstractItemView* list = condition->view();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 10000);
        // The list sits inside a popup container; window() gives that outer widget, the one a
        // scene can hold through a proxy.
        QWidget* popup = list->window();
        // Each entry lies whole inside the list.
        for (int entry = 0; entry < condition->count(); ++entry) {
            const QRect item = list->visualRect(list->model()->index(entry, 0));
            const QString entry_text = condition->itemText(entry);
            // visualRect is in viewport coordinates, so an entry that could be reached only by
            // scrolling would fall outside 0 to the viewport height and fail here.
            QVERIFY2(item.top() >= 0 && item.bottom() <= list->viewport()->height(), qPrintable(entry_text));
            QVERIFY2(list->fontMetrics().horizontalAdvance(entry_text) <= list->viewport()->width(),
                     qPrintable(entry_text));
        }
        const QRect first = list->visualRect(list->model()->index(0, 0));
        const QGraphicsProxyWidget* popup_holder = popup->graphicsProxyWidget();
        // The menu is embedded in the scene, so Qt gives its popup a proxy there too. A null proxy
        // would mean that the list had opened as a separate desktop window, which the grab could
        // not show.
        QVERIFY(popup_holder);
        const QRect shown = view.mapFromScene(popup_holder->sceneBoundingRect()).boundingRect();
        // And the list is the topmost thing at the first entry: no other control covers it.
        const QPoint first_in_list = list->viewport()->mapTo(popup, first.topLeft());
        // Two points are tried, one just inside the entry's corner and one at its middle, so a
        // control covering only part of the entry is more likely to be noticed.
        for (const QPoint corner : {QPoint(2, 2), QPoint(first.width() / 2, first.height() / 2)}) {
            // A proxy's own coordinates are those of its widget, which is why the entry was first
            // mapped from the list's viewport to the popup.
            const QPointF at = popup_holder->mapToScene(QPointF(first_in_list + corner));
            QCOMPARE(screen.edit_scene.itemAt(at, QTransform()),
                     static_cast<const QGraphicsItem*>(popup_holder));
        }
        // The popup has to lie wholly inside the visible viewport, not just inside the scene; on
        // failure its top left corner is printed.
        QVERIFY2(view.viewport()->rect().contains(shown),
                 qPrintable(QStringLiteral("popup at %1,%2").arg(shown.left()).arg(shown.top())));
        QVERIFY(view.viewport()->grab().save(grab_folder() + QStringLiteral("/feedback_condition_menu.png")));
        // The list is closed only after the grab, since the picture has to show it open.
        condition->hidePopup();
    }
};

// Supplies main, with the application object that widgets need, and runs the private slots in the
// order they are declared. The moc include after it is required because the Q_OBJECT class is
// defined in a source file.
QTEST_MAIN(test_answer_items_grab)
#include "test_answer_items_grab.moc"
