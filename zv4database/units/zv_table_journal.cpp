// The journal of a table: every change appended as one checked entry before the operation returns,
// replayed when the table is opened, and applied to the block, index and free-row files at a checkpoint.
//
// File: a header ("ZVJ1", version, the row count and the fingerprint of the index files that the
// entries apply to, the rows per block, a check), then entries of a 32-bit payload length, a 32-bit
// check and the payload: a store (row, how the row was chosen, zvid, stored line), a deletion (row,
// the zvids that left the index) or a checkpoint mark (the fingerprint and row count of the index
// files that the checkpoint is about to write, once every block is written). All numbers little-endian.
#include "zv_table.h"

#include "zv_string.h"
#include "zv_table_files.h"
#include "zv_table_places.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zv_table_files;

namespace {

const char k_magic[] = "ZVJ1";
const quint32 k_version = 1;
const int k_header_size = 36;
// Past this size the journal is applied at once instead of when the event loop is free.
const qint64 k_journal_limit = 256LL * 1024 * 1024;
qint64 g_journal_limit = k_journal_limit;
// How long a slice of close_later()'s checkpoint holds the event loop while it makes blocks.
const qint64 k_close_slice_ms = 40;
qint64 g_close_slice_ms = k_close_slice_ms;
// Block files put in place, across checkpoints that keep the journal, before the folder is synced.
const int k_unsynced_renames = 8;

// The size up to which the journal stays across checkpoints of replacements; past it, it is emptied.
qint64 kept_journal_limit()
{
    return qMin<qint64>(1024 * 1024, g_journal_limit / 2);
}
// Up to this size a checkpoint syncs the journal and leaves the block and index files as they are: the
// changes are read from the journal until it grows past it or the table closes, and a block is written
// again once for all the changes it gathered meanwhile.
const qint64 k_changes_kept_limit = 16LL * 1024 * 1024;
qint64 g_changes_kept_limit = k_changes_kept_limit;
qint64 changes_kept_limit()
{
    return qMin(g_changes_kept_limit, g_journal_limit / 2);
}

enum e_entry_kind
{
    entry_store = 1,
    entry_delete = 2,
    entry_checkpoint = 3
};

// A row that a block file of the table can hold.
bool row_is_possible(qint64 row, qint64 rows_per_block)
{
    return row >= 0 && row / rows_per_block < max_blocks;
}

// A reader of one entry's payload that never reads past its end.
class zv_payload
{
public:
    zv_payload(const QByteArray& journal, qint64 at, qint32 length)
        : m_data(journal.constData() + at), m_left(length), m_start(at)
    {}
    bool byte(uchar& value)
    {
        return take(1, [&](const char* p) { value = uchar(*p); });
    }
    bool i64(qint64& value)
    {
        return take(8, [&](const char* p) { value = qFromLittleEndian<qint64>(p); });
    }
    bool u64(quint64& value)
    {
        return take(8, [&](const char* p) { value = qFromLittleEndian<quint64>(p); });
    }
    bool u32(quint32& value)
    {
        return take(4, [&](const char* p) { value = qFromLittleEndian<quint32>(p); });
    }
    bool text(QByteArray& value, qint64* offset = nullptr)
    {
        quint32 length = 0;
        if (!u32(length) || qint64(length) > m_left) {
            return false;
        }
        if (offset) {
            *offset = m_start + m_used;
        }
        value = QByteArray(m_data, int(length));
        m_data += length;
        m_left -= length;
        m_used += length;
        return true;
    }

private:
    template <typename F>
    bool take(int size, F read)
    {
        if (m_left < size) {
            return false;
        }
        read(m_data);
        m_data += size;
        m_left -= size;
        m_used += size;
        return true;
    }
    const char* m_data;
    qint64 m_left;
    qint64 m_start;
    qint64 m_used = 0;
};

} // namespace

QByteArray zv_table::index_bytes() const
{
    return index_bytes_of(m_index, m_unparsed_index, m_unindexed, m_added);
}

QByteArray zv_table::index_bytes_of(const QHash<QString, qint64>& index, const QByteArray& unparsed,
                                    const QSet<QString>& unindexed, const QHash<QString, qint64>& added)
{
    if (!unparsed.isNull()) {
        QByteArray bytes = unindexed.isEmpty() ? unparsed : unparsed_index_without(unparsed, unindexed);
        if (added.isEmpty()) {
            return bytes;
        }
        // The new rows' entries follow the file's: none of their zvids is left among those.
        int size = bytes.size();
        for (auto it = added.constBegin(); it != added.constEnd(); ++it) {
            size += int(index_entry_size(it.key()));
        }
        const quint32 count = qFromBigEndian<quint32>(bytes.constData()) + quint32(added.size());
        const int at = bytes.size();
        bytes.resize(size);
        auto* out = reinterpret_cast<uchar*>(bytes.data());
        qToBigEndian(count, out);
        out += at;
        for (auto it = added.constBegin(); it != added.constEnd(); ++it) {
            out = put_index_entry(out, it.key(), it.value());
        }
        return bytes;
    }
    QByteArray bytes;
    qint64 size = 4;
    for (auto it = index.constBegin(); it != index.constEnd(); ++it) {
        size += index_entry_size(it.key());
    }
    bytes.resize(int(size));
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    qToBigEndian(quint32(index.size()), out);
    out += 4;
    for (auto it = index.constBegin(); it != index.constEnd(); ++it) {
        out = put_index_entry(out, it.key(), it.value());
    }
    return bytes;
}

