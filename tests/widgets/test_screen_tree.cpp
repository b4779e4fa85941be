// The screen tree under a real window system (Xvfb): drags from elsewhere are refused, a drop only
// names the row it landed on; its column fits the widest row as the base view measures it, and its rows
// share one height only while that height fits every row; its rows paint as the base delegate paints them.
#include <QDrag>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QProxyStyle>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

#include "../common/zv_test_grab.h"
#include "../common/zv_test_home.h"
#include "zv_screen_tree.h"
#include "zv_screen_tree_delegate.h"
#include "zv_tree_item.h"

// Stands in for the content editor: the tree wires itself to these slots.
class fake_editor : public QWidget
{
    Q_OBJECT

public:
    // Rows passed to drop_slot, in order of arrival. The pointers are borrowed: the rows belong to
    // the tree, so they may be compared only while that tree still holds them.
    QList<zv_tree_item*> m_dropped;
    int m_menu_requests = 0;

public slots:
    // The tests look at nothing that arrives in these first four slots. They exist so that the
    // tree finds something to connect to, so their names and parameters have to follow what the
    // tree expects.
    void tree_item_activated(QTreeWidgetItem*, QTreeWidgetItem*) {}
    void tree_item_clicked(QTreeWidgetItem*, int) {}
    void tree_item_changed(QTreeWidgetItem*, int) {}
    void tree_selection_changed() {}
    void tree_content_menu(const QPoint&) { ++m_menu_requests; }
    void drop_slot(zv_tree_item* item) { m_dropped.append(item); }
};

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the test of the same name, which then runs once per table row.
class test_screen_tree : public QObject
{
    Q_OBJECT

private slots:
    void screen_tree_refuses_outside_drags();
    void screen_tree_drop_names_row_and_moves_nothing();
    void column_fits_the_widest_row_data();
    void column_fits_the_widest_row();
    void column_is_measured_again_after_each_change_of_a_row();
    void rows_share_a_height_only_while_it_fits_every_row();
    void rows_paint_as_the_base_delegate_data();
    void rows_paint_as_the_base_delegate();

private:
    // A member rather than a local, so it is set up before the first test runs and lasts until the
    // last one has finished.
    zv_test_home m_home{QStringLiteral(".local/share")};
};

