// The screen's background picture in each of its placements and the reference label in each corner, in
// a real window grabbed to PNG (screen_grabs/ in the build tree) to be looked at; the test checks that
// the picture and the label stand where the style set puts them.
#include "../common/zv_test_grab.h"
#include "../common/zv_test_home.h"
#include "zv_background.h"
#include "zv_screen_recorder.h"

#include <QGraphicsView>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The same colour as dde4ee in the style text; change both together, because grabbed pixels are
// compared with this value.
const QColor fill_colour(0xdd, 0xe4, 0xee);
const QColor picture_colour(0xc0, 0x20, 0x80);

// Both label offsets are zero, so the expected label points come from the chosen corner alone.
QString style(int picture_position, int label_position)
{
    return QStringLiteral(
               "<background><colour>dde4ee</colour><position>%1</position></background>"
               "<screen_reference><display>1</display><font_size>12</font_size><font_bold>1</font_bold>"
               "<font_colour>#203040</font_colour><position>%2</position>"
               "<position_x_offset>0</position_x_offset><position_y_offset>0</position_y_offset>"
               "</screen_reference>")
        .arg(picture_position)
        .arg(label_position);
}

} // namespace

// One picture file is written up front, then each row builds its own screen, shows it in a real
// view, saves the grab and checks item geometry first and pixels second.
class test_screen_background_grab : public QObject
{
    Q_OBJECT

    zv_test_home m_home;
    QTemporaryDir m_style_folder;

private slots:
    void initTestCase()
    {
        // The white block covers x 40 to 59 and y 15 to 34, so the centre point (50, 25) is white
        // while (5, 5) keeps the ground colour.
        QImage picture(100, 50, QImage::Format_RGB32);
        picture.fill(picture_colour);
        QPainter painter(&picture);
        painter.fillRect(QRect(40, 15, 20, 20), Qt::white);
        painter.end();
        // The style text names no picture file, so the screen has to find it by this name in the
        // style folder.
        QVERIFY(picture.save(m_style_folder.filePath(QStringLiteral("background.png"))));
    }

    void places_picture_and_label_data()
    {
        QTest::addColumn<int>("picture_position");
        QTest::addColumn<int>("label_position");
        QTest::addColumn<QPoint>("picture_at");
        QTest::addColumn<QPoint>("label_at");
        // An 800 x 600 scene from y -15: the background covers (-1, -1) and is 802 x 602.
        QTest::newRow("top left") << 1 << 1 << QPoint(4, 4) << QPoint(10, 10);
        // The picture is 100 wide, so a left edge at 698 ends at 798, just inside the background's
        // right edge at 801.
        QTest::newRow("top right") << 2 << 2 << QPoint(698, 4) << QPoint(722, 10);
        // Row names describe the picture. The label goes to the opposite bottom corner here and in
        // the next row, and label position 0 lands where 3 does.
        QTest::newRow("bottom left") << 3 << 4 << QPoint(4, 548) << QPoint(722, 577);
        QTest::newRow("bottom right") << 4 << 3 << QPoint(698, 548) << QPoint(10, 577);
        QTest::newRow("centre") << 5 << 0 << QPoint(349, 274) << QPoint(10, 577);
        QTest::newRow("stretched") << 0 << 1 << QPoint(0, 0) << QPoint(10, 10);
    }
    void places_picture_and_label()
    {
        QFETCH(int, picture_position);
        QFETCH(int, label_position);
        QFETCH(QPoint, picture_at);
        QFETCH(QPoint, label_at);
        zv_screen_recorder r(QStringLiteral("<zvid>scr</zvid><object_list></object_list>"));
        r.edit_scene.setSceneRect(0, -15, 800, 600);
        r.preview_scene.setSceneRect(0, -15, 800, 600);
        r.screen->update_style(m_style_folder.path() + QLatin1Char('/'),
                               style(picture_position, label_position));
        r.screen->update_screen_id(QStringLiteral("course-7 Intro"));
        r.screen->select(true);

        QGraphicsView view(&r.edit_scene);
        // With no frame or scroll bars and a view the size of its scene rect, one scene unit is
        // one pixel: scene point (60, 60) is viewport pixel (61, 61).
        view.setFrameShape(QFrame::NoFrame);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setSceneRect(-1, -1, 802, 602);
        view.resize(802, 602);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        zv_test_lay_out();
        const QImage image = view.viewport()->grab().toImage();
        const QString name =
            QStringLiteral("background_%1_label_%2.png").arg(picture_position).arg(label_position);
        // Saved before the placement checks, so a row that fails them still leaves its picture to
        // look at.
        QVERIFY(
            image.save(zv_test_grab_folder(QStringLiteral(ZV_BINARY_DIR), QStringLiteral("screen_grabs")) +
                       QLatin1Char('/') + name));
        QVERIFY(zv_test_shows_something(image));

        auto pixel = [&](QPointF scene_point) { return QColor(image.pixel(view.mapFromScene(scene_point))); };
        zv_background* background = r.screen->m_edit_background;
        QVERIFY(background->m_image);
        const QRectF picture = background->m_image->sceneBoundingRect();
        QCOMPARE(picture.topLeft().toPoint(), picture_at);
        if (picture_position == 0) {
            // Stretched to this size, the white block starts near x 320 and y 180, so (60, 60)
            // must show the ground colour.
            QCOMPARE(picture.size().toSize(), QSize(801, 601));
            QCOMPARE(pixel(QPointF(60, 60)), picture_colour);
        } else {
            QCOMPARE(pixel(picture.topLeft() + QPointF(5, 5)), picture_colour);
            QCOMPARE(pixel(picture.topLeft() + QPointF(50, 25)), QColor(Qt::white));
            // Outside the picture the fill shows.
            const QPointF outside = picture_position == 5 ? QPointF(100, 100) : QPointF(400, 300);
            // The centred picture covers (349, 274) to (449, 324), which includes (400, 300), so
            // that row samples (100, 100) instead.
            QCOMPARE(pixel(outside), fill_colour);
        }
        QGraphicsSimpleTextItem* label = background->m_label;
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("course-7 Intro"));
        QCOMPARE(label->pos().toPoint(), label_at);
        // The label is drawn above the picture: some of its pixels are darker than both.
        const QRect label_area = view.mapFromScene(label->sceneBoundingRect()).boundingRect();
        // The label colour #203040 has lightness 48, the picture colour 112 and the fill 229, so a
        // limit of 90 picks out label strokes. One such pixel is enough, as smoothed edges may be
        // lighter.
        bool dark = false;
        for (int y = label_area.top(); y <= label_area.bottom() && !dark; ++y) {
            for (int x = label_area.left(); x <= label_area.right() && !dark; ++x)
                dark = image.rect().contains(x, y) && QColor(image.pixel(x, y)).lightness() < 90;
        }
        QVERIFY(dark);
    }
};

QTEST_MAIN(test_screen_background_grab)
#include "test_screen_background_grab.moc"