// The index file's bytes less the entries of the zvids deleted since, without building the index.
QByteArray zv_table::unparsed_index_without(const QByteArray& unparsed, const QSet<QString>& unindexed)
{
    QSet<QByteArray> gone;
    for (const QString& zvid : unindexed) {
        QByteArray key(2 * zvid.size(), Qt::Uninitialized);
        qToBigEndian<quint16>(zvid.utf16(), qsizetype(zvid.size()), key.data());
        gone.insert(key);
    }
    const auto* data = reinterpret_cast<const uchar*>(unparsed.constData());
    const quint32 count = qFromBigEndian<quint32>(data);
    QByteArray bytes(unparsed.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(bytes.data()) + 4;
    quint32 kept = 0;
    quint32 at = 4;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        const quint32 size = 4 + length + 8;
        if (!gone.contains(QByteArray::fromRawData(unparsed.constData() + at + 4, int(length)))) {
            memcpy(out, data + at, size);
            out += size;
            ++kept;
        }
        at += size;
    }
    bytes.resize(int(out - reinterpret_cast<uchar*>(bytes.data())));
    qToBigEndian(kept, bytes.data());
    return bytes;
}

QByteArray zv_table::free_rows_bytes() const
{
    QByteArray bytes(4 + 8 * m_free_rows.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    qToBigEndian(qint32(m_free_rows.size()), out);
    for (int i = 0; i < m_free_rows.size(); ++i) {
        qToBigEndian(m_free_rows.at(i), out + 4 + 8 * i);
    }
    return bytes;
}

// The fingerprint of the index files on disk, read once and then kept as this table writes them.
quint64 zv_table::files_fingerprint()
{
    if (!m_fingerprint_known) {
        m_files_fingerprint = fingerprint_now(m_table_path, std::move(m_fingerprint_ahead));
        m_fingerprint_known = true;
    }
    return m_files_fingerprint;
}

bool zv_table::open_journal_for_append()
{
    const QString path = m_table_path + QLatin1String(journal_suffix);
    const quint64 base = files_fingerprint();
    const int fd = create_file(path, O_RDWR | O_APPEND);
    if (fd < 0) {
        m_write_error = errno;
        log_table(QStringLiteral("Table could not write its journal: ") + m_table_path);
        return false;
    }
    char fields[k_header_size] = {};
    memcpy(fields, k_magic, 4);
    qToLittleEndian(k_version, fields + 4);
    qToLittleEndian(m_row_count, fields + 8);
    qToLittleEndian(base, fields + 16);
    qToLittleEndian(m_rows_per_block, fields + 24);
    qToLittleEndian(journal_check(fields, 32), fields + 32);
    if (!write_all(fd, QByteArray(fields, k_header_size))) {
        m_write_error = errno;
        ::close(fd);
        remove_file(path);
        log_table(QStringLiteral("Table could not write its journal: ") + m_table_path);
        return false;
    }
    m_journal_fd = fd;
    m_journal_size = k_header_size;
    m_journal_name_synced = false;
    m_base_row_count = m_row_count;
    return true;
}

// One write per entry: a kill leaves the entry whole or leaves it out, and a torn one fails its check.
bool zv_table::append_to_journal(const QByteArray& entry, qint64& entry_offset)
{
    if (m_journal_fd < 0 && !open_journal_for_append()) {
        return false;
    }
    QByteArray frame(8, Qt::Uninitialized);
    qToLittleEndian(quint32(entry.size()), frame.data());
    qToLittleEndian(journal_check(entry.constData(), entry.size()), frame.data() + 4);
    frame.append(entry);
    if (!write_all(m_journal_fd, frame)) {
        m_write_error = errno;
        if (!truncate_file(m_journal_fd, m_journal_size)) {
            // The journal can no longer be trusted to end where this table thinks it does.
            log_table(QStringLiteral("Table could not restore its journal after a failed write: ") +
                      m_table_path);
        }
        log_table(QStringLiteral("Table could not write a change to its journal: ") + m_table_path);
        return false;
    }
    entry_offset = m_journal_size + 8;
    m_journal_size += frame.size();
    return true;
}

// False when the journal file this table appends to is no longer the one in the folder (someone has
// reset the folder since).
bool zv_table::journal_is_ours() const
{
    struct stat open_info;
    struct stat path_info;
    if (::fstat(m_journal_fd, &open_info) != 0 ||
        ::stat(QFile::encodeName(m_table_path + QLatin1String(journal_suffix)).constData(), &path_info) !=
            0) {
        return false;
    }
    return open_info.st_ino == path_info.st_ino && open_info.st_dev == path_info.st_dev &&
           qint64(path_info.st_size) == m_journal_size;
}

// False for an entry that no table could have written here (a row out of reach, an unknown kind): the
// journal is read no further.
bool zv_table::apply_journal_entry(const QByteArray& journal, qint64 payload, qint32 length, bool exact)
{
    zv_payload in(journal, payload, length);
    uchar kind = 0;
    qint64 row = -1;
    if (!in.byte(kind) || (kind != entry_store && kind != entry_delete) || !in.i64(row) ||
        !row_is_possible(row, m_rows_per_block)) {
        return false;
    }
    const qint64 block = row / m_rows_per_block;
    const qint64 line = row - block * m_rows_per_block;
    m_index_written = false;
    if (kind == entry_store) {
        uchar place = 0;
        QByteArray zvid;
        QByteArray stored;
        qint64 line_offset = 0;
        // Rows are appended one after another: a store past the end would leave a gap.
        if (!in.byte(place) || !in.text(zvid) || !in.text(stored, &line_offset) || zvid.isEmpty() ||
            row > m_row_count) {
            return false;
        }
        if (row == m_row_count) {
            m_row_count = row + 1;
        }
        if (s_block_lines* lines = block_lines(block)) {
            lines->lines = qMax(lines->lines, line + 1);
        }
        if (place == place_reuse || !exact) {
            m_free_rows.removeOne(row);
        }
        index().insert(QString::fromUtf8(zvid), row);
        m_journal_lines.insert(row, s_journal_line{line_offset, qint32(stored.size())});
        return true;
    }
    quint32 count = 0;
    if (row >= m_row_count || !in.u32(count)) {
        return false;
    }
    for (quint32 i = 0; i < count && i < 16; ++i) {
        QByteArray zvid;
        if (!in.text(zvid)) {
            break;
        }
        const QString name = QString::fromUtf8(zvid);
        if (index().value(name, -1) == row) {
            index().remove(name);
        }
    }
    if (exact || !m_free_rows.contains(row)) {
        m_free_rows.append(row);
    }
    m_journal_lines.insert(row, s_journal_line{payload, 0});
    return true;
}

// A file of the table that cannot be read is kept beside the others under a name no reader takes for
// one of them, so that nothing it holds is lost, and the user is told.
void zv_table::set_aside(const QString& path, const QString& reason, const QByteArray* copy)
{
    const QString aside = m_read_only ? QString() : keep_aside(path, copy);
    if (aside.isEmpty()) {
        log_table(reason + QStringLiteral(" It could not be kept aside and is left as it is: ") + path);
        return;
    }
    m_set_aside.append(aside);
    log_table(reason + QStringLiteral(" It has been kept aside as: ") + aside);
}

// Opening: the index files, then the journal's changes on top of them. Which entries apply depends on
// how far the last checkpoint got before the program stopped.
void zv_table::replay_journal()
{
    const QString journal_path = m_table_path + QLatin1String(journal_suffix);
    QByteArray journal;
    bool have_journal = QFileInfo(journal_path).isFile() && read_whole_file(journal_path, journal);
    // The rows that the block files hold.
    const qint64 block_rows = m_row_count;

    struct s_entry
    {
        qint64 payload;
        qint32 length;
        uchar kind;
        quint64 mark;
        qint64 mark_rows;
    };
    QList<s_entry> entries;
    qint64 good_end = 0;
    qint64 base_rows = 0;
    quint64 base_mark = 0;
    if (have_journal && journal.size() < k_header_size) {
        // Stopped before its header was whole: it holds no change.
        have_journal = false;
    } else if (have_journal) {
        const char* data = journal.constData();
        have_journal = memcmp(data, k_magic, 4) == 0 && qFromLittleEndian<quint32>(data + 4) == k_version &&
                       qFromLittleEndian<quint32>(data + 32) == journal_check(data, 32) &&
                       qFromLittleEndian<qint64>(data + 24) == m_rows_per_block &&
                       row_is_possible(qFromLittleEndian<qint64>(data + 8), m_rows_per_block);
        if (!have_journal) {
            journal.clear();
            set_aside(journal_path, QStringLiteral("The journal of the table could not be read: ") +
                                        m_table_path + QLatin1Char('.'));
        }
    }
    if (have_journal) {
        const char* data = journal.constData();
        base_rows = qFromLittleEndian<qint64>(data + 8);
        base_mark = qFromLittleEndian<quint64>(data + 16);
        qint64 at = k_header_size;
        while (at + 8 <= journal.size()) {
            const quint32 length = qFromLittleEndian<quint32>(data + at);
            if (length == 0 || qint64(length) > journal.size() - at - 8 ||
                qFromLittleEndian<quint32>(data + at + 4) != journal_check(data + at + 8, int(length))) {
                break;
            }
            s_entry entry{at + 8, qint32(length), uchar(data[at + 8]), 0, 0};
            if (entry.kind == entry_checkpoint) {
                zv_payload in(journal, at + 8, qint32(length));
                uchar kind = 0;
                if (!in.byte(kind) || !in.u64(entry.mark) || !in.i64(entry.mark_rows) ||
                    !row_is_possible(entry.mark_rows, m_rows_per_block)) {
                    break;
                }
            }
            entries.append(entry);
            at += 8 + length;
        }
        good_end = at;
    }

    int first = 0;
    bool rebuild = false;
    bool apply = false;
    if (have_journal) {
        const quint64 now = fingerprint_on_disk(m_table_path);
        int first_mark = -1;
        int matching_mark = -1;
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).kind == entry_checkpoint) {
                first_mark = first_mark < 0 ? i : first_mark;
                if (entries.at(i).mark == now) {
                    matching_mark = i;
                }
            }
        }
        if (matching_mark >= 0) {
            // The checkpoint wrote its index files: only what came after it is left to apply.
            first = matching_mark + 1;
            m_row_count = entries.at(matching_mark).mark_rows;
            m_journal_outdated = base_mark != now;
            apply = first < entries.size();
        } else if (base_mark == now) {
            // The index files are the ones the journal started from; a checkpoint may have put some of
            // its blocks in place, but the journal holds every change they carry.
            first = 0;
            m_row_count = base_rows;
            apply = true;
        } else if (first_mark >= 0) {
            // A checkpoint stopped while it wrote the index files; its blocks are whole, and so are those
            // of every mark before it. A later mark may be that of an opening's checkpoint that stopped
            // before its blocks took their places, and which one wrote the index files cannot be told:
            // the changes from the first mark on are brought again onto the index rebuilt from the
            // blocks, each row as the journal has it whatever its block holds.
            first = first_mark + 1;
            m_row_count = qMax(m_row_count, entries.at(first_mark).mark_rows);
            m_journal_outdated = true;
            rebuild = true;
            apply = true;
        } else {
            // The folder was replaced since the journal was written (a download): it no longer applies.
            journal.clear();
            entries.clear();
            have_journal = false;
            set_aside(journal_path,
                      QStringLiteral("The journal of the table does not belong to its files: ") +
                          m_table_path + QLatin1Char('.'));
        }
    }

    bool rebuilt = false;
    // Changes to apply need the index itself: a zvid named twice is found before they are applied.
    if (rebuild || !load_index() || index_is_empty() || (apply && !parse_unparsed_index())) {
        m_index.clear();
        forget_unparsed_index();
        m_free_rows.clear();
        // The blocks may hold rows that the journal's base did not have yet; the rebuild indexes them.
        m_row_count = qMax(m_row_count, block_rows);
        if (m_block_count > 0) {
            rebuild_index();
        }
        rebuilt = true;
    }
    // A rebuild has marked the rows it read.
    if (!rebuilt || m_block_count <= 0) {
        m_checked_rows.assign(size_t(qMax<qint64>(m_row_count, 0)), false);
    }

    bool applied = false;
    if (apply) {
        const bool exact = !rebuilt;
        if (m_read_only) {
            m_journal_fd = ::open(QFile::encodeName(journal_path).constData(), O_RDONLY | O_CLOEXEC);
        } else {
            m_journal_fd = ::open(QFile::encodeName(journal_path).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
        }
        if (m_journal_fd >= 0) {
            // A program that was killed may have left its journal's name in memory only.
            m_journal_name_synced = false;
            for (int i = first; i < entries.size(); ++i) {
                if (entries.at(i).kind == entry_checkpoint) {
                    continue;
                }
                if (!apply_journal_entry(journal, entries.at(i).payload, entries.at(i).length, exact)) {
                    // What follows is cut off below; the whole journal stays beside the table.
                    set_aside(journal_path,
                              QStringLiteral("The journal of the table holds a change that cannot be "
                                             "applied and is read no further: ") +
                                  m_table_path + QLatin1Char('.'),
                              &journal);
                    good_end = entries.at(i).payload - 8;
                    break;
                }
                applied = true;
            }
            // A torn last entry goes, so that new entries follow the last whole one. Should that fail,
            // the checkpoint below still brings every change read into the blocks.
            if (!m_read_only && good_end < journal.size() && !truncate_file(m_journal_fd, good_end)) {
                log_table(QStringLiteral("The journal of the table could not be cut after its last whole "
                                         "change: ") +
                          m_table_path);
            }
            m_journal_size = good_end;
            m_checked_rows.resize(size_t(m_row_count), false);
        }
    }
    if (m_snapshot_taken) {
        m_journal_snapshot = journal;
    }
    journal.clear();

    if (m_read_only) {
        return;
    }
    if (applied || (apply && rebuilt)) {
        // A rebuilt index is no longer the journal's base on disk: the journal goes at this checkpoint.
        m_journal_outdated = m_journal_outdated || rebuilt;
        // A checkpoint at once: the journal synced, or brought into the files when it is large or the
        // index was rebuilt.
        if (!checkpoint(false) && m_journal_fd < 0) {
            discard_journal();
        }
        return;
    }
    if (have_journal || QFileInfo::exists(journal_path)) {
        if (m_journal_fd >= 0) {
            ::close(m_journal_fd);
            m_journal_fd = -1;
        }
        remove_file(journal_path);
        m_journal_size = 0;
    }
    // Read from the index files and not changed since.
    m_index_written = !rebuilt;
    if (rebuilt) {
        // The index files as they now stand are the base of the next journal: their names last first.
        const QString folder = QFileInfo(m_table_path).path();
        if (m_index_incomplete) {
            if (remove_file(m_table_path + QLatin1String(index_suffix))) {
                sync_folder(folder);
            }
            m_fingerprint_known = false;
        } else {
            // Written by a checkpoint once the table is idle, its syncs on a helper thread; until then a
            // journal names the index files as they stand on disk, and an opening rebuilds again.
            m_fingerprint_known = false;
            m_index_written = false;
            m_checkpoint_timer.start();
        }
    }
    m_base_row_count = m_row_count;
}

