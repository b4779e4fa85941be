/*
 * Presents log entries as a table that can be sorted and filtered. m_entries holds all rows in
 * sorted order and m_shown the indices of those that pass the filter, so a view row is always
 * looked up through m_shown. After a new set, a sort or a new filter, refilter rebuilds these
 * indices before the view is told that the change is complete. Entries not marked as filled stand
 * for blank rows or for a waiting text in the severity column. read_entry turns one raw record
 * into an entry, and large discarded containers go to zv_release_slices.
 */
#include "zv_log_model.h"

#include "zv_release_slices.h"

#include <QBrush>
#include <QCollator>
#include <QColor>
#include <QDateTime>

#include <algorithm>
#include <numeric>

namespace {

const QString k_field_separator = QStringLiteral("zvlogsep");

// A time of at most 24 characters between U+0001 and U+007F as its bytes packed big-endian and
// zero-padded: such keys compare as the texts do (a shorter text that begins another comes first).
struct s_time_key
{
    // The zeros are the padding: "20" becomes 0x3230 followed by zero bytes and so sorts before
    // "20-", whose third byte is 0x2d.
    quint64 part[3] = {0, 0, 0};

    bool operator<(const s_time_key& other) const
    {
        return std::lexicographical_compare(part, part + 3, other.part, other.part + 3);
    }
};

// The rows' time keys; false when a time does not fit one.
bool time_keys(const QVector<s_log_entry>& entries, QVector<s_time_key>& keys)
{
    keys.resize(entries.size());
    for (int row = 0; row < entries.size(); ++row) {
        const QString& time = entries.at(row).time;
        // On false the keys are only partly filled and must not be used; sort then compares the
        // texts themselves.
        if (time.size() > 24)
            return false;
        s_time_key& key = keys[row];
        for (int at = 0; at < time.size(); ++at) {
            const ushort unit = time.at(at).unicode();
            // A zero unit could not be told from the padding.
            if (unit == 0 || unit > 0x7f)
                return false;
            // The first of eight characters goes to the top byte: position 0 is shifted by 56,
            // position 7 by 0, and position 8 starts the next part. The bits are added to what is
            // there, so the keys have to start at zero.
            key.part[at / 8] |= quint64(unit) << (8 * (7 - at % 8));
        }
    }
    return true;
}

// Keeps the stamp up to the minute and inserts the separators from the back, so the earlier
// positions stay right. 20240305143059 is cut to 202403051430, then becomes 2024030514:30,
// 20240305 14:30, 202403-05 14:30 and at last 2024-03-05 14:30. A short stamp is filled with
// spaces, as inserting needs that length.
QString shown_time(const QStringRef& stamp)
{
    QString time = stamp.left(12).toString();
    for (int at : {10, 8, 6, 4}) {
        if (time.size() < at)
            time = time.leftJustified(at, QLatin1Char(' '));
        time.insert(at, at == 10 ? QLatin1Char(':') : at == 8 ? QLatin1Char(' ') : QLatin1Char('-'));
    }
    return time;
}

// The stamp as written, without a time zone: reading the local zone for every entry would cost more than
// the rest of the row.
QDateTime entry_time(const QString& stamp)
{
    if (stamp.size() != 14)
        return QDateTime();
    // toInt would also accept signs and spaces, so each character is checked first.
    for (QChar digit : stamp) {
        if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
            return QDateTime();
    }
    auto number = [&stamp](int from, int length) { return stamp.midRef(from, length).toInt(); };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(8, 2), number(10, 2), number(12, 2));
    // UTC serves just as a carrier: the tooltip formats the same fields without conversion. An
    // impossible date such as month 13 gives an invalid time.
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

} // namespace

zv_log_model::zv_log_model(QObject* parent, QStringList labels)
    : QAbstractTableModel(parent), m_labels(std::move(labels))
{}

int zv_log_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown.size();
}

int zv_log_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(log_columns);
}

QString zv_log_model::cell_text(const s_log_entry& entry, int column) const
{
    switch (column) {
    case log_time:
        return entry.time;
    case log_server:
        return entry.server;
    case log_severity:
        return entry.severity_text;
    case log_details:
        return entry.details;
    default:
        return QString();
    }
}

