// Many cells of a table set in one go: while a batch lives, the table's model tells nobody of each
// cell; when it ends, the table hears of the cells in view and of its current cell, which is all that
// it shows or edits. Qt repaints a whole view for a change of more than one cell, so each is told
// alone. Made on the stack around a slice of a run or an import's fill, for a table whose cells
// nobody else watches (no cellChanged or itemChanged connected).
#pragma once

#include <QPointer>
#include <QTableWidget>

class zv_cell_batch
{
public:
    // The rows first to last - 1 are the ones whose cells may change; none may be added or removed
    // meanwhile. A table sorted by one of its columns is left as it is (a cell set there may move rows, which
    // views must hear).
    zv_cell_batch(QTableWidget* table, int first, int last);
    ~zv_cell_batch();
    zv_cell_batch(const zv_cell_batch&) = delete;
    zv_cell_batch& operator=(const zv_cell_batch&) = delete;

private:
    QPointer<QTableWidget> m_table;
    int m_first = 0;
    int m_last = 0;
    bool m_blocked = false;
};
