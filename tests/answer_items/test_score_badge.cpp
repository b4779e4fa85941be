// The score badge: the bar's length, the places of item and overall badges, the texts at both ends and
// under the frame, and a second display that reuses its children.
#include "zv_score.h"

#include <QGraphicsSimpleTextItem>
#include <QtTest>

namespace {
// Both kinds of badge get a frame of 100 by 20 here, so the tests can work out the expected places
// from those two numbers. The bar colour 3366cc is the one that bar_length compares as its three
// bytes.
const QString settings =
    QStringLiteral("<score><width>100</width><height>20</height><overall_width>100</overall_width>"
                   "<overall_height>20</overall_height><bar_colour>3366cc</bar_colour></score>");
}

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table first, and its partner then runs once for each row. Each test makes its own badges, so no
// state passes from one to the next.
class test_score_badge : public QObject
{
    Q_OBJECT

private slots:
    void bar_length_data()
    {
        // Position counts in parts of 10000. The expected lengths fit a full bar of 99, one less
        // than the frame's width, cut down to whole pixels: 99 * 5000 / 10000 is 49.5 and gives
        // 49, and 3333 gives 32.99 and so 32.
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::newRow("half, truncated") << 5000 << 49;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("whole") << 10000 << 99;
        QTest::newRow("a third") << 3333 << 32;
    }
    void bar_length()
    {
        QFETCH(int, position);
        QFETCH(int, length);
        zv_score badge(nullptr, false);
        badge.display(100, 0, 50, position, settings, QStringLiteral("Score"), 80, 40, ps_score_right);
        QCOMPARE(badge.bar_item->rect(), QRectF(1, 1, length, 19));
        QCOMPARE(badge.bar_item->brush().color(), QColor(0x33, 0x66, 0xcc));
    }

