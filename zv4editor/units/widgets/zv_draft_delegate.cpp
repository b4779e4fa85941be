/*
 * Builds on the stock editor: when it is a line edit, two connections turn its typing and closing
 * into the draft signals; other editors pass through unchanged.
 */
#include "zv_draft_delegate.h"

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>

QWidget* zv_draft_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return editor;
    // Rows may move while the editor is open.
    const QPersistentModelIndex cell(index);
    auto* self = const_cast<zv_draft_delegate*>(this);
    connect(line, &QLineEdit::textEdited, self, [self, cell](const QString& text) {
        if (cell.isValid())
            emit self->draft_typed_signal(cell, text);
    });
    const QPointer<QLineEdit> watched(line);
    // The delegate emits closeEditor for each of its editors, hence the comparison; with the line
    // edit as context the connection ends when that editor is destroyed.
    connect(self, &QAbstractItemDelegate::closeEditor, line,
            [self, cell, watched](QWidget* closed, QAbstractItemDelegate::EndEditHint) {
                if (closed == watched && cell.isValid())
                    emit self->draft_closed_signal(cell);
            });
    return editor;
}
