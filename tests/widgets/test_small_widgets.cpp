// The id-carrying buttons, action and label, the tree rows, the named splitter and the highlight effect.
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "../common/zv_test_home.h"
#include "zv_action.h"
#include "zv_label.h"
#include "zv_push_button.h"
#include "zv_sparkle.h"
#include "zv_splitter.h"
#include "zv_splitter_handle.h"
#include "zv_tool_button.h"
#include "zv_tree_item.h"
#include "zv_view_button.h"

// A widget that counts the presses that reach it.
class press_counter : public QWidget
{
public:
    int m_presses = 0;

protected:
    // The base handler is not called, so the event stays accepted and travels no further. Qt hands
    // a press on to the parent only when the child ignored it, so the count shows what a child let
    // through.
    void mousePressEvent(QMouseEvent*) override { ++m_presses; }
};

namespace {

// A row whose background was never set returns a default brush, and the colour of that brush is
// black. A white result therefore means the row was painted white, not that it was left alone.
QColor row_tint(zv_tree_item* item)
{
    return item->background(0).color();
}

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot ending in _data only
// fills the table for the slot of the same name, which then runs once for each row of that table.
class test_small_widgets : public QObject
{
    Q_OBJECT

private slots:
    void id_carrying_controls_report_their_record();
    void view_button_reports_every_release();
    void label_reports_link_and_keeps_presses();
    void tool_button_look_data();
    void tool_button_look();
    void tool_button_colour_replaces_sheet();
    void tree_row_kinds_data();
    void tree_row_kinds();
    void tree_row_keeps_type_when_kind_changes();
    void splitter_handles_grow_by_their_name();
    void sparkle_walks_rows_through_tints();
    void sparkle_walks_view_buttons();
    void sparkle_stop_and_restart();
    void sparkle_stop_reports_no_row_change();

private:
    // One test object serves the whole run, so this member is built once, after the application
    // object that QTEST_MAIN creates and before the first slot, and the slots share it.
    zv_test_home m_home{QStringLiteral(".local/share")};
};

void test_small_widgets::id_carrying_controls_report_their_record()
{
    // The controls below live on the stack with page as their parent. They are declared after
    // page, so they are destroyed first and leave its child list before page deletes what remains
    // in it.
    QWidget page;
    zv_push_button push("Pause", &page, "exam-1", 0);
    // The SIGNAL form is matched as text at run time. A changed parameter type in the signal would
    // still build, but the spy would connect to nothing and its size would stay 0.
    QSignalSpy push_spy(&push, SIGNAL(click_signal(QString, int)));
    push.click();
    QCOMPARE(push_spy.size(), 1);
    QCOMPARE(push_spy.at(0).at(0).toString(), QString("exam-1"));
    QCOMPARE(push_spy.at(0).at(1).toInt(), 0);

    zv_action action("New screen", &page, "template-7", 3);
    action.setShortcut(QKeySequence("Ctrl+N"));
    QSignalSpy action_spy(&action, SIGNAL(view_signal(QString, int)));
    action.trigger();
    QCOMPARE(action_spy.size(), 1);
    QCOMPARE(action_spy.at(0).at(0).toString(), QString("template-7"));
    QCOMPARE(action_spy.at(0).at(1).toInt(), 3);
    QCOMPARE(action.parent(), &page);

    // The icon file and its two sizes come before the id and the number here, so the 1 expected
    // below is the last argument and not one of the sizes.
    zv_tool_button tool("Users", &page, QString(), 0, 0, "page_users", 1);
    QSignalSpy tool_spy(&tool, SIGNAL(click_signal(QString, int)));
    tool.click();
    QCOMPARE(tool_spy.size(), 1);
    QCOMPARE(tool_spy.at(0).at(1).toInt(), 1);
}

void test_small_widgets::view_button_reports_every_release()
{
    zv_view_button button(QString(), nullptr, "user-42");
    button.resize(60, 40);
    QSignalSpy view_spy(&button, SIGNAL(view_user_signal(QString)));
    QSignalSpy clicked_spy(&button, SIGNAL(clicked()));

    // The button is 60 by 40, so the first release at (500, 500) lies outside it, where an
    // ordinary button would not count a click. The second release uses the right button with no
    // press before it. Both must still send the id, giving two signals and no clicked().
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500));
    QTest::mouseRelease(&button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(view_spy.size(), 2);
    QCOMPARE(view_spy.at(0).at(0).toString(), QString("user-42"));
    QCOMPARE(clicked_spy.size(), 0);
    QVERIFY(!button.isDown());
}

