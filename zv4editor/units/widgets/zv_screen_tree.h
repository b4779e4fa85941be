// The content editor's tree of versions and screens: drags stay inside the tree, and a drop only names
// the row it landed on; the editor (its parent, which must offer the slots it is wired to) reorders.
#pragma once

#include <QTreeWidget>

class zv_tree_item;

class zv_screen_tree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit zv_screen_tree(QWidget* parent);

signals:
    void drop_signal(zv_tree_item* item);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