QVariant zv_log_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return QVariant();
    const s_log_entry& entry = m_entries.at(m_shown.at(index.row()));
    const int column = index.column();
    // A row that is not filled has at most one cell, the waiting text, and no colours, alignment
    // or tooltip.
    if (!entry.filled) {
        if (column == log_severity && !entry.severity_text.isEmpty() &&
            (role == Qt::DisplayRole || role == Qt::EditRole))
            return entry.severity_text;
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column >= log_time)
            return cell_text(entry, column);
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column == log_time || column == log_severity)
            return int(Qt::AlignTop | Qt::AlignHCenter);
        if (column == log_server || column == log_details)
            return int(Qt::AlignTop | Qt::AlignLeft);
        return QVariant();
    case Qt::ToolTipRole: {
        // Made when asked for: most rows are never pointed at.
        if (column != log_time)
            return QVariant();
        // Needs the raw stamp, because the shown time has lost its seconds and contains
        // separators.
        const QDateTime time = entry_time(entry.stamp);
        if (!time.isValid())
            return QVariant();
        return time.toString(QStringLiteral("hh:mm ap, dddd, d MMMM, yyyy"));
    }
    case Qt::BackgroundRole:
        if (column != log_severity)
            return QVariant();
        if (entry.severity == 1)
            return QBrush(Qt::yellow, Qt::SolidPattern);
        if (entry.severity == 2)
            return QBrush(QColor(QStringLiteral("#ff9600")), Qt::SolidPattern);
        if (entry.severity == 3)
            return QBrush(QColor(QStringLiteral("#ff8888")), Qt::SolidPattern);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant zv_log_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_labels.size())
        return m_labels.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Sorts m_entries itself rather than the shown rows, so the order also holds when the filter
// changes later. Works on row numbers first and moves the entries once at the end.
void zv_log_model::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= log_columns || m_entries.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows without a cell in the column go last either way, as a table of items puts them.
    QVector<int> rows(m_entries.size());
    std::iota(rows.begin(), rows.end(), 0);
    auto has_cell = [this, column](int row) {
        const s_log_entry& entry = m_entries.at(row);
        return entry.filled ? column >= log_time : column == log_severity && !entry.severity_text.isEmpty();
    };
    // Marks the end of the rows that have a cell. The sorts below stop there, so the rest stay
    // last in their old order for both directions.
    const auto with_cells = std::stable_partition(rows.begin(), rows.end(), has_cell);
    QVector<s_time_key> time_order;
    QVector<QCollatorSortKey> keys;
    if (column == log_time && time_keys(m_entries, time_order)) {
        // Digits and fixed separators: plain order is the collator's order; the packed keys side by
        // side give it without reaching into each row.
        std::stable_sort(rows.begin(), with_cells, [&time_order, order](int left, int right) {
            // Descending order swaps the two sides instead of reversing the result, so equal rows
            // keep their earlier order in both directions.
            return order == Qt::AscendingOrder ? time_order.at(left) < time_order.at(right)
                                               : time_order.at(right) < time_order.at(left);
        });
    } else if (column == log_time) {
        std::stable_sort(rows.begin(), with_cells, [this, order](int left, int right) {
            const QString& a = m_entries.at(left).time;
            const QString& b = m_entries.at(right).time;
            return order == Qt::AscendingOrder ? a < b : b < a;
        });
    } else {
        QCollator collator;
        keys.reserve(m_entries.size());
        // One key for each entry, even those without a cell, so that a row number serves as the
        // index. This also makes the costly collation once per row instead of in each comparison.
        for (const s_log_entry& entry : qAsConst(m_entries))
            keys << collator.sortKey(cell_text(entry, column));
        std::stable_sort(rows.begin(), with_cells, [&keys, order](int left, int right) {
            return order == Qt::AscendingOrder ? keys.at(left) < keys.at(right)
                                               : keys.at(right) < keys.at(left);
        });
    }
    QVector<s_log_entry> sorted;
    sorted.reserve(m_entries.size());
    // Each row number occurs once, so no entry is read after it has been moved from.
    for (int row : qAsConst(rows))
        sorted << std::move(m_entries[row]);
    m_entries = std::move(sorted);
    // m_shown still holds positions in the old order and has to be rebuilt before the view reads
    // again.
    refilter();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    zv_release_slices::let_go(std::move(keys));
}

