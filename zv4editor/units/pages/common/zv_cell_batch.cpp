/*
 * Silences a table's model while a run of rows is written, then reports the cells in view, plus
 * the current cell. The constructor blocks the signals and the destructor restores them, so the
 * object must live as long as the writing.
 */
#include "zv_cell_batch.h"

#include "zv_page_common.h"

zv_cell_batch::zv_cell_batch(QTableWidget* table, int first, int last)
    : m_table(table), m_first(first), m_last(last)
{
    // If the signals are already blocked, whoever blocked them must also release them, so this
    // batch does nothing.
    if (!table || zv_page_common::sorts_cells(table) || last <= first || table->model()->signalsBlocked())
        return;
    m_blocked = true;
    table->model()->blockSignals(true);
}

zv_cell_batch::~zv_cell_batch()
{
    if (!m_blocked || !m_table)
        return;
    QAbstractItemModel* model = m_table->model();
    // Must come before the dataChanged calls below, which would otherwise be swallowed.
    model->blockSignals(false);
    const int rows = m_table->rowCount();
    // m_last is exclusive and rows may have gone: with m_last 10 and 8 rows left, the last row is
    // 7.
    const int last = qMin(m_last, rows) - 1;
    const int columns = m_table->columnCount();
    if (last < m_first || columns == 0)
        return;
    const auto tell = [model](int row, int column) {
        const QModelIndex cell = model->index(row, column);
        emit model->dataChanged(cell, cell);
    };
    const int top = qMax(0, m_table->rowAt(0));
    const int bottom = m_table->rowAt(m_table->viewport()->height() - 1);
    // rowAt gives -1 when the rows end above the viewport's bottom; the table's last row then
    // counts.
    const int shown_last = qMin(last, bottom < 0 ? rows - 1 : bottom);
    for (int row = qMax(m_first, top); row <= shown_last; ++row) {
        for (int column = 0; column < columns; ++column)
            tell(row, column);
    }
    // An editor open on a cell out of view still follows its cell.
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid() && current.row() >= m_first && current.row() <= last &&
        (current.row() < top || current.row() > shown_last))
        tell(current.row(), current.column());
}
