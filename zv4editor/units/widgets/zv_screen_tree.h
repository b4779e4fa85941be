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

    // The widest row's width, as the base view would measure it, without laying out every row's text.
    int sizeHintForColumn(int column) const override;

signals:
    void drop_signal(zv_tree_item* item);

public slots:
    void reset() override;

protected slots:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                     const QVector<int>& roles = QVector<int>()) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Rows keep one height while every text is simple; a text that is not gives each row its own.
    void keep_row_heights(const QString& text);
};