void zv_table::set_journal_limit(qint64 bytes)
{
    g_journal_limit = bytes > 0 ? bytes : k_journal_limit;
}

void zv_table::set_close_slice(int milliseconds)
{
    g_close_slice_ms = milliseconds == 0 ? k_close_slice_ms : qMax(milliseconds, 0);
}

void zv_table::set_changes_kept_limit(qint64 bytes)
{
    g_changes_kept_limit = bytes == 0 ? k_changes_kept_limit : bytes;
}

void zv_table::discard_journal()
{
    if (m_journal_fd >= 0) {
        ::close(m_journal_fd);
        m_journal_fd = -1;
    }
    remove_file(m_table_path + QLatin1String(journal_suffix));
    m_journal_size = 0;
    m_journal_lines.clear();
    m_base_row_count = m_row_count;
    m_journal_outdated = false;
}

bool zv_table::may_write() const
{
    return !m_read_only && !m_released;
}

// A checkpoint under way: what it found when it began, and the helper's work between its steps.
struct zv_table::s_checkpoint
{
    bool final = false;
    // Run to its end on the table's thread, its syncs too.
    bool here = false;
    int step = 1;
    // The blocks it writes, and the journal lines of their rows when it began: a row changed since
    // keeps its newer line.
    QMap<qint64, QByteArray> contents;
    std::unordered_map<qint64, std::vector<qint32>> line_lengths;
    QHash<qint64, s_journal_line> placed_lines;
    bool journal_too = false;
    // Only the journal is synced: its changes stay there, and the blocks as they are.
    bool changes_kept = false;
    bool journal_name = false;
    bool parents = false;
    bool write_index = false;
    bool state_locked = false;
    // The blocks to make (step 0), the next of them, and the writer they are handed to.
    std::vector<qint64> blocks;
    size_t next_block = 0;
    std::shared_ptr<beside_writer> writer;
    // The blocks mapped in their places so far (step 1), and those a helper has put in place.
    size_t next_placed = 0;
    bool renames_asked = false;
    std::shared_ptr<std::atomic<size_t>> renamed = std::make_shared<std::atomic<size_t>>(0);
    // A slice of close_later()'s checkpoint has ended: the next one follows a turn of the event loop.
    bool later = false;
    bool waits_for_index = false;
    // The index file's bytes, made on a helper thread for close_later().
    std::future<QByteArray> index_made;
    QByteArray index;
    QByteArray free_rows;
    quint64 mark = 0;
    qint64 journal_end = 0;
    // The helper's work: an empty text when it went well, else what failed.
    std::function<QString()> io;
    QString error;
    bool io_running = false;
    bool io_done = false;
    quint64 serial = 0;
    told_operations told;
    std::mutex mutex;
    std::condition_variable done;
};