void test_screen_tree::screen_tree_refuses_outside_drags()
{
    fake_editor editor;
    auto* tree = new zv_screen_tree(&editor);
    QCOMPARE(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(tree->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(tree->acceptDrops());
    QVERIFY(tree->dragEnabled());
    QCOMPARE(tree->minimumSize(), QSize(120, 150));

    // No drag of this tree is running, so this one comes from elsewhere.
    QMimeData data;
    data.setText("screen");
    // Item views receive drag events through their viewport, so the event goes there and not to
    // the tree itself. No QDrag is being executed, which leaves the event without a source widget.
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    QVERIFY(!enter.isAccepted());

    // Emitting the signal by hand shows that the constructor alone connected it. The count must be
    // exactly 1, so a second connection would fail the check too.
    emit tree->customContextMenuRequested(QPoint(3, 4));
    QCOMPARE(editor.m_menu_requests, 1);
}

void test_screen_tree::screen_tree_drop_names_row_and_moves_nothing()
{
    if (QGuiApplication::platformName() == "offscreen")
        QSKIP("the offscreen platform runs no drag; the run under Xvfb covers this");
    fake_editor editor;
    auto* layout = new QVBoxLayout(&editor);
    auto* tree = new zv_screen_tree(&editor);
    layout->addWidget(tree);
    auto* version = new zv_tree_item(QIcon(), "Next version", QString(), "c-1", -1, tree_next_version);
    tree->addTopLevelItem(version);
    for (int index = 0; index < 3; ++index)
        version->addChild(new zv_tree_item(QIcon(), QString("Screen %1").arg(index), QString(),
                                           QString("s-%1").arg(index), -1, tree_next_version_screen));
    tree->expandAll();
    editor.resize(300, 400);
    editor.show();
    // Row rectangles depend on the finished layout, so the two drop points are worked out only
    // after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    // The cast holds because each child of this version was created as a zv_tree_item in the loop
    // above.
    auto* target = static_cast<zv_tree_item*>(version->child(2));
    const QPoint on_target = tree->visualItemRect(target).center();
    // Five pixels above the lower edge of the viewport. The four rows end well above it, so no row
    // lies under this point.
    const QPoint below_rows(10, tree->viewport()->height() - 5);

    // Drive the drop events from inside a real drag of the tree, as the window system would.
    bool entered = false;
    // exec() blocks in an event loop of its own, so the events are queued with a zero timer and
    // run inside that loop, while the drag is active. The Escape key then ends the drag and lets
    // exec() return. The payload pointer can be captured by reference because this function does
    // not return before that.
    auto drop_at = [&](const QPoint& point) {
        QMimeData* payload = new QMimeData;
        // This is the format item views use for their own dragged rows, so the enter event looks
        // like a drag of rows and not like foreign data.
        payload->setData("application/x-qabstractitemmodeldatalist", QByteArray());
        auto* drag = new QDrag(tree);
        drag->setMimeData(payload);
        QTimer::singleShot(0, [&, point]() {
            QDragEnterEvent enter(point, Qt::MoveAction, payload, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tree->viewport(), &enter);
            entered = enter.isAccepted();
            // Drop positions can be fractional. An offset of 0.4 still rounds to the same pixel,
            // so (10, 20) becomes (10.4, 20.4) and must name the same row.
            QDropEvent drop(QPointF(point) + QPointF(0.4, 0.4), Qt::MoveAction, payload, Qt::LeftButton,
                            Qt::NoModifier);
            QCoreApplication::sendEvent(tree->viewport(), &drop);
            // An accepted move tells the source of a drag that its rows may be removed. The drop
            // is therefore reported through drop_slot alone and the event stays unaccepted.
            QVERIFY(!drop.isAccepted());
            QTest::keyClick(tree, Qt::Key_Escape); // ends the drag
        });
        drag->exec(Qt::MoveAction);
    };

    drop_at(on_target);
    QVERIFY(entered);
    QCOMPARE(editor.m_dropped.size(), 1);
    QCOMPARE(editor.m_dropped.at(0), target);
    // The drop reached the editor, yet the version keeps its three screens in their old order.
    QCOMPARE(version->childCount(), 3);
    QCOMPARE(version->child(0)->text(0), QString("Screen 0"));

    // Empty space names no row, so the editor must not be called a second time and the count stays
    // at 1.
    drop_at(below_rows);
    QCOMPARE(editor.m_dropped.size(), 1);
    QCOMPARE(version->childCount(), 3);
}

namespace {

// The tree itself, with the base view's own measure of its column beside it.
class measured_tree : public zv_screen_tree
{
public:
    using zv_screen_tree::zv_screen_tree;
    // The qualified name skips virtual dispatch, so this gives the base view's answer for the same
    // rows, fonts and indentation even though the tree answers sizeHintForColumn in its own way.
    int base_width() const { return QTreeView::sizeHintForColumn(0); }
};

// A content's rows: the next version with its screens (one of them named `name`), then published
// versions with their ticks, one of them collapsed over a long name, and a hidden long row.
zv_tree_item* fill(zv_screen_tree& tree, const QString& name)
{
    // Both icons come from Qt's own resources, so the rows do not depend on the program's image
    // files.
    const QIcon icon(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
    const QIcon other(QStringLiteral(":/qt-project.org/styles/commonstyle/images/dirclosed-16.png"));
    auto* next = new zv_tree_item(icon, "Next version", QString(), "c-1", -1, tree_next_version);
    tree.addTopLevelItem(next);
    // Rows 0, 3, 6 and so on up to 39 take the second icon and the rest the first, so the rows do
    // not all share one icon.
    for (int index = 0; index < 40; ++index)
        next->addChild(new zv_tree_item(index % 3 ? icon : other, QString("Screen %1").arg(index), QString(),
                                        QString("s-%1").arg(index), -1, tree_next_version_screen));
    // Screens 0 to 16 keep their indexes and the former row 17 moves to 18. The tests reach the
    // named row as child(17), so this index and theirs must change together.
    next->insertChild(17, new zv_tree_item(other, name, QString(), "s-named", -1, tree_next_version_screen));
    // Expansion is state of the view, so it can be set only once the row is in the tree.
    next->setExpanded(true);
    // These rows become top-level items 1 to 3, after the next version at 0. Only the middle one
    // is ticked, and only the last has a child, 300 letters wide, which takes no room while its
    // parent stays collapsed.
    for (int version = 0; version < 3; ++version) {
        auto* row = new zv_tree_item(other, QString("Version %1").arg(version + 1), QString(), QString(),
                                     version, tree_previous_version_local);
        row->setCheckState(0, version == 1 ? Qt::Checked : Qt::Unchecked);
        tree.addTopLevelItem(row);
        if (version == 2)
            row->addChild(new zv_tree_item(icon, QString(300, QLatin1Char('W')), QString(), "s-old", version,
                                           tree_previous_version_screen));
    }
    auto* hidden = new zv_tree_item(icon, QString(300, QLatin1Char('M')), QString(), "s-hidden", -1,
                                    tree_next_version_screen);
    // Hiding works only on a row that is already in a tree, so the row is added first. It is the
    // last child, which is how a test finds it again to show it.
    next->addChild(hidden);
    hidden->setHidden(true);
    return next;
}

} // namespace

void test_screen_tree::column_fits_the_widest_row_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("short") << QString("Intro");
    QTest::newRow("plain, widest") << QString("Introduction to the written part of the exam");
    QTest::newRow("kerning pairs") << QString("AVAVAVAV WAWAWA To Ty Yo LT AT VA");
    // The number of characters says little about width here: many narrow letters stand beside a
    // few wide ones.
    QTest::newRow("narrow and wide letters") << QString("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii mmmmmmmmm");
    QTest::newRow("accented") << QString::fromUtf8("Écran über ñandú ÆØÅ ŒŠŽ ǅǈǋ ȘȚ");
    // Each letter and its mark are two characters drawn as one, so adding up widths character by
    // character can go wrong.
    QTest::newRow("combining marks") << QString::fromUtf8("e\u0301e\u0301e\u0301 a\u0308o\u0308 combined");
    QTest::newRow("another script") << QString::fromUtf8("مرحبا بكم في الامتحان الأول");
    QTest::newRow("ideographs") << QString::fromUtf8("试题第一屏 考试说明");
    // Each of these symbols takes two QChars, a surrogate pair, so a measure that goes one QChar
    // at a time would split it.
    QTest::newRow("outside the plane") << QString::fromUtf8("\U0001F4DD Notes \U0001D400\U0001D401");
}

void test_screen_tree::column_fits_the_widest_row()
{
    QFETCH(QString, name);
    fake_editor editor;
    auto* layout = new QVBoxLayout(&editor);
    auto* tree = new measured_tree(&editor);
    layout->addWidget(tree);
    // A stretched last section fills the viewport whatever its rows need, and the check of the
    // section size below would then say nothing about the contents.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setIconSize(QSize(20, 20));
    fill(*tree, name);
    editor.resize(300, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    // The base view lays out every row's text; the tree's column is never narrower and at most a few
    // pixels wider.
    const int measured = tree->base_width();
    const int width = tree->sizeHintForColumn(0);
    // With a base width of 300, anything from 300 to 304 passes; 299 would cut a text off and 305
    // would waste room.
    QVERIFY2(width >= measured && width <= measured + 4,
             qPrintable(QString("%1 against %2").arg(width).arg(measured)));
    // The header resizes its section when events are processed, not at once, so the check is
    // repeated until it holds or times out.
    QTRY_VERIFY(tree->header()->sectionSize(0) >= measured);

    // Rows under a collapsed row and hidden rows take no room; once shown they do.
    tree->topLevelItem(3)->setExpanded(true);
    QVERIFY(tree->sizeHintForColumn(0) >= tree->base_width());
    QVERIFY(tree->sizeHintForColumn(0) > width + 100);
}

void test_screen_tree::column_is_measured_again_after_each_change_of_a_row()
{
    const QString widest = QStringLiteral("Introduction to the written part of the exam");
    // Captured by reference in the list below, so it has to be declared before the list and
    // outlive it.
    const QIcon none;
    // Each entry pairs a label for the failure message with one change to a tree filled by fill().
    const std::vector<std::pair<const char*, std::function<void(measured_tree&, QTreeWidgetItem*)>>> changes =
        {
            {"renamed longer",
             [](measured_tree&, QTreeWidgetItem* next) { next->child(3)->setText(0, QString(90, 'W')); }},
            {"renamed shorter",
             [](measured_tree&, QTreeWidgetItem* next) { next->child(17)->setText(0, "x"); }},
            {"own font",
             [](measured_tree&, QTreeWidgetItem* next) {
                 QFont big = next->child(17)->font(0);
                 big.setPointSize(big.pointSize() * 3);
                 next->child(17)->setFont(0, big);
             }},
            {"ticked",
             [](measured_tree&, QTreeWidgetItem* next) { next->child(17)->setCheckState(0, Qt::Checked); }},
            {"icon taken off",
             [&none](measured_tree&, QTreeWidgetItem* next) { next->child(17)->setIcon(0, none); }},
            {"hidden", [](measured_tree&, QTreeWidgetItem* next) { next->child(17)->setHidden(true); }},
            {"hidden row shown",
             [](measured_tree&, QTreeWidgetItem* next) {
                 // The last child is the hidden row of 300 letters, so showing it must widen the
                 // column.
                 next->child(next->childCount() - 1)->setHidden(false);
             }},
            {"removed", [](measured_tree&, QTreeWidgetItem* next) { delete next->takeChild(17); }},
            {"moved deeper",
             [](measured_tree& tree, QTreeWidgetItem* next) {
                 // takeChild() hands the row over without deleting it, and addChild() gives it
                 // back to the tree. The row goes from level 1 to level 2, so its text starts one
                 // indentation further right. Its new parent must be expanded or the row would not
                 // count.
                 QTreeWidgetItem* row = next->takeChild(17);
                 next->child(0)->addChild(row);
                 next->child(0)->setExpanded(true);
                 // The indentation keeps its value here; the width has to be right after this call
                 // as well.
                 tree.setIndentation(tree.indentation());
             }},
            {"collapsed", [](measured_tree&, QTreeWidgetItem* next) { next->setExpanded(false); }},
            {"tree's font",
             [](measured_tree& tree, QTreeWidgetItem*) {
                 QFont big = tree.font();
                 big.setPointSize(big.pointSize() * 2);
                 tree.setFont(big);
             }},
            {"indentation",
             [](measured_tree& tree, QTreeWidgetItem*) { tree.setIndentation(tree.indentation() * 4); }},
            {"icon size", [](measured_tree& tree, QTreeWidgetItem*) { tree.setIconSize(QSize(64, 64)); }},
            {"tinted",
             [](measured_tree&, QTreeWidgetItem* next) { next->child(17)->setBackground(0, Qt::yellow); }},
        };
    for (const auto& change : changes) {
        // A new editor and tree for each change, because a change is not undone and would affect
        // the ones after it.
        fake_editor editor;
        auto* layout = new QVBoxLayout(&editor);
        auto* tree = new measured_tree(&editor);
        layout->addWidget(tree);
        tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        tree->setIconSize(QSize(20, 20));
        QTreeWidgetItem* next = fill(*tree, widest);
        editor.resize(300, 400);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Asking once before the change gives the tree the chance to remember a width. If it kept
        // that width afterwards, the comparison below would show it.
        const int before = tree->sizeHintForColumn(0);
        change.second(*tree, next);
        // Asked at once, as the header may ask: the width of the rows as they now stand.
        const int width = tree->sizeHintForColumn(0);
        // Asked only after the tree has answered. The base view carries out pending layout before
        // it measures, so the other order would no longer test the tree in the state right after
        // the change.
        const int measured = tree->base_width();
        QVERIFY2(width >= measured && width <= measured + 4,
                 qPrintable(QString("%1: %2 against %3 (before: %4)")
                                .arg(change.first)
                                .arg(width)
                                .arg(measured)
                                .arg(before)));
    }
}

void test_screen_tree::rows_share_a_height_only_while_it_fits_every_row()
{
    fake_editor editor;
    auto* layout = new QVBoxLayout(&editor);
    auto* tree = new zv_screen_tree(&editor);
    layout->addWidget(tree);
    tree->setIconSize(QSize(20, 20));
    zv_tree_item* next = fill(*tree, "Introduction");
    editor.resize(300, 2400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // itemBelow() steps through the rows on show, so the hidden row and the child of the collapsed
    // version are left out: 1 version, 41 screens and 3 published versions make 45 heights.
    const auto heights = [tree] {
        QVector<int> all;
        for (QTreeWidgetItem* item = tree->topLevelItem(0); item; item = tree->itemBelow(item))
            all << tree->visualItemRect(item).height();
        return all;
    };

    // One height, the one each row has on its own.
    QVERIFY(tree->uniformRowHeights());
    const QVector<int> shared = heights();
    // With sharing switched off and the layout done again at once, each row is measured for
    // itself. Equal lists mean that the shared height cut no row and padded none.
    tree->setUniformRowHeights(false);
    tree->doItemsLayout();
    QCOMPARE(heights(), shared);

    // A text in another script (here renamed) gives each row its own height until the tree is emptied.
    tree->clear();
    // The test itself switched sharing off above, so this shows that emptying the tree switches it
    // on again. The rows are deleted by then, which is why `next` is assigned anew below.
    QVERIFY(tree->uniformRowHeights());
    next = fill(*tree, "Introduction");
    QVERIFY(tree->uniformRowHeights());
    // One renamed row is enough, and the flag is read directly afterwards, without any event being
    // processed in between.
    next->child(3)->setText(0, QString::fromUtf8("试题第一屏"));
    QVERIFY(!tree->uniformRowHeights());
    tree->clear();
    QVERIFY(tree->uniformRowHeights());
    // Here the other script is already in the text when the row is added, so the check covers
    // adding as well as renaming.
    fill(*tree, QString::fromUtf8("مرحبا"));
    QVERIFY(!tree->uniformRowHeights());
}

void test_screen_tree::rows_paint_as_the_base_delegate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("level"); // of the row under test, below a version row (and a screen row)
    QTest::addColumn<int>("tick");  // its check state, or -1 for none
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QString>("state"); // selected, current, focus, hover, disabled, coloured, ... as words
    QTest::addColumn<int>("handed");    // rows painted by the base delegate, of the three
    // Sixty letters in a window 260 pixels wide would leave little more than 4 pixels for each, so
    // the text has to be elided.
    const QString long_name = QString(60, QLatin1Char('W'));
    QTest::newRow("plain") << "Screen 1" << 1 << -1 << true << "" << 0;
    QTest::newRow("top level, no icon") << "Version 2" << 0 << -1 << false << "" << 0;
    QTest::newRow("nested") << "Deep screen" << 2 << -1 << true << "" << 0;
    QTest::newRow("selected") << "Screen 1" << 1 << -1 << true << "selected" << 0;
    QTest::newRow("current with focus") << "Screen 1" << 1 << -1 << true << "current focus" << 0;
    QTest::newRow("selected, current, focus")
        << "Screen 1" << 1 << -1 << true << "selected current focus" << 0;
    QTest::newRow("selected without focus") << "Screen 1" << 1 << -1 << true << "selected current" << 0;
    QTest::newRow("disabled tree") << "Screen 1" << 1 << 2 << true << "selected disabled" << 0;
    QTest::newRow("hover") << "Screen 1" << 1 << -1 << true << "hover" << 0;
    QTest::newRow("unchecked") << "Version 1" << 0 << 0 << true << "" << 0;
    QTest::newRow("partly checked") << "Version 1" << 0 << 1 << true << "" << 0;
    QTest::newRow("checked, selected") << "Version 1" << 0 << 2 << true << "selected current focus" << 0;
    QTest::newRow("checked, no icon") << "Version 1" << 0 << 2 << false << "" << 0;
    QTest::newRow("accented") << QString::fromUtf8("Écran über ÆØÅ") << 1 << -1 << true << "" << 0;
    QTest::newRow("kerning, trailing space") << "AVAVA To Ty " << 1 << -1 << true << "" << 0;
    // An empty name is handed to the base delegate, and only that row is: the other two still have
    // plain names.
    QTest::newRow("empty name") << "" << 1 << -1 << true << "selected current focus" << 1;
    // Own colours and a bold font are no reason to hand the row over, so the count stays at 0.
    QTest::newRow("coloured, bold, shaded") << "Screen 1" << 1 << -1 << true << "coloured" << 0;
    QTest::newRow("elided") << long_name << 1 << -1 << true << "" << 1;
    QTest::newRow("another script") << QString::fromUtf8("مرحبا بكم") << 1 << -1 << true << "" << 1;
    QTest::newRow("ideographs") << QString::fromUtf8("试题第一屏") << 1 << 2 << true << "selected" << 1;
    QTest::newRow("combining marks") << QString::fromUtf8("e\u0301te\u0301") << 1 << -1 << true << "" << 1;
    // Direction, style sheet and style apply to the whole tree and not to one row, so in these
    // last cases all three rows go to the base delegate.
    QTest::newRow("right to left") << "Screen 1" << 1 << -1 << true << "rtl" << 3;
    QTest::newRow("style sheet") << "Screen 1" << 1 << -1 << true << "sheet" << 3;
    QTest::newRow("proxy style") << "Screen 1" << 1 << -1 << true << "proxy" << 3;
}

void test_screen_tree::rows_paint_as_the_base_delegate()
{
    QFETCH(QString, name);
    QFETCH(int, level);
    QFETCH(int, tick);
    QFETCH(bool, icon);
    QFETCH(QString, state);
    QFETCH(int, handed);
    // Skipping empty parts turns an empty state into an empty list. Later checks compare whole
    // words, so "selected current" does not count as "focus".
    const QStringList states = state.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QProxyStyle proxy(QStringLiteral("Fusion")); // outlives the tree that uses it
    fake_editor editor;
    auto* layout = new QVBoxLayout(&editor);
    // Takes the focus in the cases without it, so the tree can be unfocused while its window stays
    // active.
    auto* elsewhere = new QLineEdit(&editor);
    layout->addWidget(elsewhere);
    auto* tree = new zv_screen_tree(&editor);
    layout->addWidget(tree);
    tree->setIconSize(QSize(20, 20));
    // The row counters belong to this class, so the test cannot go on if the tree uses another
    // delegate.
    auto* delegate = dynamic_cast<zv_screen_tree_delegate*>(tree->itemDelegate());
    QVERIFY(delegate);

    const QIcon file(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
    auto* version = new zv_tree_item(file, "Next version", QString(), "c-1", -1, tree_next_version);
    tree->addTopLevelItem(version);
    auto* screen = new zv_tree_item(file, "Screen 0", QString(), "s-0", -1, tree_next_version_screen);
    version->addChild(screen);
    auto* row =
        new zv_tree_item(icon ? file : QIcon(), QString(), QString(), "s-1", -1, tree_next_version_screen);
    // Level 1 puts the row beside "Screen 0" and level 2 puts it beneath. Whatever the level, the
    // tree holds exactly three rows, which the final counts rely on.
    if (level == 0)
        tree->addTopLevelItem(row);
    else if (level == 1)
        version->addChild(row);
    else
        screen->addChild(row);
    row->setText(0, name); // as given, not simplified
    // 0, 1 and 2 stand for unchecked, partially checked and checked. With -1 no state is set at
    // all, so the row has no check box; setting unchecked would draw an empty one.
    if (tick >= 0)
        row->setCheckState(0, Qt::CheckState(tick));
    if (states.contains("coloured")) {
        row->setForeground(0, QColor(200, 30, 30));
        row->setBackground(0, QColor(220, 220, 255));
        QFont bold = tree->font();
        bold.setBold(true);
        row->setFont(0, bold);
    }
    // Done once the rows are in place, since a row under a collapsed parent would not be painted
    // or counted.
    tree->expandAll();
    if (states.contains("rtl"))
        tree->setLayoutDirection(Qt::RightToLeft);
    if (states.contains("sheet"))
        tree->setStyleSheet("QTreeView { color: #204080; }");
    if (states.contains("proxy"))
        tree->setStyle(&proxy);
    editor.resize(260, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // A widget holds the keyboard focus only in the active window, and styles may draw a selection
    // differently in an inactive one, so both grabs need the window active.
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    // NoUpdate moves the current row without selecting it, which keeps "current" and "selected"
    // independent. In the other cases "Screen 0" becomes current, so the view has no need to pick
    // a current row itself when it gets the focus.
    if (states.contains("current"))
        tree->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    else
        tree->setCurrentItem(screen, 0, QItemSelectionModel::NoUpdate);
    row->setSelected(states.contains("selected"));
    QWidget* focused = states.contains("focus") ? static_cast<QWidget*>(tree) : elsewhere;
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());
    if (states.contains("hover")) {
        const QPoint on_row = tree->visualItemRect(row).center();
        // Sent by hand so that the result does not depend on where the real pointer is. The view
        // takes the hovered row from the position in these events.
        QHoverEvent enter(QEvent::HoverEnter, on_row, QPoint(-1, -1));
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QHoverEvent move(QEvent::HoverMove, on_row, on_row);
        QCoreApplication::sendEvent(tree->viewport(), &move);
    }
    if (states.contains("disabled"))
        tree->setEnabled(false);
    zv_test_lay_out();

    // The same tree, painted by each delegate in turn.
    QStyledItemDelegate base;
    const auto grab = [tree] { return tree->viewport()->grab().toImage(); };
    // Showing the window has already painted rows and raised the counters, so they start again
    // from zero just before the grab that is counted.
    delegate->m_own_rows = delegate->m_base_rows = 0;
    const QImage painted = grab();
    // Copied before the second grab, so the figures belong to the first one alone.
    const qint64 own_rows = delegate->m_own_rows;
    const qint64 base_rows = delegate->m_base_rows;
    tree->setItemDelegate(&base);
    const QImage expected = grab();
    // The view does not own its delegates, so the first one survived the exchange. It is put back
    // before any check can leave the function, because `base` is destroyed at its end.
    tree->setItemDelegate(delegate);
    // Two blank images would also be equal, so the expected one must show something before the
    // comparison means anything.
    QVERIFY(zv_test_shows_something(expected));
    // Compares every pixel, so a text shifted by one pixel is enough to fail.
    if (painted != expected) {
        const QString folder =
            zv_test_grab_folder(QCoreApplication::applicationDirPath() + "/../..", "screen_tree");
        painted.save(folder + "/" + QTest::currentDataTag() + " painted.png");
        expected.save(folder + "/" + QTest::currentDataTag() + " expected.png");
        QFAIL("the rows differ from the base delegate's; both grabs are saved");
    }

    // The other rows are plain: the base paints only the row under test when it is not, or every row
    // in a style not replicated.
    QCOMPARE(own_rows + base_rows, qint64(3));
    QCOMPARE(base_rows, qint64(handed));
}

// Creates the application before the test object. The include after it is needed because the
// Q_OBJECT classes are defined in a .cpp file and not in a header.
QTEST_MAIN(test_screen_tree)
#include "test_screen_tree.moc"
