// The record operations of a table: reading by zvid and by row, storing, deleting. Each change is one
// entry appended to the journal before the call returns.
#include "zv_table.h"

#include "zv_string.h"
#include "zv_table_files.h"
#include "zv_table_places.h"

#include <QFileInfo>
#include <QtEndian>

using namespace zv_table_files;

namespace {

void put_32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put_64(QByteArray& out, qint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

void put_text(QByteArray& out, const QByteArray& text)
{
    put_32(out, quint32(text.size()));
    out.append(text);
}

} // namespace

bool zv_table::refuses_changes(const char* operation)
{
    QString reason;
    if (m_released) {
        reason = QStringLiteral("Table was released and stores nothing more: ");
    } else if (m_closing) {
        // Its last checkpoint makes the blocks of the journal as it was when the close began.
        reason = QStringLiteral("Table is closing and stores nothing more: ");
    } else if (m_read_only) {
        reason = QStringLiteral("Table is open in another program and stores nothing here: ");
    } else if (m_cipher.m_not_initialised) {
        // A record stored now would be the bare marker, read later as a free row.
        reason = QStringLiteral("Table cannot store while its cipher is not initialised: ");
    } else {
        return false;
    }
    log_table(reason + m_table_path + QStringLiteral(" Operation: ") + QLatin1String(operation));
    return true;
}

QString zv_table::get_record(QString zvid)
{
    quint64 line = 0;
    const bool placed = m_places != nullptr;
    const qint64 row = indexed_row(zvid, &line);
    if (row == -1) {
        return QString();
    }
    QString placed_record;
    if (placed && read_placed_line(row, line, zvid, placed_record)) {
        return placed_record;
    }
    if (row < 0 || row >= m_row_count) {
        return get_record_at(row);
    }
    const s_block_lines* lines = block_lines(row / m_rows_per_block);
    if (!lines || row - (row / m_rows_per_block) * m_rows_per_block >= lines->lines) {
        return get_record_at(row);
    }
    bool readable = true;
    QString record = record_at(row, readable);
    if (!readable || size_t(row) >= m_checked_rows.size() || m_checked_rows[size_t(row)]) {
        return record;
    }
    // A row read for the first time must carry the zvid that the index gives it.
    if (zv_string(record).get_string(QLatin1String(zvid_name)) != zvid) {
        if (m_places) {
            // The places file sent the zvid astray: the index file decides.
            take_whole_index();
            return get_record(zvid);
        }
        repair_index();
        return index().contains(zvid) ? get_record_at(index().value(zvid)) : QString();
    }
    m_checked_rows[size_t(row)] = true;
    return record;
}

QString zv_table::get_record_at(qint64 row)
{
    if (row < 0) {
        return QString();
    }
    if (row > m_row_count) {
        log_table(QStringLiteral("Table asked for a record beyond the maximum number of records: ") +
                  m_table_path + QStringLiteral(" Row: ") + QString::number(row));
        return QString();
    }
    const qint64 block = row / m_rows_per_block;
    const qint64 line = row - block * m_rows_per_block;
    const s_block_lines* lines = block_lines(block);
    if (!lines) {
        return QString();
    }
    if (line >= lines->lines) {
        log_table(QStringLiteral("Table asked for a record beyond the number of lines in the block: ") +
                  m_table_path + QStringLiteral(" Line number: ") + QString::number(line) +
                  QStringLiteral(" Block number: ") + QString::number(block) +
                  QStringLiteral(" Row number: ") + QString::number(row));
        return QString();
    }
    bool readable = true;
    return record_at(row, readable);
}

QString zv_table::folder() const
{
    return QFileInfo(m_table_path).path();
}

QString zv_table::amend_record(QString record)
{
    m_write_error = 0;
    if (refuses_changes("amend_record")) {
        return QString();
    }
    zv_string parsed(record);
    QString zvid = parsed.get_string(QLatin1String(zvid_name));
    if (zvid.isEmpty()) {
        zvid = parsed.generate_unique_id(m_id_prefix);
        record.prepend(QStringLiteral("\n<zvid>") + zvid + QStringLiteral("</zvid>\n"));
    }
    QByteArray stored;
    const bool has_zero = record.contains(QChar(0));
    if (m_encryption_type == enc_cipher && !has_zero) {
        stored = QByteArray(marker_bytes) + m_cipher.encrypt_array(record.toUtf8());
    } else if (m_encryption_type == enc_plain) {
        stored = record.toUtf8();
        // A plain line must not hold what would split the block, read as another encoding or end the
        // block's text.
        if (stored.contains(separator_bytes()) || m_marker_bytes.indexIn(stored) >= 0 || has_zero) {
            stored = record.toUtf8().toBase64();
        }
    } else {
        // Base64 keeps every character, a zero one included.
        stored = record.toUtf8().toBase64();
    }

    qint64 row = -1;
    qint64 block = 0;
    qint64 line = 0;
    e_place place = place_append;
    bool repaired = false;
    for (;;) {
        // A record replaced finds its row as a read does, from the places or the index file's bytes
        // while the index is not built. A record that takes a new row has the index file read and
        // checked first (and the index rebuilt if need be), and is looked up in its bytes; the index
        // itself is not built for it.
        qint64 indexed = indexed_row(zvid);
        if (indexed < 0 && m_places) {
            take_whole_index();
            indexed = indexed_row(zvid);
        }
        if (indexed >= 0) {
            row = indexed;
            place = place_replace;
            if (!row_holds(row, zvid)) {
                if (repaired) {
                    index().remove(zvid);
                    m_index_written = false;
                    continue;
                }
                repaired = true;
                repair_index();
                continue;
            }
        } else if (!m_free_rows.isEmpty()) {
            row = m_free_rows.first();
            place = place_reuse;
        } else {
            row = m_row_count;
            place = place_append;
        }
        block = row / m_rows_per_block;
        line = row - block * m_rows_per_block;
        const s_block_lines* lines = block_lines(block);
        if (!lines) {
            if (place == place_reuse) {
                // A free row of a block that cannot be read is passed over, as one beyond its block is.
                m_free_rows.removeFirst();
                m_index_written = false;
                continue;
            }
            log_table(QStringLiteral("Table could not store a record because its block could not be read: ") +
                      m_table_path + QString::number(block));
            return QString();
        }
        const bool inside = place == place_append ? line == lines->lines && row == m_row_count
                                                  : line < lines->lines && row < m_row_count;
        if (!inside) {
            log_table(QStringLiteral("Table attempted to write to a block beyond its current size: ") +
                      m_table_path);
            if (place == place_append) {
                return QString();
            }
            // A row that lies beyond its block can never hold a record; the next choice is tried.
            m_index_written = false;
            if (place == place_replace) {
                index().remove(zvid);
            } else {
                m_free_rows.removeFirst();
            }
            continue;
        }
        break;
    }

    QByteArray entry;
    entry.reserve(stored.size() + zvid.size() + 40);
    entry.append(char(1));
    put_64(entry, row);
    entry.append(char(place));
    put_text(entry, zvid.toUtf8());
    put_32(entry, quint32(stored.size()));
    const int line_at = entry.size();
    entry.append(stored);
    qint64 entry_offset = 0;
    if (!append_to_journal(entry, entry_offset)) {
        return QString();
    }
    m_journal_lines.insert(row, s_journal_line{entry_offset + line_at, qint32(stored.size())});
    if (place != place_replace) {
        index_new(zvid, row);
        m_index_written = false;
    }
    if (place == place_reuse) {
        m_free_rows.removeFirst();
    } else if (place == place_append) {
        ++m_row_count;
        m_blocks[block].lines = line + 1;
        m_checked_rows.resize(size_t(m_row_count), false);
    }
    m_checked_rows[size_t(row)] = true;
    make_current(block);
    if (m_keep_plain_cache) {
        m_plain_rows.insert(line, record);
    } else {
        m_plain_rows.remove(line);
    }
    m_block.clear();
    checkpoint_later();
    return zvid;
}

bool zv_table::delete_record(qint64 row)
{
    return delete_record(row, QString());
}

// The row is found as a read finds it, through the places or the index file's bytes while the index is
// not built, and checked to hold the record before it goes.
bool zv_table::delete_record(QString zvid)
{
    // A closing table's index stays as its last checkpoint found it: nothing repairs it on the way.
    if (m_closing && refuses_changes("delete_record")) {
        return false;
    }
    qint64 row = indexed_row(zvid);
    if (row >= 0 && !row_holds(row, zvid)) {
        repair_index();
        row = indexed_row(zvid);
    }
    if (row < 0) {
        return false;
    }
    return delete_record(row, zvid);
}

bool zv_table::delete_record(qint64 row, QString zvid)
{
    if (row < 0) {
        return false;
    }
    if (row >= m_row_count) {
        log_table(QStringLiteral("Table asked to delete a record beyond the maximum number of records: ") +
                  m_table_path);
        return false;
    }
    if (refuses_changes("delete_record")) {
        return false;
    }
    const qint64 block = row / m_rows_per_block;
    const qint64 line = row - block * m_rows_per_block;
    const s_block_lines* lines = block_lines(block);
    if (!lines) {
        return false;
    }
    if (line >= lines->lines) {
        log_table(QStringLiteral("Table asked for a record beyond the number of lines in the block: ") +
                  m_table_path);
        return false;
    }
    QString own_zvid;
    if (!zvid.isEmpty() && size_t(row) < m_checked_rows.size() && m_checked_rows[size_t(row)] &&
        indexed_row(zvid) == row) {
        // The row is known to hold the record of zvid: nothing to decipher.
        own_zvid = zvid;
    } else {
        bool readable = true;
        const QString record = record_at(row, readable);
        if (record.isEmpty()) {
            // Freeing a free row twice would later give two records the same row.
            log_table(QStringLiteral("Table asked to delete a row that holds no record: ") + m_table_path +
                      QStringLiteral(" Row: ") + QString::number(row));
            return false;
        }
        own_zvid = zv_string(record).get_string(QLatin1String(zvid_name));
    }
    if (zvid.isEmpty()) {
        zvid = own_zvid;
    }
    // Only entries that point at this row go: a zvid that lives elsewhere keeps its record.
    QStringList removed;
    for (const QString& name : {zvid, own_zvid}) {
        if (!name.isEmpty() && !removed.contains(name) && indexed_row(name) == row) {
            removed.append(name);
        }
    }

    QByteArray entry;
    entry.append(char(2));
    put_64(entry, row);
    put_32(entry, quint32(removed.size()));
    for (const QString& name : qAsConst(removed)) {
        put_text(entry, name.toUtf8());
    }
    qint64 entry_offset = 0;
    if (!append_to_journal(entry, entry_offset)) {
        return false;
    }
    m_journal_lines.insert(row, s_journal_line{entry_offset, 0});
    for (const QString& name : qAsConst(removed)) {
        unindex(name);
    }
    m_free_rows.append(row);
    m_index_written = false;
    m_checked_rows[size_t(row)] = false;
    m_plain_rows.remove(line);
    m_block.clear();
    checkpoint_later();
    return true;
}

qint64 zv_table::find_row_number(QString zvid)
{
    return indexed_row(zvid);
}

QStringList zv_table::zvids()
{
    return index().keys();
}
