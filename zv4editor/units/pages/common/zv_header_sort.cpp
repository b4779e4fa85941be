#include "zv_header_sort.h"
#include "zv_found_text_item.h"
#include "zv_page_common.h"

#include <QHeaderView>
#include <QSignalBlocker>

#include <algorithm>
#include <typeinfo>
#include <utility>

// A long sort goes in steps, one row each: the column's cells gathered, each plain cell's text read
// once; passes of a stable merge sort of the rows by the items' own comparison, which is the
// comparison and the order the table's own sort gives (a first pass ordering runs of a slice's rows
// at once, then merges of the runs); each cell of the column swapped for a stand-in that shows it and
// compares by its row's place; the table's own sort by the stand-ins, a cheap comparison that moves
// the rows with their cell widgets, selection and current cell as any sort of the table does; each
// cell put back in its row.

namespace {

// A cell of the sorted column for the while of the table's own sort: it shows its cell, compares by
// the place of its row in the order, and deletes the cell with it unless the cell is put back first.
class rank_item : public QTableWidgetItem
{
public:
    static constexpr int kind = QTableWidgetItem::UserType + 0x50;

    rank_item(int rank, QTableWidgetItem* original)
        : QTableWidgetItem(kind), m_rank(rank), m_original(original)
    {
        setFlags(original ? original->flags() : Qt::NoItemFlags);
    }
    ~rank_item() override { delete m_original; }
    rank_item(const rank_item&) = delete;
    rank_item& operator=(const rank_item&) = delete;

    QVariant data(int role) const override { return m_original ? m_original->data(role) : QVariant(); }
    // A change meanwhile is the cell's (and tells the table, which has the sort go again).
    void setData(int role, const QVariant& value) override
    {
        if (m_original)
            m_original->setData(role, value);
        QTableWidgetItem::setData(role, value);
    }
    bool operator<(const QTableWidgetItem& other) const override
    {
        return other.type() == kind ? m_rank < static_cast<const rank_item&>(other).m_rank
                                    : QTableWidgetItem::operator<(other);
    }
    QTableWidgetItem* release() { return std::exchange(m_original, nullptr); }

private:
    int m_rank;
    QTableWidgetItem* m_original;
};

// The text by which a plain item compares, as its own comparison reads it: a cell of another kind, or
// one that shows no text, compares by itself (null here). A found text item compares as a plain one.
QString plain_text(const QTableWidgetItem* cell)
{
    if (typeid(*cell) != typeid(QTableWidgetItem) && typeid(*cell) != typeid(zv_found_text_item))
        return QString();
    const QVariant shown = cell->data(Qt::DisplayRole);
    if (shown.userType() != QMetaType::QString)
        return QString();
    const QString text = shown.toString();
    // An empty text still compares as text.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// The passes over rows: one ordering runs of run_rows, then one merge for each width from run_rows
// up that is less than the rows.
int sort_passes(int rows, int run_rows)
{
    int passes = 1;
    for (long long width = run_rows; width < rows; width *= 2)
        ++passes;
    return passes;
}

// The longest common prefix taken out of the comparison, at most this many units: each text is read
// that far once more.
constexpr int k_common_limit = 64;

} // namespace

zv_header_sort::zv_header_sort(QTableWidget* table) : QObject(table), m_table(table)
{
    m_run = new zv_row_run(this);
    QHeaderView* header = table->horizontalHeader();
    QObject::disconnect(header, SIGNAL(sortIndicatorChanged(int, Qt::SortOrder)), table, nullptr);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &zv_header_sort::indicator_changed);
    // A change of the rows that is not the sort's own makes its order stale: it sorts again at its end.
    QAbstractItemModel* model = table->model();
    const auto changed = [this]() {
        if (m_run->running() && !m_applying)
            m_sorting = false;
    };
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, changed);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, changed);
}

