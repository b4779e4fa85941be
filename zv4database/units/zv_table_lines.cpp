// Reading a table's lines: where each line of a block file lies, so that a read takes one line and not
// its whole block, and the lines that only the journal holds yet.
#include "zv_table.h"

#include "zv_string.h"
#include "zv_table_files.h"
#include "zv_table_places.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zv_table_files;

namespace {

// Enough of a cipher line to read the zvid at the front of most records: a multiple of 16 characters,
// so that both Base64 layers decode whole groups.
const int k_prefix_characters = 512;
// Block files each table may keep open, and more while the process as a whole keeps few: a quarter
// of its file limit at most, so that the rest of the program never runs short.
const int k_open_blocks = 8;
const int k_most_open_blocks = 4096;
std::atomic<int> g_open_block_files{0};

int open_block_budget()
{
    static const int budget = [] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return 0;
        }
        if (limit.rlim_cur == RLIM_INFINITY) {
            return k_most_open_blocks;
        }
        return int(qMin<rlim_t>(limit.rlim_cur / 4, k_most_open_blocks));
    }();
    return budget;
}

// Up to length bytes from offset, fewer where the file ends first; -1 on an error.
qint64 read_up_to(int fd, qint64 offset, qint32 length, QByteArray& bytes)
{
    bytes.resize(length);
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            bytes.clear();
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    bytes.resize(int(done));
    return done;
}

bool read_at(int fd, qint64 offset, qint32 length, QByteArray& bytes)
{
    if (read_up_to(fd, offset, length, bytes) != length) {
        bytes.clear();
        return false;
    }
    return true;
}

// The first separator at or after from, or -1. Lines of ciphered or Base64 text hold no line feed, so
// the search runs from line feed to line feed (memchr) instead of matching at every byte.
qint64 find_separator(const char* data, qint64 size, qint64 from)
{
    const QByteArray& separator = separator_bytes();
    const qint64 length = separator.size();
    // The separator's first line feed lies this far into it.
    const qint64 feed = separator.indexOf('\n');
    qint64 at = from + feed;
    while (at + (length - feed) <= size) {
        const void* found = std::memchr(data + at, '\n', size_t(size - at - (length - feed) + 1));
        if (!found) {
            return -1;
        }
        const qint64 start = static_cast<const char*>(found) - data - feed;
        if (std::memcmp(data + start, separator.constData(), size_t(length)) == 0) {
            return start;
        }
        at = start + feed + 1;
    }
    return -1;
}

} // namespace

// The block of the row an operation touches becomes the current one; the decoded texts of another go.
void zv_table::make_current(qint64 block)
{
    if (m_block_number != block) {
        m_plain_rows.clear();
        m_block.clear();
        m_plain_block.clear();
        m_block_number = block;
    }
}

