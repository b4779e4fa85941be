// A found table's sort by its header: a click on a header orders the rows exactly as the table's own
// sort does (the items' own comparison, rows of equal cells kept in their order, rows without a cell in
// the column last), the cell widgets, the selection and the current cell going with their rows. A table
// of up to m_run->m_slice_rows rows is sorted at once by the table itself; a longer one in slices from
// the event loop through m_run, the table disabled meanwhile, so that no click freezes the page.
#pragma once

#include "zv_row_run.h"

#include <QObject>
#include <QPointer>
#include <QTableWidget>
#include <QVector>

#include <functional>

class zv_header_sort : public QObject
{
public:
    // Takes the header's sorting over from the table (a child of it); the table's sorting on or off stays
    // the owner's, and with it off a header click sorts nothing, as before.
    explicit zv_header_sort(QTableWidget* table);

    // Its m_slice_rows: rows sorted at once, and the steps of one slice of a longer sort.
    zv_row_run* m_run = nullptr;
    // Called when a sort goes on from the event loop (its first slice left work), with the steps it
    // takes; then progress after each slice (done of steps); then finished after the last, the table
    // enabled again. Not called for a sort done at once, nor after stop().
    std::function<void(int steps)> m_started;
    std::function<void(int done, int steps)> m_progress;
    std::function<void()> m_finished;

    // Orders the rows by the column: at once, or begins the sliced sort. The header then shows the column
    // and order; a sort still going is stopped first.
    void sort(int column, Qt::SortOrder order);
    // Ends a sort still going, without m_finished: every cell back in its row (the rows in their order
    // before the sort, or in the new one once they have moved), the header showing the column and
    // order asked for; the owner refills or empties the table next.
    void stop();
    bool running() const { return m_run->running(); }

private:
    // A row to order. A plain one (its cell compared by text) has as key the first four units of its
    // text after the texts' common prefix, packed high to low (0 past the end): unequal keys order
    // two plain rows without reading their texts.
    struct s_entry
    {
        quint64 key = 0;
        int row = 0;
        bool plain = false;
    };

    void indicator_changed(int column, Qt::SortOrder order);
    void step(int unit);
    void gather(int row);
    // The rows' entries once every cell is gathered: first those with a cell in the column, then those
    // without.
    void make_entries();
    void sort_run(int position);
    void merge_step(int position);
    // Whether the cell of entry goes before the cell of other in ascending order.
    bool less(const s_entry& entry, const s_entry& other) const;
    // Whether entry goes before other in the sort's order.
    bool first(const s_entry& entry, const s_entry& other) const
    {
        return m_order == Qt::AscendingOrder ? less(entry, other) : less(other, entry);
    }
    void place_rank(int row);
    void restore_cell(int row);
    void finish();
    // Every cell back in its row and the header showing the sort's column; the sort's lists let go.
    void put_back();
    // The header's indicator moved without the signal: past the last column while cells move, so that
    // the table's sorted insertion keeps out.
    void quiet_indicator(int column, Qt::SortOrder order);

    QPointer<QTableWidget> m_table;
    int m_column = 0;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    int m_rows = 0;
    // The first pass orders runs of m_run_rows rows each at once (a slice's worth); the others merge.
    int m_run_rows = 1;
    int m_passes = 0;
    // The rows to order, merged back and forth between the two lists in runs of m_width.
    QVector<s_entry> m_from;
    QVector<s_entry> m_to;
    // Each row's place in the order, once it is known.
    QVector<int> m_places;
    QVector<QTableWidgetItem*> m_cells;
    // Each plain cell's text, compared as its item compares it; null for a cell that compares by itself.
    QVector<QString> m_texts;
    // The units every plain text begins with, left out of the keys and of the comparison.
    int m_common = 0;
    int m_sortable = 0;
    int m_width = 1;
    int m_left = 0;
    int m_right = 0;
    bool m_placed = false;
    // False once the rows changed under the sort (or it was stopped).
    bool m_sorting = false;
    // The sort's own changes of the table, which leave its order standing.
    bool m_applying = false;
};