struct zv_table::s_guard
{
    std::mutex mutex;
    zv_table* table = nullptr;
};

void zv_table::checkpoint_later()
{
    // Applied once the changes stop for a moment, or when the journal has grown large: a stream of
    // changes rewrites each block it touches once, not once a second. A journal that grows on while its
    // checkpoint waits for the disk is at last written here and now, so that it stays bounded.
    if (m_journal_size > 2 * g_journal_limit) {
        checkpoint(false);
    } else if (m_journal_size > g_journal_limit) {
        checkpoint_in_background();
    } else {
        m_checkpoint_timer.start();
    }
}

bool zv_table::checkpoint(bool final)
{
    wait_for_checkpoint();
    return start_checkpoint(final, true);
}

void zv_table::checkpoint_in_background()
{
    if (m_checkpoint) {
        m_checkpoint_again = true;
        return;
    }
    start_checkpoint(false, false);
}

void zv_table::close_later()
{
    m_checkpoint_timer.stop();
    m_closing = true;
    if (m_checkpoint) {
        m_checkpoint->final = true;
        return;
    }
    if (!start_checkpoint(true, false) || !m_checkpoint) {
        deleteLater();
    }
}

// The mark of the index files the checkpoint writes; none when they are on disk already.
void zv_table::mark_index(s_checkpoint& run)
{
    run.mark = index_files_fingerprint(true, run.index, true, run.free_rows);
    if (run.mark == files_fingerprint()) {
        // The files on disk say this already.
        run.write_index = false;
        m_index_written = true;
    }
}

