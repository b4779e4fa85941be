// The preview of the answer items in a real window, grabbed to PNG (answer_items_grabs/ in the build
// tree) to be looked at: hotspots in their three states, a button with its hover and selected pictures,
// true/false markers, ticks, crosses, a percentage and score badges.
#include "../common/zv_test_grab.h"
#include "../screen_object/zv_test_screen.h"
#include "zv_answer_items.h"
#include "zv_graphics_button_item.h"
#include "zv_graphics_hotspot_item.h"
#include "zv_graphics_true_false_item.h"
#include "zv_score.h"
#include "zv_style_fixture.h"

#include <QDir>
#include <QGraphicsView>
#include <QtTest>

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
            zv_object* object =
                screen.add(QStringLiteral("h%1").arg(k),
                           QStringLiteral("<otype>5</otype>") + place(40 + 150 * k, 40, 120, 80));
            hotspots << dynamic_cast<zv_graphics_hotspot_item*>(object->preview_item());
        }
        hotspots[1]->set_visual_state(QStringLiteral("over"));
        hotspots[2]->set_visual_state(QStringLiteral("down"));
        hotspots[2]->show_tick_cross(QStringLiteral("tick"));
        hotspots[2]->display_score(100, 0, 100, 10000, ps_score_below);

        zv_object* hovered =
            screen.add(QStringLiteral("b0"), QStringLiteral("<otype>4</otype>") + place(40, 260, 0, 0));
        auto* hover = dynamic_cast<zv_graphics_button_item*>(hovered->preview_item());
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
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        zv_test_lay_out();
        const QImage image = view.viewport()->grab().toImage();
        const QString folder = QStringLiteral(ZV_BINARY_DIR "/tests/answer_items_grabs");
        QDir().mkpath(folder);
        QVERIFY(image.save(folder + QStringLiteral("/marked_preview.png")));

        // Red at 0.4, 0.7 and 1.0 over the white scene.
        const auto at = [&](QPointF point) { return QColor(image.pixel(view.mapFromScene(point))); };
        QCOMPARE(at(QPointF(60, 100)).red(), 255);
        QVERIFY(qAbs(at(QPointF(60, 100)).green() - 153) <= 2);
        QVERIFY(qAbs(at(QPointF(210, 100)).green() - 77) <= 2);
        QCOMPARE(at(QPointF(360, 100)), QColor(Qt::red));
        // The selected picture covers the second button; the hover picture the first.
        QCOMPARE(at(QPointF(240, 265)).rgb(), zv_style_fixture::colour_of(3).rgb());
        QCOMPARE(at(QPointF(80, 265)).rgb(), zv_style_fixture::colour_of(2).rgb());
        // The badge's bar below the third hotspot, in the style's bar colour.
        QCOMPARE(at(QPointF(340 + 10, 40 + 80 + 14 + 10)), QColor(0x33, 0x66, 0xcc));
    }
};

QTEST_MAIN(test_answer_items_grab)
#include "test_answer_items_grab.moc"