int zv_table::block_fd(qint64 block)
{
    const auto it = m_block_fds.constFind(block);
    if (it != m_block_fds.constEnd()) {
        return it.value();
    }
    if (m_block_fds.size() >= k_open_blocks && g_open_block_files.load() >= open_block_budget()) {
        // The oldest that is still open goes; blocks closed since are passed over.
        while (!m_block_fd_order.empty()) {
            const qint64 oldest = m_block_fd_order.front();
            m_block_fd_order.pop_front();
            if (m_block_fds.contains(oldest)) {
                close_block_fd(oldest);
                break;
            }
        }
    }
    const int fd = ::open(QFile::encodeName(block_path(block)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fd;
    }
    m_block_fds.insert(block, fd);
    ++g_open_block_files;
    m_block_fd_order.push_back(block);
    if (m_block_fd_order.size() > size_t(m_block_fds.size()) + 64) {
        // Blocks closed one by one (replaced at a checkpoint) leave their names behind: only the last
        // naming of each open block stays.
        std::deque<qint64> open;
        QSet<qint64> named;
        for (auto it = m_block_fd_order.rbegin(); it != m_block_fd_order.rend(); ++it) {
            if (m_block_fds.contains(*it) && !named.contains(*it)) {
                named.insert(*it);
                open.push_front(*it);
            }
        }
        m_block_fd_order.swap(open);
    }
    return fd;
}

// A block file that is replaced or let go is read again from its new file.
void zv_table::close_block_fd(qint64 block)
{
    // take() and not erase(), which walks the buckets to the next entry.
    if (m_block_fds.contains(block)) {
        ::close(m_block_fds.take(block));
        --g_open_block_files;
    }
}

void zv_table::forget_current_block()
{
    for (const int fd : qAsConst(m_block_fds)) {
        ::close(fd);
    }
    g_open_block_files -= m_block_fds.size();
    m_block_fds.clear();
    m_block_fd_order.clear();
    m_bytes_block = -1;
    m_block_bytes.clear();
    m_blocks.clear();
    m_plain_rows.clear();
    m_block.clear();
    m_plain_block.clear();
    m_block_number = -1;
}

// The lines of a block, from its file the first time; null when the file exists but cannot be read.
zv_table::s_block_lines* zv_table::block_lines(qint64 block)
{
    auto it = m_blocks.find(block);
    if (it != m_blocks.end()) {
        return &it->second;
    }
    s_block_lines lines;
    const QString path = block_path(block);
    if (m_snapshot_taken ? m_snapshot.find(block) == m_snapshot.end() && block >= m_block_count
                         : !QFileInfo::exists(path)) {
        return &m_blocks.emplace(block, lines).first->second;
    }
    QByteArray bytes;
    if (!read_block_file(block, bytes)) {
        log_table(QStringLiteral("Table read_file asked to read a file that could not be read ") +
                  m_table_path + QString::number(block));
        return nullptr;
    }
    return map_block_bytes(block, bytes);
}

// Where the lines of a block's text lie; the bytes stay at hand as the current block's.
zv_table::s_block_lines* zv_table::map_block_bytes(qint64 block, QByteArray bytes)
{
    s_block_lines lines;
    // The text ends at its first zero byte.
    if (const void* zero = std::memchr(bytes.constData(), '\0', size_t(bytes.size()))) {
        bytes.truncate(int(static_cast<const char*>(zero) - bytes.constData()));
    }
    if (std::memchr(bytes.constData(), '\r', size_t(bytes.size()))) {
        // Reading drops carriage returns, so the lines are not where they are in the file.
        bytes.replace("\r", "");
        lines.is_held = true;
        int start = 0;
        for (;;) {
            const int next = bytes.indexOf(separator_bytes(), start);
            if (next < 0) {
                lines.held.append(bytes.mid(start));
                break;
            }
            lines.held.append(bytes.mid(start, next - start));
            start = next + separator_bytes().size();
        }
        lines.file_lines = lines.held.size();
    } else {
        const int step = separator_bytes().size();
        lines.starts.reserve(size_t(qMin<qint64>(m_rows_per_block, 1 << 20)));
        lines.lengths.reserve(size_t(qMin<qint64>(m_rows_per_block, 1 << 20)));
        int start = 0;
        for (;;) {
            const int next = int(find_separator(bytes.constData(), bytes.size(), start));
            lines.starts.push_back(start);
            if (next < 0) {
                lines.lengths.push_back(bytes.size() - start);
                break;
            }
            lines.lengths.push_back(next - start);
            start = next + step;
        }
        lines.file_lines = qint64(lines.starts.size());
        m_bytes_block = block;
        m_block_bytes = bytes;
    }
    lines.lines = lines.file_lines;
    if (m_bytes_block == block && lines.is_held) {
        m_bytes_block = -1;
        m_block_bytes.clear();
    }
    s_block_lines& stored = m_blocks[block];
    stored = std::move(lines);
    return &stored;
}

// A line that reading finds again as it is: no zero byte, no carriage return, no separator.
bool zv_table::reads_back_whole(const QByteArray& line)
{
    const char* data = line.constData();
    const size_t size = size_t(line.size());
    return !std::memchr(data, '\0', size) && !std::memchr(data, '\r', size) &&
           find_separator(data, line.size(), 0) < 0;
}

// Where the lines of a block's new text lie, from the lengths of the lines it was made of (each one
// that reads back whole, joined by separators); the bytes, when given, stay at hand as the current
// block's.
void zv_table::map_known_lines(qint64 block, const QByteArray& bytes, const std::vector<qint32>& lengths)
{
    s_block_lines lines;
    lines.starts.reserve(lengths.size());
    lines.lengths = lengths;
    qint64 start = 0;
    for (const qint32 length : lengths) {
        lines.starts.push_back(start);
        start += length + separator_bytes().size();
    }
    lines.file_lines = qint64(lengths.size());
    lines.lines = lines.file_lines;
    if (!bytes.isNull()) {
        m_bytes_block = block;
        m_block_bytes = bytes;
    } else if (m_bytes_block == block) {
        m_bytes_block = -1;
        m_block_bytes.clear();
    }
    m_blocks[block] = std::move(lines);
}

bool zv_table::line_lengths(const QByteArray& bytes, std::vector<qint32>& lengths)
{
    const char* data = bytes.constData();
    if (std::memchr(data, '\0', size_t(bytes.size())) || std::memchr(data, '\r', size_t(bytes.size()))) {
        return false;
    }
    lengths.clear();
    qint64 from = 0;
    for (qint64 next; (next = find_separator(data, bytes.size(), from)) >= 0;
         from = next + separator_bytes().size()) {
        lengths.push_back(qint32(next - from));
    }
    lengths.push_back(qint32(bytes.size() - from));
    return true;
}

// The bytes of a block's file at hand as the current block's, read whole once instead of line by line;
// false when the block is held in memory, has no file or the file is no longer the one its lines were
// mapped from.
bool zv_table::hold_block_bytes(qint64 block)
{
    if (m_bytes_block == block) {
        return true;
    }
    const auto it = m_blocks.find(block);
    if (it == m_blocks.end() || it->second.is_held || it->second.starts.empty()) {
        return false;
    }
    QByteArray bytes;
    if (!read_block_file(block, bytes)) {
        return false;
    }
    if (const void* zero = std::memchr(bytes.constData(), '\0', size_t(bytes.size()))) {
        bytes.truncate(int(static_cast<const char*>(zero) - bytes.constData()));
    }
    const s_block_lines& lines = it->second;
    if (bytes.size() != lines.starts.back() + lines.lengths.back()) {
        return false;
    }
    m_bytes_block = block;
    m_block_bytes = bytes;
    return true;
}

// The stored bytes of a row's line: from the journal when it changed since the last checkpoint, else from
// its block file. False when they cannot be read.
bool zv_table::stored_line(qint64 row, QByteArray& bytes)
{
    bytes.clear();
    const auto pending = m_journal_lines.constFind(row);
    if (pending != m_journal_lines.constEnd()) {
        if (pending->length == 0) {
            return true;
        }
        if (m_snapshot_taken) {
            if (pending->offset + pending->length > m_journal_snapshot.size()) {
                return false;
            }
            bytes = m_journal_snapshot.mid(int(pending->offset), pending->length);
            return true;
        }
        return m_journal_fd >= 0 && read_at(m_journal_fd, pending->offset, pending->length, bytes);
    }
    const qint64 block = row / m_rows_per_block;
    const qint64 line = row - block * m_rows_per_block;
    s_block_lines* lines = block_lines(block);
    if (!lines) {
        return false;
    }
    if (line >= lines->file_lines) {
        return true;
    }
    if (lines->is_held) {
        bytes = lines->held.at(int(line));
        return true;
    }
    const qint64 start = lines->starts[size_t(line)];
    const qint32 length = lines->lengths[size_t(line)];
    if (length == 0) {
        return true;
    }
    if (m_bytes_block == block) {
        bytes = m_block_bytes.mid(int(start), length);
        return true;
    }
    if (m_snapshot_taken) {
        const auto it = m_snapshot.find(block);
        if (it == m_snapshot.end() || start + length > it->second.size()) {
            return false;
        }
        bytes = it->second.mid(int(start), length);
        return true;
    }
    const int fd = block_fd(block);
    if (fd < 0) {
        log_table(QStringLiteral("Table read_file asked to read a file that could not be read ") +
                  m_table_path + QString::number(block));
        return false;
    }
    if (!read_at(fd, start, length, bytes)) {
        close_block_fd(block);
        return false;
    }
    return true;
}

// The record text of a stored line, as decrypt() reads a line, without a detour through QString.
QString zv_table::decode_stored(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        return QString();
    }
    if (m_marker_bytes.indexIn(bytes) >= 0) {
        if (m_cipher.m_not_initialised) {
            return QString();
        }
        // The first ten characters go; they are ten bytes unless the line starts with other text.
        bool ascii = true;
        for (int i = 0; i < marker_size && i < bytes.size(); ++i) {
            ascii = ascii && uchar(bytes.at(i)) < 0x80;
        }
        if (ascii) {
            return m_cipher.decrypt_to_string(bytes.mid(marker_size));
        }
        return m_cipher.decrypt_to_string(QString::fromUtf8(bytes).mid(marker_size).toUtf8());
    }
    if (m_id_tag_bytes.indexIn(bytes) >= 0) {
        return QString::fromUtf8(bytes);
    }
    const QByteArray decoded = QByteArray::fromBase64(bytes);
    return QString::fromUtf8(decoded.constData(), decoded.size());
}

