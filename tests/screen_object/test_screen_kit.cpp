// The grid snap and the edit control kit: holders stay home and light up under the pointer, the row widgets
// report the user's changes (not the program's) with their row or identifier, and Tab leaves the text editor.
#include "zv_button_holder.h"
#include "zv_check_box.h"
#include "zv_double_spin.h"
#include "zv_item_geometry.h"
#include "zv_line_edit.h"
#include "zv_text_edit.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QLabel>
#include <QtTest>

// Drives the geometry helpers with a table of values, and the edit controls with synthetic events
// or direct setters, then compares their state or the signals caught by QSignalSpy. Each slot
// builds its own widgets or scene, so none relies on another having run. A slot ending in _data
// fills the rows for the slot of the same name without that ending, which then runs once per row.
// QTEST_MAIN supplies the application object that the widgets need.
class test_screen_kit : public QObject
{
    Q_OBJECT

private slots:
    // Halves round upwards, not away from zero: on a grid of 20, 30 goes to 40 and -10 goes to 0,
    // while -15 goes to -20. A size is also lifted to at least one grid step, so -35 gives
    // position -40 but size 20.
    void snaps_to_the_grid_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("size");
        QTest::newRow("down") << 29 << 20 << 20 << 20;
        QTest::newRow("half way goes up") << 30 << 20 << 40 << 40;
        QTest::newRow("minus five") << -5 << 20 << 0 << 20;
        QTest::newRow("minus fifteen") << -15 << 20 << -20 << 20;
        QTest::newRow("minus ten goes up") << -10 << 20 << 0 << 20;
        QTest::newRow("minus twenty-five") << -25 << 20 << -20 << 20;
        QTest::newRow("minus thirty-five") << -35 << 20 << -40 << 20;
        // Snapping starts at a grid of 20; with 19 the 37 passes through unchanged.
        QTest::newRow("grid below twenty") << 37 << 19 << 37 << 37;
        // Without a grid a size still has a floor of 15, while a position keeps its 3.
        QTest::newRow("no grid, below the smallest size") << 3 << 0 << 3 << 15;
        QTest::newRow("size would snap to nothing") << 15 << 40 << 0 << 40;
        QTest::newRow("size on a grid of twenty-five") << 12 << 25 << 0 << 25;
        // This value is a multiple of 20 only 47 below the largest int. Single precision would
        // turn it into 2147483648, so it must come back exact.
        QTest::newRow("large value") << 2147483600 << 20 << 2147483600 << 2147483600;
    }
    void snaps_to_the_grid()
    {
        QFETCH(int, value);
        QFETCH(int, grid);
        QFETCH(int, position);
        QFETCH(int, size);
        QCOMPARE(zv_geometry::snap(value, grid), position);
        QCOMPARE(zv_geometry::snap_size(value, grid), size);
        QCOMPARE(zv_geometry::key_step(grid), grid >= 20 ? grid : 1);
    }

    void holder_returns_home_and_lights_up()
    {
        QGraphicsScene scene;
        auto* parent = new QGraphicsRectItem(0, 0, 50, 50);
        scene.addItem(parent);
        auto* dim = new zv_button_holder(parent, new QLabel("dim"), nullptr, 10, 20, 0.5, 99);
        auto* bright = new zv_button_holder(parent, new QLabel("bright"), nullptr, 0, 0, 1.0, 98);
        QCOMPARE(dim->pos(), QPointF(10, 20));
        QCOMPARE(dim->zValue(), 99.0);
        // A plain setPos is undone, as the holder goes back to its home; setPosition is what moves
        // the home itself.
        dim->setPos(40, 40);
        QCOMPARE(dim->pos(), QPointF(10, 20));
        dim->setPosition(30, 5);
        QCOMPARE(dim->pos(), QPointF(30, 5));
        // Home is kept in the parent's coordinates: 30 + 100 and 5 + 100 in the scene.
        parent->setPos(100, 100);
        QCOMPARE(dim->scenePos(), QPointF(130, 105));

        QCOMPARE(dim->opacity(), 0.5);
        QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
        QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
        scene.sendEvent(dim, &enter);
        QCOMPARE(dim->opacity(), 1.0);
        scene.sendEvent(dim, &leave);
        QCOMPARE(dim->opacity(), 0.5);
        // A holder built fully opaque does not react to the pointer; if it lit up, the 0.7 would
        // become 1.0.
        bright->setOpacity(0.7);
        scene.sendEvent(bright, &enter);
        QCOMPARE(bright->opacity(), 0.7);
    }

    void row_widgets_report_user_changes()
    {
        zv_line_edit line(nullptr, 4, 0, QStringLiteral("start"));
        QSignalSpy edited(&line, &zv_line_edit::text_edited);
        line.setText(QStringLiteral("by the program"));
        QCOMPARE(edited.count(), 0);
        QCOMPARE(line.maxLength(), 400);
        QTest::keyClick(&line, Qt::Key_X);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.first().at(0).toInt(), 4);

        zv_double_spin row(nullptr, 2, QString(), QStringLiteral("250"));
        // The stored text counts hundredths, so "250" shows as 2.5; text that is no number gives
        // 0.
        QCOMPARE(row.value(), 2.5);
        QCOMPARE(row.decimals(), 2);
        // The signal has two overloads: a spin box without an identifier reports its row, one with
        // an identifier reports that.
        QSignalSpy by_row(&row, QOverload<int, double>::of(&zv_double_spin::mark_value_changed));
        row.setValue(3);
        QCOMPARE(by_row.count(), 1);
        QCOMPARE(by_row.first().at(0).toInt(), 2);
        QCOMPARE(by_row.first().at(1).toDouble(), 3.0);
        zv_double_spin target(nullptr, 0, QStringLiteral("zv_object-t"), QStringLiteral("abc"));
        QCOMPARE(target.value(), 0.0);
        QSignalSpy by_id(&target, QOverload<QString, double>::of(&zv_double_spin::mark_value_changed));
        target.setValue(99999);
        QCOMPARE(by_id.count(), 1);
        QCOMPARE(by_id.first().at(1).toDouble(), 9999.0);

        zv_check_box named(QStringLiteral("Target"), nullptr, QStringLiteral("zv_object-s"), Qt::Checked);
        // Without an identifier there is nothing to report the state under, so this box stays
        // silent.
        zv_check_box anonymous(QStringLiteral("Plain"), nullptr, QString(), Qt::Unchecked);
        QSignalSpy named_states(&named, &zv_check_box::state_value_changed);
        QSignalSpy anonymous_states(&anonymous, &zv_check_box::state_value_changed);
        named.setCheckState(Qt::Unchecked);
        anonymous.setCheckState(Qt::Checked);
        QCOMPARE(named_states.count(), 1);
        QCOMPARE(named_states.first().at(1).toInt(), 0);
        QCOMPARE(anonymous_states.count(), 0);
        QCOMPARE(named.focusPolicy(), Qt::NoFocus);
    }

    void tab_leaves_the_text_editor()
    {
        zv_text_edit editor;
        QSignalSpy tabs(&editor, &zv_text_edit::tab_pressed);
        QTest::keyClick(&editor, Qt::Key_A);
        QTest::keyClick(&editor, Qt::Key_Tab);
        QCOMPARE(tabs.count(), 1);
        // The tab character must not reach the text as well as the signal.
        QCOMPARE(editor.toPlainText(), QStringLiteral("a"));
        QTest::keyClick(&editor, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(tabs.count(), 1);
    }
};

QTEST_MAIN(test_screen_kit)
#include "test_screen_kit.moc"