void zv_header_sort::indicator_changed(int column, Qt::SortOrder order)
{
    if (!m_table)
        return;
    // The table's own handler, connected again whenever its sorting is switched on, would sort every row
    // in one go: it is left out of this emission (it comes later) and of the next ones.
    QObject::disconnect(m_table->horizontalHeader(), SIGNAL(sortIndicatorChanged(int, Qt::SortOrder)),
                        m_table, nullptr);
    if (m_table->isSortingEnabled())
        sort(column, order);
}

void zv_header_sort::quiet_indicator(int column, Qt::SortOrder order)
{
    QHeaderView* header = m_table->horizontalHeader();
    const QSignalBlocker quiet(header);
    header->setSortIndicator(column, order);
}

void zv_header_sort::sort(int column, Qt::SortOrder order)
{
    stop();
    if (!m_table)
        return;
    quiet_indicator(column, order);
    const int rows = m_table->rowCount();
    if (m_run->m_slice_rows <= 0 || rows <= m_run->m_slice_rows || column < 0 ||
        column >= m_table->columnCount()) {
        m_table->model()->sort(column, order);
        return;
    }
    m_column = column;
    m_order = order;
    m_rows = rows;
    m_run_rows = m_run->m_slice_rows;
    m_passes = sort_passes(rows, m_run_rows);
    m_from.clear();
    m_to.clear();
    m_places.clear();
    m_cells = QVector<QTableWidgetItem*>(rows);
    m_texts = QVector<QString>(rows);
    m_common = 0;
    m_sortable = 0;
    m_width = m_run_rows;
    m_placed = false;
    m_sorting = true;
    const int steps = rows * (m_passes + 3) + 1;
    bool started = false;
    m_run->start([steps]() { return steps; }, {m_table}, [this](int unit) { step(unit); },
                 [this, started](int done, int total) mutable {
                     if (!std::exchange(started, true) && m_started)
                         m_started(total);
                     if (m_progress)
                         m_progress(done, total);
                 },
                 [this]() { finish(); });
}

void zv_header_sort::step(int unit)
{
    // Rows changed meanwhile: the rest of this sort does nothing, its stand-ins are put back at its end.
    if (!m_sorting || !m_table || m_table->rowCount() != m_rows) {
        m_sorting = false;
        return;
    }
    const int rows = m_rows;
    if (unit < rows) {
        gather(unit);
        if (unit == rows - 1)
            make_entries();
        return;
    }
    unit -= rows;
    if (unit < rows) {
        if (unit % m_run_rows == 0 && unit < m_sortable)
            sort_run(unit);
        return;
    }
    unit -= rows;
    if (unit < (m_passes - 1) * rows) {
        const int position = unit % rows;
        if (position < m_sortable)
            merge_step(position);
        else
            m_to[position] = m_from.at(position);
        if (position == rows - 1) {
            std::swap(m_from, m_to);
            m_width *= 2;
        }
        return;
    }
    unit -= (m_passes - 1) * rows;
    if (unit < rows) {
        if (unit == 0) {
            m_places = QVector<int>(rows);
            for (int place = 0; place < rows; ++place)
                m_places[m_from.at(place).row] = place;
            m_placed = true;
            quiet_indicator(m_table->columnCount(), m_order);
        }
        place_rank(unit);
        return;
    }
    unit -= rows;
    if (unit == 0) {
        m_applying = true;
        m_table->model()->sort(m_column, Qt::AscendingOrder);
        m_applying = false;
        return;
    }
    restore_cell(unit - 1);
}

void zv_header_sort::gather(int row)
{
    QTableWidgetItem* cell = m_table->item(row, m_column);
    m_cells[row] = cell;
    if (cell)
        m_texts[row] = plain_text(cell);
}

void zv_header_sort::make_entries()
{
    const int rows = m_rows;
    // The units every plain text begins with.
    m_common = zv_page_common::common_text_prefix(m_texts, rows, k_common_limit);
    m_from.clear();
    m_from.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        if (!m_cells.at(row))
            continue;
        s_entry entry;
        entry.row = row;
        const QString& text = m_texts.at(row);
        entry.plain = !text.isNull();
        if (entry.plain)
            entry.key = zv_page_common::text_order_key(QStringView(text).mid(m_common));
        m_from << entry;
    }
    m_sortable = m_from.size();
    // Rows without a cell in the column go last, in their order, whichever the direction.
    for (int row = 0; row < rows; ++row) {
        if (!m_cells.at(row)) {
            s_entry entry;
            entry.row = row;
            m_from << entry;
        }
    }
    m_to = QVector<s_entry>(rows);
}