// The decoded record at a row; readable is false when its line could not be read.
QString zv_table::record_at(qint64 row, bool& readable)
{
    const qint64 block = row / m_rows_per_block;
    const qint64 line = row - block * m_rows_per_block;
    make_current(block);
    if (m_keep_plain_cache) {
        const auto cached = m_plain_rows.constFind(line);
        if (cached != m_plain_rows.constEnd()) {
            readable = true;
            return cached.value();
        }
    }
    QByteArray bytes;
    readable = stored_line(row, bytes);
    if (!readable) {
        return QString();
    }
    const QString text = decode_stored(bytes);
    if (m_keep_plain_cache && !text.isEmpty()) {
        m_plain_rows.insert(line, text);
    }
    return text;
}

// The zvid that a row's record carries, read from as little of the line as will show it.
QString zv_table::zvid_of_row(qint64 row)
{
    if (m_keep_plain_cache && m_block_number == row / m_rows_per_block) {
        const auto cached = m_plain_rows.constFind(row - m_block_number * m_rows_per_block);
        if (cached != m_plain_rows.constEnd()) {
            return zv_string(cached.value()).get_string(QLatin1String(zvid_name));
        }
    }
    QByteArray bytes;
    if (!stored_line(row, bytes)) {
        return QString();
    }
    if (bytes.startsWith(marker_bytes) && bytes.size() > marker_size + k_prefix_characters &&
        !m_cipher.m_not_initialised) {
        const QString front =
            QString::fromUtf8(m_cipher.decrypt_to_array(bytes.mid(marker_size, k_prefix_characters)));
        const int open = front.indexOf(QLatin1String(id_tag));
        if (open >= 0 && front.indexOf(QLatin1String("</zvid>"), open) >= 0) {
            return zv_string(front).get_string(QLatin1String(zvid_name));
        }
    }
    return zv_string(decode_stored(bytes)).get_string(QLatin1String(zvid_name));
}