void test_small_widgets::label_reports_link_and_keeps_presses()
{
    // The parent counts presses so that the test can tell a label that swallows a press from one
    // that passes it on.
    press_counter parent;
    zv_label link("Ann Lee", &parent, "user:u-1");
    zv_label plain("Plain", &parent, QString());
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(plain.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(link.m_is_link);
    QVERIFY(!plain.m_is_link);

    QSignalSpy link_spy(&link, SIGNAL(clicked(QString)));
    QSignalSpy plain_spy(&plain, SIGNAL(clicked(QString)));
    // The link answers on the press itself, without waiting for a release, and for the right
    // button too.
    QTest::mousePress(&link, Qt::RightButton);
    QTest::mousePress(&plain, Qt::LeftButton);
    QCOMPARE(link_spy.size(), 1);
    QCOMPARE(link_spy.at(0).at(0).toString(), QString("user:u-1"));
    QCOMPARE(plain_spy.size(), 0);
    // The plain label sends no signal but still has to accept its press. If it ignored the event,
    // Qt would offer it to the parent and the count would be 1.
    QCOMPARE(parent.m_presses, 0);
}

void test_small_widgets::tool_button_look_data()
{
    QTest::addColumn<QString>("icon_file");
    QTest::addColumn<bool>("has_icon");
    QTest::addColumn<bool>("text_under_icon");

    QTest::newRow("no icon") << QString() << false << false;
    // The path alone decides the look. The file does not load, so the icon stays null, yet the
    // style and the 120 by 100 icon size are set as if it had.
    QTest::newRow("missing file") << "../Resources/resources/nothing_here.png" << false << true;
}

void test_small_widgets::tool_button_look()
{
    QFETCH(QString, icon_file);
    QFETCH(bool, has_icon);
    QFETCH(bool, text_under_icon);

    QWidget page;
    // The default icon size depends on the running style, so it is read from a throwaway button
    // built without an icon rather than written as a number.
    const QSize default_icon_size = zv_tool_button("x", &page, QString(), 0, 0, "x", 0).iconSize();
    zv_tool_button button("Users", &page, icon_file, 120, 100, "page_users", 0);
    QCOMPARE(button.text(), QString("Users"));
    QCOMPARE(!button.icon().isNull(), has_icon);
    QCOMPARE(button.iconSize(), text_under_icon ? QSize(120, 100) : default_icon_size);
    QCOMPARE(button.toolButtonStyle() == Qt::ToolButtonTextUnderIcon, text_under_icon);
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    QVERIFY(button.autoRaise());
    QCOMPARE(button.arrowType(), Qt::NoArrow);
    // The sheet selects by type name, which Qt compares with the class name in the meta-object.
    // Without Q_OBJECT in the button class that name would be the base class's and the rule would
    // not match, which is why className() is checked as well.
    QVERIFY(button.styleSheet().startsWith("zv_tool_button { border-width: 2px; border-style: solid;"));
    QCOMPARE(QString(button.metaObject()->className()), QString("zv_tool_button"));
}

void test_small_widgets::tool_button_colour_replaces_sheet()
{
    QWidget page;
    zv_tool_button button("Ann", &page, QString(), 0, 0, "exam-1", 0);
    // Two calls in a row show that the second sheet takes the place of the first. If the sheets
    // were appended, the first colour would still be found in the text.
    button.set_colour("#900000");
    button.set_colour("black");
    const QString sheet = button.styleSheet();
    // Once a colour is set, the resting border style is none, where the sheet from the constructor
    // has solid. The border returns only through the hover and pressed rules checked below.
    QVERIFY(sheet.startsWith("zv_tool_button { color: black; border-width: 2px; border-style: none;"));
    QVERIFY(!sheet.contains("#900000"));
    QVERIFY(sheet.contains(
        "zv_tool_button:hover { border-width: 2px; border-style: solid; border-color: lightGray; }"));
    QVERIFY(sheet.contains(
        "zv_tool_button:pressed { border-width: 2px; border-style: solid; border-color: gray; }"));
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    // The sheet applies through the class name: the text turns black.
    button.ensurePolished();
    // Qt works the sheet into the palette when a widget is polished, which normally happens just
    // before it is first shown. Page is not shown here, so without the explicit polish the palette
    // would still hold the old text colour.
    QCOMPARE(button.palette().color(QPalette::ButtonText), QColor(Qt::black));
}

void test_small_widgets::tree_row_kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("flags");

    const int version_flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    QTest::newRow("next version") << 1 << version_flags;
    QTest::newRow("screen") << 2
                            << int(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                                   Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
    QTest::newRow("remote version") << 3 << version_flags;
    QTest::newRow("local version") << 4 << version_flags;
    QTest::newRow("old screen or topic")
        << 5 << int(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    // The values 0 and 9 lie outside the kinds named above and get the same flags as the version
    // rows, so an unexpected number gives a row that can be checked but not edited or dragged.
    QTest::newRow("kind 0") << 0 << version_flags;
    QTest::newRow("kind 9") << 9 << version_flags;
}

void test_small_widgets::tree_row_kinds()
{
    QFETCH(int, kind);
    QFETCH(int, flags);

    // Runs of blanks, tabs and line breaks in the text shrink to one space and the ends are
    // trimmed. The tool tip goes through unchanged, with its double space and line break.
    zv_tree_item row(QIcon(), "  Intro \t  screen\n two  ", "a  tip\nwith lines", "s-1", -1,
                     e_tree_item(kind));
    QCOMPARE(row.type(), kind);
    QCOMPARE(int(row.flags()), flags);
    QCOMPARE(row.text(0), QString("Intro screen two"));
    QCOMPARE(row.toolTip(0), QString("a  tip\nwith lines"));
    QCOMPARE(row.m_id, QString("s-1"));
    QCOMPARE(row.m_number, -1);
    QCOMPARE(int(row.m_kind), kind);
}

void test_small_widgets::tree_row_keeps_type_when_kind_changes()
{
    zv_tree_item row(QIcon(), "Version 3", QString(), "v-3", 2, tree_previous_version_remote);
    // The item type is handed to QTreeWidgetItem once, at construction, and has no setter. After
    // this assignment type() still gives 3 while m_kind holds the new kind, so code that needs the
    // current kind has to read m_kind.
    row.m_kind = tree_previous_version_local;
    QCOMPARE(row.type(), 3);
    QCOMPARE(row.flags(), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
}

void test_small_widgets::splitter_handles_grow_by_their_name()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* stacked = new zv_splitter(&window);
    stacked->setOrientation(Qt::Vertical);
    stacked->addWidget(new QWidget);
    stacked->addWidget(new QWidget);
    stacked->addWidget(new QWidget);
    layout->addWidget(stacked);
    auto* side = new zv_splitter(&window);
    side->addWidget(new QWidget);
    side->addWidget(new QWidget);
    layout->addWidget(side);

    // Qt keeps a handle for each widget and hides the one at index 0, so the first visible bar,
    // between the first two widgets, is handle(1).
    auto* named = qobject_cast<zv_splitter_handle*>(stacked->handle(1));
    auto* plain = qobject_cast<zv_splitter_handle*>(stacked->handle(2));
    auto* side_named = qobject_cast<zv_splitter_handle*>(side->handle(1));
    QVERIFY(named && plain && side_named);
    // Qt's own handle in the same splitter gives the thickness the running style asks for.
    // Expected sizes are stated as additions to it, so the test holds under different styles.
    const QSplitterHandle base(Qt::Vertical, stacked);
    const int base_height = base.sizeHint().height();
    QCOMPARE(plain->sizeHint().height(), base_height + 3);
    QCOMPARE(side_named->sizeHint().width(), QSplitterHandle(Qt::Horizontal, side).sizeHint().width() + 3);

    // The colour is passed as bare hex digits, and the handle stores it as the colour with a
    // leading hash sign.
    named->set_colour_and_name("Live exams (3)", "e0ffe0");
    side_named->set_colour_and_name("Servers", "ffe8e8");
    QCOMPARE(named->m_colour, QColor("#e0ffe0"));
    window.resize(400, 400);
    // The sizes are read only after the window is on screen and pending events have run, so that
    // painting and layout have had their turn.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    const QFont bold = [&] {
        QFont font = named->font();
        font.setWeight(QFont::Bold);
        return font;
    }();
    // The expected band is the height of the name on one line in bold, plus 6. With a text height
    // of 17, for instance, the band would be 23. The rectangle is only room to measure in; its own
    // height does not enter the result.
    const int band = QFontMetrics(bold)
                         .boundingRect(QRect(0, 20, 500, 100), Qt::TextSingleLine, "Live exams (3)")
                         .height() +
                     6;
    QCOMPARE(named->m_extra_size, band);
    QCOMPARE(named->sizeHint().height(), base_height + band);
    QCOMPARE(named->minimumSize(), QSize(10, band));
    // A name widens only the bar of a vertical splitter, where it can be read along the bar. The
    // upright bar between side-by-side widgets keeps its 3 pixels although it has a name.
    QCOMPARE(side_named->m_extra_size, 3);

    // A longer name on one line is no taller, so the band must stay the same. repaint() draws at
    // once, without waiting for the event loop.
    named->set_name("Live exams (12 running now)");
    named->repaint();
    QCOMPARE(named->m_extra_size, band);

    // The bar is shaded from its colour at the left to white at the right.
    const QImage bar = named->grab().toImage();
    // The pixels are read five rows above the bottom edge, so a bar of four rows or fewer would
    // give a negative row.
    QVERIFY(bar.height() > 4);
    const QColor left = bar.pixelColor(0, bar.height() - 5);
    const QColor right = bar.pixelColor(bar.width() - 1, bar.height() - 5);
    // Green is compared exactly because it is ff at both ends of the shading. Red and blue climb
    // from e0 towards ff, so they get a small tolerance at either end.
    QVERIFY2(qAbs(left.red() - 0xe0) <= 2 && qAbs(left.blue() - 0xe0) <= 2 && left.green() == 0xff,
             qPrintable(left.name()));
    QVERIFY2(right.red() >= 0xfc && right.blue() >= 0xfc, qPrintable(right.name()));
}

void test_small_widgets::sparkle_walks_rows_through_tints()
{
    QTreeWidget tree;
    auto* row = new zv_tree_item(QIcon(), "Screen", QString(), "s-1", -1, tree_next_version_screen);
    tree.addTopLevelItem(row);
    zv_sparkle sparkle(&tree);
    QCOMPARE(sparkle.m_timer->interval(), 100);
    QVERIFY(!sparkle.m_timer->isActive());

    // An empty list must not start the timer or leave the initial mode; otherwise ticks would run
    // with nothing to walk.
    sparkle.start(QList<zv_tree_item*>());
    QCOMPARE(sparkle.m_mode, 0);
    QVERIFY(!sparkle.m_timer->isActive());

    sparkle.start(QList<zv_tree_item*>{row});
    QVERIFY(sparkle.m_timer->isActive());
    const QList<QColor> tints{QColor("#e8e8ff"), QColor("#e0ffe0"), QColor("#ffffd0")};
    // The ticks are called by hand and no event loop runs here, so the timer adds none of its own.
    // With a single row each tick is a whole pass: three tints, then white on the fourth, where
    // the walk ends and drops its list.
    for (const QColor& tint : tints) {
        sparkle.timer_slot();
        QCOMPARE(row_tint(row), tint);
    }
    sparkle.timer_slot();
    QCOMPARE(row_tint(row), QColor("#ffffff"));
    QVERIFY(!sparkle.m_timer->isActive());
    QVERIFY(sparkle.m_items.isEmpty());
    QCOMPARE(sparkle.m_mode, 1);
}

void test_small_widgets::sparkle_walks_view_buttons()
{
    QWidget page;
    QList<zv_view_button*> buttons;
    QList<QWidget*> entries;
    for (int index = 0; index < 20; ++index) {
        buttons << new zv_view_button(QString(), &page, QString("r-%1").arg(index));
        entries << buttons.last();
        if (index == 4)
            entries << nullptr << new QLabel(&page); // passed over, but they take their tick
    }
    // Twenty buttons plus the null entry and the label after the fifth button make n = 22. Button
    // 5 therefore sits at position 7 of the walk.
    const int n = entries.size();
    zv_sparkle sparkle(&page);
    sparkle.start(entries);

    auto highlighted = [&]() {
        QList<int> lit;
        for (int index = 0; index < buttons.size(); ++index) {
            if (buttons.at(index)->styleSheet().contains("background-color"))
                lit << index;
        }
        return lit;
    };
    int ticks = 0;
    // The first pass gives no tint: ticks 1 to 21 move over positions 1 to 21 and leave the
    // buttons plain. Tick 22 wraps to position 0 and lights button 0 with the first tint, and tick
    // 44 brings it round again for the second.
    for (; ticks < n - 1; ++ticks) {
        sparkle.timer_slot();
        QVERIFY(highlighted().isEmpty());
    }
    sparkle.timer_slot(); // tick n
    ++ticks;
    QCOMPARE(highlighted(), QList<int>{0});
    QVERIFY(buttons.at(0)->styleSheet().contains("#e8e8ff"));
    for (; ticks < 2 * n; ++ticks)
        sparkle.timer_slot();
    QCOMPARE(highlighted(), QList<int>{0});
    QVERIFY(buttons.at(0)->styleSheet().contains("#e0ffe0"));
    for (; ticks < 4 * n - 1; ++ticks) {
        sparkle.timer_slot();
        // The bound is at most one, not exactly one, which leaves room for ticks that fall on the
        // null entry or the label.
        QVERIFY(highlighted().size() <= 1);
    }
    QVERIFY(sparkle.m_timer->isActive());
    sparkle.timer_slot(); // tick 4n: 400 ms a entry after the start
    QVERIFY(!sparkle.m_timer->isActive());
    QVERIFY(highlighted().isEmpty());
    // A restored button holds a single space as its sheet, not an empty string, so the comparison
    // has to include that space.
    QCOMPARE(buttons.at(19)->styleSheet(), QString(" "));
}

void test_small_widgets::sparkle_stop_and_restart()
{
    QTreeWidget tree;
    QList<zv_tree_item*> rows;
    for (int index = 0; index < 3; ++index) {
        rows << new zv_tree_item(QIcon(), "Screen", QString(), "s", -1, tree_next_version_screen);
        tree.addTopLevelItem(rows.last());
    }
    zv_sparkle sparkle(&tree);
    sparkle.start(rows);
    // With three rows, ticks 1 and 2 are the untinted pass, tick 3 tints row 0 and tick 4 tints
    // row 1.
    for (int tick = 0; tick < 4; ++tick)
        sparkle.timer_slot();
    QCOMPARE(row_tint(rows.at(1)), QColor("#e8e8ff"));

    // A second start carries on where the walk stands, on the new list.
    sparkle.start(QList<zv_tree_item*>{rows.at(2), rows.at(1), rows.at(0)});
    sparkle.timer_slot();
    QCOMPARE(row_tint(rows.at(0)), QColor("#e8e8ff"));

    sparkle.stop();
    QVERIFY(!sparkle.m_timer->isActive());
    for (zv_tree_item* row : rows) {
        QCOMPARE(row->background(0).style(), Qt::SolidPattern);
        QCOMPARE(row_tint(row), QColor("#ffffff"));
    }
    QCOMPARE(sparkle.m_tint, 0);
    QCOMPARE(sparkle.m_position, 0);

    // Rows about to go are let go unpainted, and the walk touches them no more.
    sparkle.start(rows);
    for (int tick = 0; tick < 4; ++tick)
        sparkle.timer_slot();
    QCOMPARE(row_tint(rows.at(1)), QColor("#e8e8ff"));
    sparkle.forget();
    QVERIFY(!sparkle.m_timer->isActive() && sparkle.m_items.isEmpty());
    // A tick can still arrive after the list is dropped. It must change nothing, so the row keeps
    // its tint here, where stop() would have turned it white.
    sparkle.timer_slot();
    QCOMPARE(row_tint(rows.at(1)), QColor("#e8e8ff"));

    // A view button deleted under a running walk is passed over.
    QWidget page;
    auto* doomed = new zv_view_button(QString(), &page, "gone");
    auto* kept = new zv_view_button(QString(), &page, "kept");
    sparkle.start(QList<QWidget*>{doomed, kept});
    delete doomed;
    // Two entries need at most 4 * 2 = 8 ticks, so ten run past the end of the walk and the stop()
    // that follows meets a walk already over.
    for (int tick = 0; tick < 10; ++tick)
        sparkle.timer_slot();
    sparkle.stop();
    QCOMPARE(kept->styleSheet(), QString(" "));
}

// Stopping a walk over many rows (a large content's tree when another opens) restores every row's
// tint without an itemChanged for each, which the editor answers by searching every screen; the view
// is still told, and a row's own change is still reported afterwards.
void test_small_widgets::sparkle_stop_reports_no_row_change()
{
    QTreeWidget tree;
    QList<zv_tree_item*> rows;
    for (int index = 0; index < 50; ++index) {
        rows << new zv_tree_item(QIcon(), "Screen", QString(), "s", -1, tree_next_version_screen);
        tree.addTopLevelItem(rows.last());
    }
    zv_sparkle sparkle(&tree);
    sparkle.start(rows);
    for (int tick = 0; tick < 3; ++tick)
        sparkle.timer_slot();
    // The spies are made after the ticks so that only signals sent by stop() are counted.
    QSignalSpy changed(&tree, &QTreeWidget::itemChanged);
    QSignalSpy shown(tree.model(), &QAbstractItemModel::dataChanged);
    sparkle.stop();
    QCOMPARE(changed.count(), 0);
    QVERIFY(shown.count() > 0);
    // Three ticks reach only a few of the 50 rows, and an unpainted row would read as black. White
    // everywhere shows that stop() paints the whole list, not just the rows the walk has visited.
    for (zv_tree_item* row : rows)
        QCOMPARE(row_tint(row), QColor("#ffffff"));
    // If stop() left signals blocked on the tree, this edit would go unreported and the count
    // would stay 0.
    rows.at(7)->setText(0, "Renamed");
    QCOMPARE(changed.count(), 1);
}

QTEST_MAIN(test_small_widgets)
#include "test_small_widgets.moc"
