// What the settings tab's two tables (categories, results rules) share: their cells' flags, a new
// cell, and a list's entry by a stored index.
#pragma once

#include <QStringList>
#include <QTableWidgetItem>

namespace zv_edit_cells {

inline const Qt::ItemFlags enabled_only = Qt::ItemIsEnabled;
inline const Qt::ItemFlags editable_text = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;

inline QTableWidgetItem* new_cell(Qt::ItemFlags flags, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto* cell = new QTableWidgetItem;
    cell->setFlags(flags);
    cell->setTextAlignment(int(alignment));
    return cell;
}

// The entry at index, or an empty text when the index is out of the list.
inline QString entry(const QStringList& list, long long index)
{
    return index >= 0 && index < list.size() ? list.at(int(index)) : QString();
}

} // namespace zv_edit_cells