void zv_log_model::set_entries(QVector<s_log_entry> entries)
{
    beginResetModel();
    // After the swap the parameter holds the old rows, which are released below. The filter stays
    // in force for the new ones.
    std::swap(m_entries, entries);
    refilter();
    endResetModel();
    // The rows shown before: many small texts, let go of a slice per turn.
    zv_release_slices::let_go(std::move(entries));
}

void zv_log_model::set_empty_rows(int rows)
{
    set_entries(QVector<s_log_entry>(qMax(0, rows)));
}

// Replacing the text in place avoids a model reset, which would make the view drop its selection
// and current cell.
void zv_log_model::set_waiting(const QString& text)
{
    // A waiting row already shown takes the new text in place.
    if (m_entries.size() == 1 && !m_entries.first().filled && !m_entries.first().severity_text.isEmpty()) {
        m_entries.first().severity_text = text;
        if (!m_shown.isEmpty())
            emit dataChanged(index(0, log_severity), index(0, log_severity));
        return;
    }
    s_log_entry waiting;
    waiting.severity_text = text;
    set_entries({waiting});
}

// Puts as many blank entries in place of the old ones, so the indices in m_shown stay valid and no
// reset is needed. The number of visible rows stays too: if 5 of 20 were shown, 5 blank rows
// remain.
void zv_log_model::blank()
{
    QVector<s_log_entry> blank_rows(m_entries.size());
    std::swap(m_entries, blank_rows);
    zv_release_slices::let_go(std::move(blank_rows));
    if (!m_shown.isEmpty())
        emit dataChanged(index(0, 0), index(m_shown.size() - 1, log_columns - 1));
}

// The text must already be in lower case, because refilter lowers just the details it is compared
// with.
void zv_log_model::set_filter(const QString& lowered)
{
    beginResetModel();
    m_filter = lowered;
    refilter();
    endResetModel();
}

// Sends no signals, so callers have to announce the change around it. Rows that are not filled
// pass any filter, which keeps blank and waiting rows in view; for the others the details alone
// are searched.
void zv_log_model::refilter()
{
    m_shown.clear();
    m_shown.reserve(m_entries.size());
    for (int row = 0; row < m_entries.size(); ++row) {
        const s_log_entry& entry = m_entries.at(row);
        if (m_filter.isEmpty() || !entry.filled || entry.details.toLower().contains(m_filter))
            m_shown << row;
    }
}

// The row is a position in the view. Out of range or blank gives an empty list, a waiting row its
// single text and a filled row four texts.
QStringList zv_log_model::row_texts(int row) const
{
    if (row < 0 || row >= m_shown.size())
        return {};
    const s_log_entry& entry = m_entries.at(m_shown.at(row));
    if (!entry.filled)
        return entry.severity_text.isEmpty() ? QStringList() : QStringList{entry.severity_text};
    return {entry.time, entry.server, entry.severity_text, entry.details};
}

bool zv_log_model::read_entry(const QStringRef& text, const QStringList& severity_names, s_log_entry& entry)
{
    const QVector<QStringRef> fields = text.split(k_field_separator);
    // A record with too few fields is refused before the entry is touched.
    if (fields.size() < 5)
        return false;
    entry.filled = true;
    entry.time = shown_time(fields.at(0));
    entry.stamp = fields.at(0).toString();
    entry.server = fields.at(2).toString();
    bool number_ok = false;
    entry.severity = fields.at(3).toInt(&number_ok);
    if (!number_ok)
        entry.severity = 0;
    // The number chooses the name, and the record's own text in field 1 steps in when the number
    // is outside the list: with four names, 7 shows field 1. An unreadable number counts as 0.
    entry.severity_text = entry.severity >= 0 && entry.severity < severity_names.size()
                              ? severity_names.at(entry.severity)
                              : fields.at(1).toString();
    entry.details = fields.at(4).toString();
    return true;
}
