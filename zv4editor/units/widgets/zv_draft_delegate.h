// A cell delegate that reports the text of its open line editor as it is typed, and the editor's close
// (after its commit, or after Escape), so that an owner can journal a draft before the commit and put
// the cell's text over it when the editor goes. Owned by its view.
#pragma once

#include <QModelIndex>
#include <QStyledItemDelegate>

class zv_draft_delegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

signals:
    void draft_typed_signal(const QModelIndex& index, const QString& text);
    // The cell then holds what was committed, or with Escape the text it had.
    void draft_closed_signal(const QModelIndex& index);
};