bool zv_table::closing_in_slices(const s_checkpoint& run) const
{
    return m_closing && !run.here;
}

bool zv_table::keeps_changes(bool final) const
{
    return !final && m_journal_fd >= 0 && !m_journal_lines.isEmpty() && !m_index_incomplete &&
           !m_journal_outdated && m_journal_size <= changes_kept_limit();
}

bool zv_table::start_checkpoint(bool final, bool here)
{
    m_checkpoint_timer.stop();
    if (!may_write()) {
        return false;
    }
    // The index files are written from the index file's bytes or the index itself, never from the
    // places file's look-ups; a checkpoint that leaves the changes in the journal reads neither.
    if (m_places && !m_index_written && !keeps_changes(final)) {
        take_whole_index();
    }
    const bool index_due = !m_index_written && !m_index_incomplete;
    if (m_journal_fd < 0 && m_journal_lines.isEmpty() && !index_due && m_unsynced_parents.isEmpty()) {
        return true;
    }
    if (m_journal_fd >= 0 && !journal_is_ours()) {
        // Someone replaced the folder's files (a download): what this table held is no longer wanted.
        log_table(QStringLiteral("Table found its files replaced and writes nothing more: ") + m_table_path);
        ::close(m_journal_fd);
        m_journal_fd = -1;
        m_journal_lines.clear();
        forget_current_block();
        m_released = true;
        return false;
    }
    if (m_leftovers_due) {
        remove_crash_leftovers();
    }
    auto run = std::make_shared<s_checkpoint>();
    run->final = final;
    // An index that lacks records is removed, never written: the journal goes with it at once, so no
    // change may come in between.
    run->here = here || m_index_incomplete || !QCoreApplication::instance();

    // A journal still small, whose header names the index files on disk: synced, it brings every change
    // back onto those files and blocks after a power loss, so they stay as they are until a later
    // checkpoint writes each block once for all the changes it gathered.
    run->changes_kept = keeps_changes(final);
    // The index files are written when a record came, went or moved.
    run->write_index = !m_index_written && !m_index_incomplete && !run->changes_kept;
    if (run->write_index) {
        run->free_rows = free_rows_bytes();
        if (closing_in_slices(*run)) {
            // Nothing changes the index any more: its bytes are made on a helper thread from copies
            // that share its data, while the blocks are made.
            try {
                run->index_made =
                    std::async(std::launch::async, [index = m_index, unparsed = m_unparsed_index,
                                                    unindexed = m_unindexed, added = m_added]() {
                        return index_bytes_of(index, unparsed, unindexed, added);
                    });
            } catch (const std::system_error&) {
                run->index = index_bytes();
                mark_index(*run);
            }
        } else {
            run->index = index_bytes();
            mark_index(*run);
        }
    }

    QMap<qint64, bool> blocks;
    for (auto it = m_journal_lines.constBegin(); !run->changes_kept && it != m_journal_lines.constEnd();
         ++it) {
        blocks.insert(it.key() / m_rows_per_block, true);
    }
    const QList<qint64> changed = blocks.keys();
    run->blocks.assign(changed.cbegin(), changed.cend());
    // Every changed block is written beside its file and synced first; once all of them are on the
    // disk, each takes its file's place. Only the files written are synced, never the file system.
    // Each block is handed to the writers as soon as it is made, so that the disk works while the next
    // one is made.
    run->writer = std::make_shared<beside_writer>();
    run->step = 0;
    m_checkpoint = run;
    if (!m_guard) {
        m_guard = std::make_shared<s_guard>();
        m_guard->table = this;
    }
    advance_checkpoint();
    return here ? m_last_checkpoint_ok : true;
}