// False when the index sends the zvid to a row that holds no record of that zvid. A line that cannot be
// read proves nothing either way.
bool zv_table::row_holds(qint64 row, const QString& zvid)
{
    if (row >= 0 && size_t(row) < m_checked_rows.size() && m_checked_rows[size_t(row)]) {
        return true;
    }
    const qint64 block = row / m_rows_per_block;
    const s_block_lines* lines = block_lines(block);
    if (!lines) {
        return true;
    }
    if (row < 0 || row >= m_row_count || row - block * m_rows_per_block >= lines->lines) {
        return false;
    }
    QByteArray bytes;
    if (!stored_line(row, bytes)) {
        return true;
    }
    const bool holds = zvid_of_row(row) == zvid;
    if (holds && size_t(row) < m_checked_rows.size()) {
        m_checked_rows[size_t(row)] = true;
    }
    return holds;
}

// Where each row's line lies in its block file, for the blocks whose lines are known as they are in
// their files (0 for the others): the places file keeps them, so that an opening reads one line.
std::vector<quint64> zv_table::line_places() const
{
    std::vector<quint64> places(size_t(qMax<qint64>(m_row_count, 0)), 0);
    for (const auto& known : m_blocks) {
        const s_block_lines& lines = known.second;
        if (lines.is_held) {
            continue;
        }
        const qint64 first = known.first * m_rows_per_block;
        const qint64 count = qMin<qint64>(qint64(lines.starts.size()), m_rows_per_block);
        for (qint64 i = 0; i < count && size_t(first + i) < places.size(); ++i) {
            places[size_t(first + i)] =
                zv_table_places::line_place(lines.starts[size_t(i)], lines.lengths[size_t(i)]);
        }
    }
    return places;
}

// The record of row read from its line alone, where the places file says it lies: the bytes there must
// be a whole line of the block file as it is now, and hold the record of zvid.
bool zv_table::read_placed_line(qint64 row, quint64 line, const QString& zvid, QString& record)
{
    const qint64 block = row / m_rows_per_block;
    // A second read in a row from one block reads it whole, as the next rows will likely be wanted too.
    const bool again = block == m_placed_block;
    m_placed_block = block;
    if (again || line == 0 || m_keep_plain_cache || m_snapshot_taken || row >= m_row_count ||
        m_blocks.find(block) != m_blocks.end() || m_journal_lines.contains(row)) {
        return false;
    }
    const qint64 start = qint64(line >> 32);
    const qint32 length = qint32(line & 0xffffffffU);
    const QByteArray& separator = separator_bytes();
    const qint64 from = qMax<qint64>(0, start - separator.size());
    const int fd = block_fd(block);
    if (fd < 0) {
        return false;
    }
    // The line, the separator before it and the one after it, or the end of the file.
    const qint64 end = (start - from) + length;
    QByteArray bytes;
    const qint64 wanted = read_up_to(fd, from, qint32(end + separator.size()), bytes);
    if (wanted < end || (start > 0 && !bytes.startsWith(separator)) ||
        (wanted > end &&
         (wanted != end + separator.size() ||
          memcmp(bytes.constData() + end, separator.constData(), size_t(separator.size())) != 0))) {
        return false;
    }
    const QByteArray stored = bytes.mid(int(start - from), length);
    if (!reads_back_whole(stored)) {
        return false;
    }
    const QString text = decode_stored(stored);
    if (text.isEmpty() || zv_string(text).get_string(QLatin1String(zvid_name)) != zvid) {
        return false;
    }
    record = text;
    return true;
}
