// The screen tree under a real window system (Xvfb): drags from elsewhere are refused, a drop only
// names the row it landed on.
#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "../common/zv_test_home.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

// Stands in for the content editor: the tree wires itself to these slots.
class fake_editor : public QWidget
{
    Q_OBJECT

public:
    QList<zv_tree_item*> m_dropped;
    int m_menu_requests = 0;

public slots:
    void tree_item_activated(QTreeWidgetItem*, QTreeWidgetItem*) {}
    void tree_item_clicked(QTreeWidgetItem*, int) {}
    void tree_item_changed(QTreeWidgetItem*, int) {}
    void tree_selection_changed() {}
    void tree_content_menu(const QPoint&) { ++m_menu_requests; }
    void drop_slot(zv_tree_item* item) { m_dropped.append(item); }
};

class test_screen_tree : public QObject
{
    Q_OBJECT

private slots:
    void screen_tree_refuses_outside_drags();
    void screen_tree_drop_names_row_and_moves_nothing();

private:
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
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    QVERIFY(!enter.isAccepted());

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
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    auto* target = static_cast<zv_tree_item*>(version->child(2));
    const QPoint on_target = tree->visualItemRect(target).center();
    const QPoint below_rows(10, tree->viewport()->height() - 5);

    // Drive the drop events from inside a real drag of the tree, as the window system would.
    bool entered = false;
    auto drop_at = [&](const QPoint& point) {
        QMimeData* payload = new QMimeData;
        payload->setData("application/x-qabstractitemmodeldatalist", QByteArray());
        auto* drag = new QDrag(tree);
        drag->setMimeData(payload);
        QTimer::singleShot(0, [&, point]() {
            QDragEnterEvent enter(point, Qt::MoveAction, payload, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tree->viewport(), &enter);
            entered = enter.isAccepted();
            QDropEvent drop(QPointF(point) + QPointF(0.4, 0.4), Qt::MoveAction, payload, Qt::LeftButton,
                            Qt::NoModifier);
            QCoreApplication::sendEvent(tree->viewport(), &drop);
            QVERIFY(!drop.isAccepted());
            QTest::keyClick(tree, Qt::Key_Escape); // ends the drag
        });
        drag->exec(Qt::MoveAction);
    };

    drop_at(on_target);
    QVERIFY(entered);
    QCOMPARE(editor.m_dropped.size(), 1);
    QCOMPARE(editor.m_dropped.at(0), target);
    QCOMPARE(version->childCount(), 3);
    QCOMPARE(version->child(0)->text(0), QString("Screen 0"));

    drop_at(below_rows);
    QCOMPARE(editor.m_dropped.size(), 1);
    QCOMPARE(version->childCount(), 3);
}

QTEST_MAIN(test_screen_tree)
#include "test_screen_tree.moc"