void zv_header_sort::sort_run(int position)
{
    const auto begin = m_from.begin();
    std::stable_sort(begin + position, begin + qMin(position + m_run_rows, m_sortable),
                     [this](const s_entry& entry, const s_entry& other) { return first(entry, other); });
}

void zv_header_sort::merge_step(int position)
{
    const int width = m_width;
    const int low = position / (2 * width) * (2 * width);
    const int middle = qMin(low + width, m_sortable);
    const int high = qMin(low + 2 * width, m_sortable);
    if (position == low) {
        m_left = low;
        m_right = middle;
    }
    bool right_first = false;
    if (m_left >= middle)
        right_first = true;
    else if (m_right < high)
        right_first = first(m_from.at(m_right), m_from.at(m_left));
    m_to[position] = right_first ? m_from.at(m_right++) : m_from.at(m_left++);
}

bool zv_header_sort::less(const s_entry& entry, const s_entry& other) const
{
    if (entry.plain && other.plain) {
        if (entry.key != other.key)
            return entry.key < other.key;
        return QStringView(m_texts.at(entry.row))
                   .mid(m_common)
                   .compare(QStringView(m_texts.at(other.row)).mid(m_common), Qt::CaseSensitive) < 0;
    }
    return *m_cells.at(entry.row) < *m_cells.at(other.row);
}

void zv_header_sort::place_rank(int row)
{
    // The table's own signals stay quiet: the cells stay what they were, no edit of the owner's. The
    // model's too: a stand-in shows its cell, so the view has nothing to redraw (told once at the end).
    const QSignalBlocker quiet(m_table);
    const QSignalBlocker quiet_model(m_table->model());
    m_applying = true;
    QTableWidgetItem* original = m_table->takeItem(row, m_column);
    m_table->setItem(row, m_column, new rank_item(m_places.at(row), original));
    m_applying = false;
}

void zv_header_sort::restore_cell(int row)
{
    QTableWidgetItem* cell = m_table->item(row, m_column);
    if (!cell || cell->type() != rank_item::kind)
        return;
    const QSignalBlocker quiet(m_table);
    const QSignalBlocker quiet_model(m_table->model());
    m_applying = true;
    auto* rank = static_cast<rank_item*>(m_table->takeItem(row, m_column));
    QTableWidgetItem* original = rank->release();
    if (original)
        original->setFlags(rank->flags());
    delete rank;
    if (original)
        m_table->setItem(row, m_column, original);
    m_applying = false;
}

void zv_header_sort::finish()
{
    const bool stale = !m_sorting;
    put_back();
    // Rows that changed meanwhile are sorted again as they now stand.
    if (stale && m_table) {
        sort(m_column, m_order);
        if (running())
            return;
    }
    if (m_finished)
        m_finished();
}

void zv_header_sort::stop()
{
    if (!m_run->running())
        return;
    m_run->stop();
    put_back();
}

void zv_header_sort::put_back()
{
    if (m_table && m_placed) {
        // Stand-ins not yet put back (a sort stopped, or a table that lost rows meanwhile).
        for (int row = 0; row < m_table->rowCount(); ++row)
            restore_cell(row);
        // The cells swapped quietly, told as one change of the column while the indicator is still
        // past the last one (a change in the sorted column has the table check its order).
        QAbstractItemModel* model = m_table->model();
        if (m_table->rowCount() > 0 && m_column < m_table->columnCount())
            emit model->dataChanged(model->index(0, m_column),
                                    model->index(m_table->rowCount() - 1, m_column));
        quiet_indicator(m_column, m_order);
    }
    m_placed = false;
    m_sorting = false;
    m_from.clear();
    m_to.clear();
    m_places.clear();
    m_cells.clear();
    m_texts.clear();
}