    void item_badge_places_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPointF>("place");
        // Modes 0 and 1 must land in the same place as 2. The owner is 80 by 40, so right starts
        // at its width plus 44, while left must also step back over the badge's own width of 100.
        // Above likewise takes off the badge's height of 20.
        QTest::newRow("0 is right") << 0 << QPointF(80 + 44, -12);
        QTest::newRow("1 is right") << 1 << QPointF(80 + 44, -12);
        QTest::newRow("right") << 2 << QPointF(80 + 44, -12);
        QTest::newRow("left") << 3 << QPointF(-100 - 44, -12);
        QTest::newRow("below") << 4 << QPointF(0, 40 + 14);
        QTest::newRow("above") << 5 << QPointF(0, -20 - 20);
    }
    void item_badge_places()
    {
        QFETCH(int, mode);
        QFETCH(QPointF, place);
        QGraphicsRectItem owner(0, 0, 80, 40);
        // The badge is on the heap because its parent item deletes it. The owner sits on the
        // stack, so it also cleans up when a failed check leaves the test early.
        auto* badge = new zv_score(&owner, false);
        QVERIFY(!badge->isVisible());
        badge->display(100, 0, 50, 5000, settings, QStringLiteral("Score"), 80, 40,
                       static_cast<e_show_ps>(mode));
        QCOMPARE(badge->pos(), place);
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->zValue(), 30.0);
    }

    void overall_badge_places_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("scene_width");
        QTest::addColumn<int>("width");
        QTest::addColumn<QPointF>("place");
        // The two odd rows fix the rounding: each width is halved and cut down before the
        // subtraction. 801 / 2 - 100 / 2 is 400 - 50, and 800 / 2 - 101 / 2 is also 400 - 50.
        // Halving the difference 699 in one go would give 349 in the second row.
        QTest::newRow("bottom centre, odd scene") << "0" << 801 << 100 << QPointF(350, 600 - 20 - 17);
        QTest::newRow("bottom centre, odd badge") << "0" << 800 << 101 << QPointF(350, 600 - 20 - 17);
        QTest::newRow("absent") << "" << 800 << 100 << QPointF(350, 600 - 20 - 17);
        QTest::newRow("top left") << "1" << 800 << 100 << QPointF(37, 17);
        QTest::newRow("top right") << "2" << 800 << 100 << QPointF(800 - 100 - 37, 17);
        QTest::newRow("bottom left") << "3" << 800 << 100 << QPointF(37, 600 - 20 - 17);
        QTest::newRow("bottom right") << "4" << 800 << 100 << QPointF(800 - 100 - 37, 600 - 20 - 17);
        // Numbers outside 0 to 4 are expected to fall back to the place of 3, not to the centre
        // that a missing position gives.
        QTest::newRow("7 is bottom left") << "7" << 800 << 100 << QPointF(37, 600 - 20 - 17);
        QTest::newRow("-1 is bottom left") << "-1" << 800 << 100 << QPointF(37, 600 - 20 - 17);
    }
    void overall_badge_places()
    {
        QFETCH(QString, position);
        QFETCH(int, scene_width);
        QFETCH(int, width);
        QFETCH(QPointF, place);
        zv_score badge(nullptr, true);
        badge.scene_height = 600;
        QString style = QStringLiteral("<score><overall_width>%1</overall_width>").arg(width);
        // An empty position leaves the whole field out, which is how the row "absent" differs from
        // the row with "0".
        if (!position.isEmpty())
            style += QStringLiteral("<overall_position>%1</overall_position>").arg(position);
        style += QStringLiteral("</score>");
        badge.display(100, 0, 50, 5000, style, QStringLiteral("Overall:"), scene_width, 600, ps_none);
        QCOMPARE(badge.pos(), place);
    }

    void texts_and_second_display()
    {
        QGraphicsRectItem owner(0, 0, 80, 40);
        auto* badge = new zv_score(&owner, false);
        // Maximum, minimum and score are in hundredths, so 250, -150 and 350 read 2.50, -1.50 and
        // 3.50. The empty label still leaves its separating blank in front of the score.
        badge->display(250, -150, 350, 8000, settings, QString(), 80, 40, ps_score_right);
        QCOMPARE(badge->minimum_text->text(), QStringLiteral("-1.50"));
        QCOMPARE(badge->minimum_text->pos(), QPointF(-25, -3));
        QCOMPARE(badge->maximum_text->text(), QStringLiteral("2.50"));
        QCOMPARE(badge->maximum_text->pos(), QPointF(104, -3));
        QCOMPARE(badge->score_text->text(), QStringLiteral(" 3.50"));
        QCOMPARE(badge->score_text->pos(), QPointF(3, 23));
        QCOMPARE(badge->score_text->font().pixelSize(), 10);
        // For the frame of 100 by 20 the shade reaches 40 out on both sides, which makes 180, and
        // 5 above. Its height of 42 leaves 17 below the frame for the score text.
        QCOMPARE(badge->shade_item->rect(), QRectF(-40, -5, 180, 42));
        const int children = badge->childItems().size();
        badge->display(5, 0, 5, 10000, settings, QStringLiteral("Score"), 80, 40, ps_score_below);
        // An equal count shows that the second display changed the existing child items instead of
        // adding another set.
        QCOMPARE(badge->childItems().size(), children);
        QCOMPARE(badge->score_text->text(), QStringLiteral("Score 0.05"));

        // The overall badge writes its minimum further left and keeps the default font.
        zv_score overall(nullptr, true);
        overall.scene_height = 600;
        // A minimum of -5 hundredths has a whole part of 0, which carries no sign of its own, so
        // this value checks that the minus still gets written.
        overall.display(100, -5, 0, 0, settings, QStringLiteral("Overall:"), 800, 600, ps_none);
        QCOMPARE(overall.minimum_text->pos(),
                 QPointF(qMin(-30.0, -overall.minimum_text->boundingRect().width() - 4), -3));
        QCOMPARE(overall.minimum_text->text(), QStringLiteral("-0.05"));
        QVERIFY(overall.score_text->font().pixelSize() != 10);
    }

    void long_overall_minimum_stays_left_of_the_frame()
    {
        zv_score overall(nullptr, true);
        overall.scene_height = 600;
        overall.display(100, -1234567, 0, 0, settings, QString(), 800, 600, ps_none);
        QCOMPARE(overall.minimum_text->text(), QStringLiteral("-12345.67"));
        // Mapped into the badge's coordinates, where the frame's left edge is at 0, a right edge
        // of -4 means a gap of 4. The text is long enough to pass the usual start at -30, so its
        // own width decides where it begins.
        const QRectF text = overall.minimum_text->mapRectToParent(overall.minimum_text->boundingRect());
        QCOMPARE(text.right(), -4.0);
        QCOMPARE(text.top(), -3.0);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below. Without
// it the class's meta-object is undefined when linking.
QTEST_MAIN(test_score_badge)
#include "test_score_badge.moc"