// The changed blocks made, each from its file's bytes and the journal's lines. A checkpoint of
// close_later() makes them in slices between turns of the event loop: no change follows it, so the
// blocks stay those of the journal as it was when it began. Any other makes them all at once, so that
// no change comes between them and the mark. False when the checkpoint ended or goes on later.
bool zv_table::make_blocks(const std::shared_ptr<s_checkpoint>& run)
{
    const bool sliced = closing_in_slices(*run);
    QElapsedTimer slice;
    slice.start();
    for (int made = 0; run->next_block < run->blocks.size(); ++made) {
        if (sliced && made > 0 && slice.elapsed() >= g_close_slice_ms) {
            run->later = true;
            return true;
        }
        if (!make_block(*run, run->blocks[run->next_block++])) {
            end_checkpoint(false);
            return false;
        }
    }
    if (run->index_made.valid()) {
        if (sliced && run->index_made.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            run->later = true;
            run->waits_for_index = true;
            return true;
        }
        run->index = run->index_made.get();
        mark_index(*run);
    }
    if (!begin_writing(run)) {
        end_checkpoint(false);
        return false;
    }
    return true;
}

bool zv_table::make_block(s_checkpoint& run, qint64 block)
{
    s_block_lines* lines = block_lines(block);
    if (!lines) {
        return false;
    }
    const qint64 count = lines->lines;
    // One read of the block's file instead of one for each of its lines.
    hold_block_bytes(block);
    QByteArray content;
    content.reserve(m_bytes_block == block ? m_block_bytes.size() + 4096 : 0);
    // Where the new file's lines lie, known as it is made unless a line might not read back as
    // written; lines from the file are known to.
    std::vector<qint32>& lengths = run.line_lengths[block];
    bool known = !lines->is_held;
    QByteArray bytes;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 row = block * m_rows_per_block + i;
        if (i > 0) {
            content.append(separator_bytes());
        }
        const auto pending = m_journal_lines.constFind(row);
        if (pending != m_journal_lines.constEnd()) {
            run.placed_lines.insert(row, pending.value());
        } else if (m_bytes_block == block && i < lines->file_lines) {
            // Unchanged: straight from the file's bytes.
            const qint32 length = lines->lengths[size_t(i)];
            content.append(m_block_bytes.constData() + lines->starts[size_t(i)], length);
            lengths.push_back(length);
            continue;
        }
        if (!stored_line(row, bytes)) {
            return false;
        }
        content.append(bytes);
        lengths.push_back(bytes.size());
        known = known && (pending == m_journal_lines.constEnd() || reads_back_whole(bytes));
    }
    if (!known) {
        run.line_lengths.erase(block);
    }
    run.contents.insert(block, content);
    run.writer->add(block_path(block), content);
    return true;
}

// The mark, and the helper's writing and syncing of the blocks made and of the journal.
bool zv_table::begin_writing(const std::shared_ptr<s_checkpoint>& run)
{
    const std::shared_ptr<beside_writer> writer = run->writer;
    // The mark that names the index files goes into the journal before anything else: every change
    // before it is in the blocks by the time the index files it names are in place, and every change
    // after it is applied to them when the table opens.
    bool marked = false;
    if (run->write_index) {
        if (m_journal_fd >= 0 || open_journal_for_append()) {
            // A change made while the index files are written follows the mark.
            QByteArray entry;
            entry.append(char(entry_checkpoint));
            char number[8];
            qToLittleEndian(run->mark, number);
            entry.append(number, 8);
            qToLittleEndian(m_row_count, number);
            entry.append(number, 8);
            qint64 offset = 0;
            if (!append_to_journal(entry, offset)) {
                return false;
            }
            marked = true;
        }
    }
    run->journal_end = m_journal_size;
    // The journal lasts before the first block takes its place: a power loss from here on leaves blocks
    // that the journal can bring back to the index files or carry forward from them. It is synced while
    // the blocks are made and written, and a journal made since the folder was last synced might
    // otherwise be lost with its name.
    run->journal_too = (!run->blocks.empty() || marked || run->changes_kept) && m_journal_fd >= 0;
    run->journal_name = run->journal_too && !m_journal_name_synced;
    if (run->journal_too) {
        // After the mark: the sync covers it.
        writer->sync_also(m_journal_fd);
    }
    const bool journal_name = run->journal_name;
    const QString folder = QFileInfo(m_table_path).path();
    // The folders made for the table last before anything in them is relied on.
    const QStringList parents = m_unsynced_parents;
    run->parents = !parents.isEmpty();
    run->io = [writer, journal_name, folder, parents]() -> QString {
        for (const QString& parent : parents) {
            if (!sync_folder(parent)) {
                return QStringLiteral("Table could not sync the folder its folder was made in: ");
            }
        }
        if (!writer->finish()) {
            return QStringLiteral("Table could not write and sync its blocks and journal at a checkpoint: ");
        }
        if (journal_name && !sync_folder(folder)) {
            return QStringLiteral("Table could not sync its journal before a checkpoint: ");
        }
        return QString();
    };
    run->step = 1;
    return true;
}

void zv_table::advance_checkpoint()
{
    while (m_checkpoint && !m_checkpoint->io_running) {
        const std::shared_ptr<s_checkpoint> run = m_checkpoint;
        if (run->step == 0 && !make_blocks(run)) {
            return;
        }
        if (run->later) {
            run->later = false;
            // The next slice once the event loop has turned; a table gone meanwhile takes it along.
            QTimer::singleShot(run->waits_for_index ? 2 : 0, this, [this]() { advance_checkpoint(); });
            return;
        }
        if (run->step == 0) {
            continue;
        }
        if (run->io) {
            std::function<QString()> io = std::move(run->io);
            run->io = nullptr;
            if (run->here) {
                run->error = io();
            } else {
                run->io_running = true;
                run->io_done = false;
                const quint64 serial = ++run->serial;
                const std::shared_ptr<s_guard> guard = m_guard;
                try {
                    std::thread([run, io, guard, serial]() {
                        told_operations told;
                        keep_operations(&told);
                        const QString error = io();
                        keep_operations(nullptr);
                        {
                            std::lock_guard<std::mutex> lock(run->mutex);
                            run->error = error;
                            run->told = std::move(told);
                            run->io_done = true;
                        }
                        run->done.notify_all();
                        std::lock_guard<std::mutex> lock(guard->mutex);
                        if (zv_table* table = guard->table) {
                            QMetaObject::invokeMethod(
                                table, [table, serial]() { table->helper_done(serial); },
                                Qt::QueuedConnection);
                        }
                    }).detach();
                    return;
                } catch (const std::system_error&) {
                    // No thread to be had: the work is done here.
                    run->io_running = false;
                    run->here = true;
                    run->error = io();
                }
            }
        }
        checkpoint_step(*run);
        if (run->later) {
            run->later = false;
            QTimer::singleShot(0, this, [this]() { advance_checkpoint(); });
            return;
        }
    }
}

