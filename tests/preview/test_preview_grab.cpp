// The marked preview of a screen in a real window, grabbed to PNG (preview_grabs/ in the build tree) to be
// looked at: the overall score badge after a marking, then the answers shown under their cover.
#include "../answer_items/zv_style_fixture.h"
#include "../common/zv_test_grab.h"
#include "../screen/zv_screen_recorder.h"
#include "zv_answer_items.h"
#include "zv_background.h"
#include "zv_score.h"

#include <QDir>
#include <QGraphicsView>
#include <QtTest>

namespace {

QString object(const QString& id, const QString& data)
{
    return zv_object_element(QStringLiteral("zv_object-") + id, data);
}

QImage grab(QGraphicsView& view, const QString& name)
{
    zv_test_lay_out();
    const QImage image = view.viewport()->grab().toImage();
    const QString folder = QStringLiteral(ZV_BINARY_DIR "/tests/preview_grabs");
    QDir().mkpath(folder);
    if (!image.save(folder + QLatin1Char('/') + name))
        return QImage();
    return image;
}

} // namespace

class test_preview_grab : public QObject
{
    Q_OBJECT

private slots:
    void grabs_the_badge_and_the_cover()
    {
        zv_answer_items::register_kinds();
        zv_style_fixture style;
        style.write_set(QStringLiteral("tf"), 7, 200, 40);
        style.write_set(QStringLiteral("button"), 3, 80, 40);
        style.write_tick_and_cross();
        QFile texts(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/answer_pictures.txt"));
        QVERIFY(texts.open(QIODevice::ReadOnly));
        const QString settings =
            QString::fromUtf8(texts.readAll()) +
            "<ob_results_text><overall_score>Overall score</overall_score></ob_results_text>";
        const QString objects =
            object("tf", "<otype>6</otype><position><left>40</left><top>60</top><width>200</width>"
                         "<height>40</height></position><mark_if_true_selected>100</mark_if_true_selected>"
                         "<mark_if_false_selected>-50</mark_if_false_selected>") +
            object("b", "<otype>4</otype><position><left>40</left><top>200</top><width>80</width>"
                        "<height>40</height></position><mark_if_selected>50</mark_if_selected>");
        zv_screen_recorder r(QStringLiteral("<zvid>scr-1</zvid><screen_id>S</screen_id><results_text_list>"
                                            "zv_object-tf,zv_object-b</results_text_list><object_list>") +
                                 objects + QStringLiteral("</object_list>"),
                             settings);
        r.preview_scene.setSceneRect(0, 0, 800, 600);
        r.edit_scene.setSceneRect(0, 0, 800, 600);
        r.screen->select(true);
        r.screen->update_style(style.folder(), style.settings());
        r.screen->reset_call(tab_preview);
        r.screen->find_object(QStringLiteral("zv_object-tf"))->answer = 1;

        QGraphicsView view(&r.preview_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        r.screen->mark_call(true, ps_score_right, true, true, false);
        QVERIFY(r.screen->m_overall_score);
        const QImage badge = grab(view, QStringLiteral("overall_badge.png"));
        QVERIFY(!badge.isNull());
        // 1.00 of -0.50 to 1.50 (the unselected button's best is 0.50): the bar fills three quarters of
        // the 100 x 20 frame at the bottom centre.
        const auto at = [&](const QImage& image, QPointF point) {
            return QColor(image.pixel(view.mapFromScene(point)));
        };
        QCOMPARE(r.screen->m_overall_score->pos(), QPointF(350, 563));
        QCOMPARE(at(badge, QPointF(350 + 60, 573)), QColor(0x33, 0x66, 0xcc));
        QCOMPARE(at(badge, QPointF(350 + 90, 573)), QColor(Qt::white));

        r.screen->cheat_call(Qt::Checked);
        QVERIFY(r.screen->m_cover);
        // Showing the answers hides the marking's badge; the answers show under a clear cover.
        QVERIFY(!r.screen->m_overall_score->isVisible());
        const QImage cover = grab(view, QStringLiteral("cover.png"));
        QVERIFY(!cover.isNull());
        // A press on an answer reaches the cover, not the answer.
        QCOMPARE(view.itemAt(view.mapFromScene(QPointF(80, 220))),
                 static_cast<QGraphicsItem*>(r.screen->m_cover));
    }
};

QTEST_MAIN(test_preview_grab)
#include "test_preview_grab.moc"
