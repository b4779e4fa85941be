#include "zv_screen_tree.h"

#include <QDragEnterEvent>
#include <QDropEvent>

#include "zv_tree_item.h"

zv_screen_tree::zv_screen_tree(QWidget* parent) : QTreeWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setColumnCount(1);
    setAcceptDrops(true);
    setDragEnabled(true);
    setMinimumHeight(150);
    setMinimumWidth(120);
    setContextMenuPolicy(Qt::CustomContextMenu);
    if (!parent)
        return;
    connect(this, SIGNAL(currentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)), parent,
            SLOT(tree_item_activated(QTreeWidgetItem*, QTreeWidgetItem*)));
    connect(this, SIGNAL(itemClicked(QTreeWidgetItem*, int)), parent,
            SLOT(tree_item_clicked(QTreeWidgetItem*, int)));
    connect(this, SIGNAL(itemChanged(QTreeWidgetItem*, int)), parent,
            SLOT(tree_item_changed(QTreeWidgetItem*, int)));
    connect(this, SIGNAL(itemSelectionChanged()), parent, SLOT(tree_selection_changed()));
    connect(this, SIGNAL(customContextMenuRequested(const QPoint&)), parent,
            SLOT(tree_content_menu(const QPoint&)));
    connect(this, SIGNAL(drop_signal(zv_tree_item*)), parent, SLOT(drop_slot(zv_tree_item*)));
}

void zv_screen_tree::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setState(DraggingState); // lets the base drag-move handling draw the drop indicator
}

void zv_screen_tree::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* row = itemAt(event->posF().toPoint());
    if (auto* target = dynamic_cast<zv_tree_item*>(row))
        emit drop_signal(target);
    // The editor moves the rows in its slot; the tree itself moves, copies and removes nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}