void zv_table::helper_done(quint64 serial)
{
    const std::shared_ptr<s_checkpoint> run = m_checkpoint;
    if (!run || !run->io_running || run->serial != serial) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(run->mutex);
        // The word of an earlier checkpoint's helper, finished here since, may come with the serial of
        // this one's: its blocks are put in place only once their own helper has written them.
        if (!run->io_done) {
            return;
        }
        run->io_running = false;
        tell_operations(run->told);
        run->told.clear();
    }
    advance_checkpoint();
}

void zv_table::wait_for_checkpoint()
{
    while (const std::shared_ptr<s_checkpoint> run = m_checkpoint) {
        run->here = true;
        if (run->io_running) {
            std::unique_lock<std::mutex> lock(run->mutex);
            run->done.wait(lock, [&run]() { return run->io_done; });
            run->io_running = false;
            tell_operations(run->told);
            run->told.clear();
        }
        advance_checkpoint();
    }
}

void zv_table::stop_background()
{
    if (m_guard) {
        std::lock_guard<std::mutex> lock(m_guard->mutex);
        m_guard->table = nullptr;
    }
    m_closing = false;
    wait_for_checkpoint();
}

void zv_table::checkpoint_step(s_checkpoint& run)
{
    const QString folder = QFileInfo(m_table_path).path();
    if (!run.error.isEmpty()) {
        log_table(run.error + m_table_path);
        end_checkpoint(false);
        return;
    }
    if (run.step == 1) {
        if (run.journal_name) {
            m_journal_name_synced = true;
        }
        if (run.parents) {
            m_unsynced_parents.clear();
        }
        if (run.changes_kept) {
            end_checkpoint(true);
            return;
        }
    }
    if (!run.state_locked && !run.changes_kept) {
        // From the first block put in place to the journal's end, a reader waits. One that does not let
        // go (stopped, or hung) holds up no checkpoint for good: nothing is put in place, the changes
        // stay in the journal and the checkpoint is tried again later.
        if (!lock_state(run.here)) {
            if (!m_checkpoints_held_up) {
                log_table(QStringLiteral("Table files are held by another program that reads them and "
                                         "does not let go; the changes stay in the journal until it does: ") +
                          m_table_path);
            }
            m_checkpoints_held_up = true;
            m_checkpoint_again = true;
            end_checkpoint(false);
            return;
        }
        if (m_checkpoints_held_up) {
            log_table(QStringLiteral("Table files were let go by the program that held them: ") +
                      m_table_path);
            m_checkpoints_held_up = false;
        }
        run.state_locked = true;
    }
    if (run.step == 1) {
        if (closing_in_slices(run) && !run.renames_asked && !run.blocks.empty()) {
            // The blocks take their places on a helper thread too, in the same order, as a rename can
            // wait long for a busy disk; each one's lines are mapped here once it is in place.
            run.renames_asked = true;
            QStringList paths;
            for (const qint64 block : run.blocks) {
                paths.append(block_path(block));
            }
            const std::shared_ptr<std::atomic<size_t>> renamed = run.renamed;
            run.io = [paths, renamed]() -> QString {
                for (const QString& path : paths) {
                    if (!put_in_place(path)) {
                        break;
                    }
                    ++*renamed;
                }
                return QString();
            };
            return;
        }
        const size_t renamed = run.renamed->load();
        QElapsedTimer slice;
        slice.start();
        for (int put = 0; run.next_placed < run.blocks.size(); ++put) {
            if (closing_in_slices(run) && put > 0 && slice.elapsed() >= g_close_slice_ms) {
                run.later = true;
                return;
            }
            const bool in_place = run.next_placed < renamed;
            const qint64 block = run.blocks[run.next_placed++];
            const QByteArray content = run.contents.value(block);
            if (!in_place && (run.renames_asked || !put_in_place(block_path(block)))) {
                log_table(
                    QStringLiteral("Table write_block asked to write a file that could not be written: ") +
                    m_table_path + QString::number(block));
                end_checkpoint(false);
                return;
            }
            ++m_unsynced_renames;
            // Rows appended to the block since the checkpoint began are still read from the journal.
            const qint64 grown = m_blocks[block].lines;
            const qint64 first = block * m_rows_per_block;
            for (qint64 row = first; row < first + grown; ++row) {
                const auto placed = run.placed_lines.constFind(row);
                const auto pending = m_journal_lines.find(row);
                if (placed != run.placed_lines.constEnd() && pending != m_journal_lines.end() &&
                    pending->offset == placed->offset && pending->length == placed->length) {
                    m_journal_lines.erase(pending);
                }
            }
            close_block_fd(block);
            const auto known = run.line_lengths.find(block);
            if (known != run.line_lengths.end()) {
                map_known_lines(block, content, known->second);
            } else {
                map_block_bytes(block, content);
            }
            s_block_lines& lines = m_blocks[block];
            lines.lines = qMax(lines.lines, grown);
            if (block >= m_block_count) {
                m_block_count = block + 1;
            }
        }
        if (!run.final && !run.write_index && !m_index_incomplete && m_journal_fd >= 0 &&
            m_unsynced_renames < k_unsynced_renames && m_journal_size <= kept_journal_limit()) {
            // Replacements in place only: the journal stays and holds every change of the blocks whose
            // new names may not yet survive a power loss; the folder is synced once for several
            // checkpoints, and then the journal is emptied, so that an opening after a crash has few
            // changes to bring in again.
            end_checkpoint(true);
            return;
        }
        if (m_index_incomplete) {
            // Never in the background: nothing comes between these and the journal's end.
            sync_folder(folder);
            m_unsynced_renames = 0;
            // An index that lacks the records of unreadable lines is never written: the next open rebuilds.
            if (remove_file(m_table_path + QLatin1String(index_suffix))) {
                sync_folder(folder);
            }
            m_fingerprint_known = false;
            discard_journal();
            end_checkpoint(true);
            return;
        }
        const bool write_index = run.write_index;
        const QString free_path = m_table_path + QLatin1String(free_suffix);
        const QString hash_path = m_table_path + QLatin1String(index_suffix);
        const QByteArray free_rows = run.free_rows;
        const QByteArray index = run.index;
        if (write_index) {
            m_fingerprint_known = false;
        }
        run.io = [folder, write_index, free_path, hash_path, free_rows, index]() -> QString {
            sync_folder(folder);
            if (write_index &&
                (!write_beside(free_path, free_rows, true) || !write_beside(hash_path, index, true))) {
                return QStringLiteral(
                           "Table save_hash asked to write a hash file that could not be written ") +
                       hash_path + QLatin1String(" of ");
            }
            return QString();
        };
        run.step = 2;
        return;
    }
    if (run.step == 2) {
        m_unsynced_renames = 0;
        if (!run.write_index) {
            finish_journal(run);
            end_checkpoint(true);
            return;
        }
        const QString free_path = m_table_path + QLatin1String(free_suffix);
        const QString hash_path = m_table_path + QLatin1String(index_suffix);
        // close_later() puts them in place on the helper thread, before it writes the places.
        const bool renames_here = !closing_in_slices(run);
        if (renames_here && (!put_in_place(free_path) || !put_in_place(hash_path))) {
            log_table(
                QStringLiteral("Table save_hash asked to write a hash file that could not be written ") +
                hash_path);
            end_checkpoint(false);
            return;
        }
        zv_table_places::s_blocks blocks;
        blocks.rows_per_block = m_rows_per_block;
        blocks.blocks = m_block_count;
        blocks.free_rows_fingerprint = zv_table_places::free_rows_fingerprint(true, run.free_rows);
        const auto last = m_blocks.find(m_block_count - 1);
        if (last != m_blocks.end()) {
            blocks.rows =
                (m_block_count - 1) * m_rows_per_block + qMin(last->second.file_lines, m_rows_per_block);
        }
        const QString places_path = m_table_path + QLatin1String(zv_table_places::places_suffix);
        const QString last_path = block_path(m_block_count - 1);
        const QByteArray index = run.index;
        const auto lines = std::make_shared<const std::vector<quint64>>(line_places());
        run.io = [renames_here, free_path, folder, places_path, hash_path, last_path, index, blocks,
                  lines]() -> QString {
            if (!renames_here && (!put_in_place(free_path) || !put_in_place(hash_path))) {
                return QStringLiteral(
                           "Table save_hash asked to write a hash file that could not be written ") +
                       hash_path + QLatin1String(" of ");
            }
            sync_folder(folder);
            // Derived from the index file now in place; an opening that finds it missing or stale
            // reads the index file instead.
            if (blocks.blocks > 0) {
                zv_table_places::write_places(places_path, hash_path, last_path, index, blocks, *lines);
            }
            return QString();
        };
        run.step = 3;
        return;
    }
    m_files_fingerprint = run.mark;
    m_fingerprint_known = true;
    if (m_journal_size == run.journal_end) {
        m_index_written = true;
    }
    finish_journal(run);
    end_checkpoint(true);
}

