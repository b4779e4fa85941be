// A cell delegate that reports the text of its open line editor as it is typed, and a cell editor closed
// without its text, so that an owner can journal a draft before the commit. Owned by its view.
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
    // Escape: the cell keeps the text it had.
    void draft_dropped_signal(const QModelIndex& index);
};
