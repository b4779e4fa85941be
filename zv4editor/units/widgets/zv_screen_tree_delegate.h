// Paints the screen tree's rows as the base delegate does under the Fusion style, with one text
// layout a row; any row, option or style it does not replicate goes to the base; a typed name is reported
// as a draft. Owned by the tree.
#pragma once

#include "zv_draft_delegate.h"

class zv_screen_tree_delegate : public zv_draft_delegate
{
public:
    using zv_draft_delegate::zv_draft_delegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Below this every character is its own glyph in a left-to-right script: no mark joins it, no
    // script shapes it.
    static constexpr ushort simple_text_end = 0x0300;
    static bool simple_text(const QString& text);

    // Rows painted here and rows handed to the base, since the tree was made.
    mutable qint64 m_own_rows = 0;
    mutable qint64 m_base_rows = 0;

private:
    bool paint_row(QPainter* painter, const QStyleOptionViewItem& option) const;
};