// The journal after a checkpoint: gone or emptied, unless changes came while the checkpoint waited for
// the disk. Then it stays as it is, the mark in it naming the index files now in place, and another
// checkpoint follows.
void zv_table::finish_journal(const s_checkpoint& run)
{
    if (m_journal_size != run.journal_end) {
        m_journal_outdated = m_journal_outdated || run.write_index;
        m_checkpoint_again = true;
        return;
    }
    if (!run.write_index && !run.final && !m_journal_outdated && m_journal_fd >= 0 &&
        truncate_file(m_journal_fd, k_header_size)) {
        // Every change replaced a record in its row: the index files already say where each one is,
        // and a journal found again after a crash starts from them and brings the same lines back.
        // Until the table closes the journal is emptied, not removed: its header still names the index
        // files, and its name needs no new folder sync.
        m_journal_size = k_header_size;
        m_journal_lines.clear();
        return;
    }
    discard_journal();
}

// The index of a table that close_later() leaves goes on a helper thread: freeing a million entries
// would hold the event loop for most of a second.
void zv_table::free_index_in_background()
{
    if (m_index.size() < 10000) {
        return;
    }
    try {
        std::thread([index = std::move(m_index)]() mutable { index.clear(); }).detach();
    } catch (const std::system_error&) {
        // Freed with the table instead.
    }
    m_index = QHash<QString, qint64>();
}

void zv_table::end_checkpoint(bool ok)
{
    if (m_checkpoint && m_checkpoint->state_locked) {
        unlock_state();
    }
    m_checkpoint.reset();
    m_last_checkpoint_ok = ok;
    const bool again = m_checkpoint_again;
    m_checkpoint_again = false;
    if (m_closing) {
        if (ok && again && start_checkpoint(true, false) && m_checkpoint) {
            return;
        }
        free_index_in_background();
        deleteLater();
        return;
    }
    if (again && may_write()) {
        m_checkpoint_timer.start();
    }
}
