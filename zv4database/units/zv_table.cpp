// Opening a table: its blocks, its index and free rows, the journal of changes not yet in the blocks,
// and the other table objects and downloads that share its folder.
#include "zv_table.h"

#include "zv_string.h"
#include "zv_table_files.h"
#include "zv_table_places.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zv_table_files;
using zv_table_places::zvid_hash;

namespace {

const int k_checkpoint_delay_ms = 1000;
int g_checkpoint_delay_ms = k_checkpoint_delay_ms;
// How long a reader waits for a writer's checkpoint to end before it opens empty.
const int k_state_wait_ms = 10000;
int g_state_wait_ms = k_state_wait_ms;
// How long the writer waits for readers to let go of its files at an opening and at a checkpoint that
// runs to its end before returning; a checkpoint of the event loop does not wait at all.
const int k_writer_wait_ms = 3000;

// The table object of this process that has each folder open, by its absolute table path.
QMutex g_registry_mutex;
QHash<QString, zv_table*> g_owners;

// Blocks written by a download, with the zvid of each line: a null text where the line must be decoded
// to learn it, an empty one for a free line; and the length of each line, when the file's bytes are its
// lines as read. Valid while the file keeps its size, time and inode.
struct s_downloaded_block
{
    qint64 size = 0;
    qint64 changed_ns = 0;
    quint64 inode = 0;
    QStringList zvids;
    std::vector<qint32> lengths;
};
// Enough of an enciphered line to hold the zvid at the front of a record: a multiple of 16 characters,
// so that both Base64 layers decode whole groups.
const int k_zvid_front_characters = 128;
QHash<QString, s_downloaded_block> g_downloaded;

bool file_identity(const QString& path, qint64& size, qint64& changed_ns, quint64& inode)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    size = qint64(info.st_size);
    changed_ns = qint64(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    inode = quint64(info.st_ino);
    return true;
}

QString table_path_of(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return QFileInfo(folder).absoluteFilePath() + QLatin1Char('/') + QFileInfo(folder).fileName();
}

// The index file as QDataStream writes a QHash<QString, qint64>, read without the stream's overhead;
// false for a file that is cut short or names a zvid twice.
bool parse_index(const QByteArray& bytes, QHash<QString, qint64>& index)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 4) {
        return false;
    }
    const quint32 count = qFromBigEndian<quint32>(data);
    // Each entry takes at least 12 bytes: a count that the file cannot hold is damage, not a size.
    if (qint64(count) > (size - 4) / 12) {
        return false;
    }
    index.reserve(int(count));
    qint64 at = 4;
    for (quint32 i = 0; i < count; ++i) {
        if (at + 4 > size) {
            return false;
        }
        const quint32 length = qFromBigEndian<quint32>(data + at);
        at += 4;
        QString zvid;
        if (length != 0xffffffffU) {
            if ((length & 1U) != 0 || at + qint64(length) + 8 > size) {
                return false;
            }
            zvid.resize(int(length / 2));
            qFromBigEndian<quint16>(data + at, qsizetype(length / 2), zvid.data());
            at += length;
        } else if (at + 8 > size) {
            return false;
        }
        const qint64 row = qFromBigEndian<qint64>(data + at);
        at += 8;
        index.insert(zvid, row);
    }
    return quint32(index.size()) == count;
}

// For look-ups in an index file found sound: each place holds the high half of a zvid's hash and the
// offset of its entry (0 for none), open addressing, at most half the places taken. False when a zvid
// is named twice.
bool place_index_entries(const QByteArray& bytes, std::vector<quint64>& places)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 count = qFromBigEndian<quint32>(data);
    size_t size = 16;
    while (size < 2 * size_t(count)) {
        size *= 2;
    }
    // The hashes first, in the file's order: the places they lead to are then fetched ahead of use,
    // not waited for one by one.
    std::vector<quint64> hashes(count);
    std::vector<quint32> entries(count);
    quint32 at = 4;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        hashes[i] = zvid_hash(data + at + 4, length);
        entries[i] = at;
        at += 4 + length + 8;
    }
    places.assign(size, 0);
    const size_t mask = size - 1;
    const quint32 ahead = 16;
    for (quint32 i = 0; i < count; ++i) {
        if (i + ahead < count) {
            __builtin_prefetch(&places[size_t(hashes[i + ahead]) & mask], 1);
        }
        const quint64 tag = hashes[i] >> 32;
        const quint32 entry = entries[i];
        const quint32 length = qFromBigEndian<quint32>(data + entry);
        size_t place = size_t(hashes[i]) & mask;
        for (; places[place] != 0; place = (place + 1) & mask) {
            const quint32 other = quint32(places[place]);
            if ((places[place] >> 32) == tag && qFromBigEndian<quint32>(data + other) == length &&
                memcmp(data + other + 4, data + entry + 4, length) == 0) {
                return false;
            }
        }
        places[place] = (tag << 32) | entry;
    }
    return true;
}

// The index file checked on its bytes, in one pass and without building the index: every entry whole, no
// zvid empty, every row named once and inside the table, no row both indexed and free. Gives the number of
// entries. A zvid named twice is found when the index is built from the bytes.
bool index_file_is_sound(const QByteArray& bytes, qint64 row_count, const QList<qint64>& free_rows,
                         quint32& count)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 4) {
        return false;
    }
    count = qFromBigEndian<quint32>(data);
    // Each entry takes at least 12 bytes: a count that the file cannot hold is damage, not a size.
    if (qint64(count) > (size - 4) / 12) {
        return false;
    }
    std::vector<bool> used(size_t(qMax<qint64>(row_count, 0)), false);
    qint64 at = 4;
    for (quint32 i = 0; i < count; ++i) {
        if (at + 4 > size) {
            return false;
        }
        const quint32 length = qFromBigEndian<quint32>(data + at);
        at += 4;
        // No zvid (a null text) and an empty one are both damage.
        if (length == 0 || length == 0xffffffffU || (length & 1U) != 0 || at + qint64(length) + 8 > size) {
            return false;
        }
        at += length;
        const qint64 row = qFromBigEndian<qint64>(data + at);
        at += 8;
        if (row < 0 || row >= row_count || used[size_t(row)]) {
            return false;
        }
        used[size_t(row)] = true;
    }
    for (const qint64 row : free_rows) {
        if (row < 0) {
            return false;
        }
        if (row < row_count) {
            if (used[size_t(row)]) {
                return false;
            }
            used[size_t(row)] = true;
        }
    }
    // A free row beyond the rows of the table is reused only once the table has grown to it.
    QList<qint64> beyond;
    for (const qint64 row : free_rows) {
        if (row >= row_count) {
            if (beyond.contains(row)) {
                return false;
            }
            beyond.append(row);
        }
    }
    return true;
}

// The free-row file: reading stops at the end of the data.
void parse_free_rows(const QByteArray& bytes, QList<qint64>& rows)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < 4) {
        return;
    }
    const qint32 count = qFromBigEndian<qint32>(data);
    const qint64 available = (bytes.size() - 4) / 8;
    const qint64 wanted = qMin<qint64>(qMax(count, 0), available);
    rows.reserve(int(wanted));
    for (qint64 i = 0; i < wanted; ++i) {
        rows.append(qFromBigEndian<qint64>(data + 4 + 8 * i));
    }
}

} // namespace

zv_table::zv_table(QObject* parent, const QString folder, const qint64 rows_per_block,
                   const QString id_prefix, const e_encryption_type encryption_type,
                   const bool keep_plain_cache)
    : QObject(parent), m_table_path(folder), m_extension(QStringLiteral(".zvdb")), m_id_prefix(id_prefix),
      m_rows_per_block(rows_per_block), m_encryption_type(encryption_type),
      m_keep_plain_cache(keep_plain_cache), m_marker_bytes(marker_bytes), m_id_tag_bytes(id_tag)
{
    m_cipher.initialize();
    m_id_tag_matcher.setPattern(QLatin1String(id_tag));
    m_marker_matcher.setPattern(marker());
    if (m_rows_per_block < 1) {
        log_table(QStringLiteral("Table given a number of rows per block that is not positive: ") + folder);
        m_rows_per_block = 1;
    }
    m_checkpoint_timer.setSingleShot(true);
    m_checkpoint_timer.setInterval(g_checkpoint_delay_ms);
    connect(&m_checkpoint_timer, &QTimer::timeout, this, [this]() { checkpoint_in_background(); });

    while (m_table_path.size() > 1 && m_table_path.endsWith(QLatin1Char('/'))) {
        m_table_path.chop(1);
    }
    if (!make_folder(m_table_path, m_unsynced_parents)) {
        zv_string log;
        log.log_event(sev_fatal,
                      QStringLiteral("Database table does not exist, and cannot be created ") + folder,
                      event_shared_classes);
        qFatal("Database stopped because table does not exist");
    }
    const QString folder_path = m_table_path;
    m_table_path += QLatin1Char('/') + QFileInfo(m_table_path).fileName();

    // One table object per folder in this process: an older one writes what it holds and lets go.
    zv_table* older = nullptr;
    {
        QMutexLocker lock(&g_registry_mutex);
        older = g_owners.value(table_path_of(folder_path));
    }
    if (older) {
        older->let_go();
    }
    {
        QMutexLocker lock(&g_registry_mutex);
        g_owners.insert(table_path_of(folder_path), this);
    }
    // One process per folder: a second one only reads.
    m_lock_fd = ::open(QFile::encodeName(folder_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lock_fd >= 0 && ::flock(m_lock_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_lock_fd);
        m_lock_fd = -1;
        m_read_only = true;
        log_table(QStringLiteral("Table is open in another program and is only read here: ") + m_table_path);
    }
    if (m_cipher.m_not_initialised) {
        log_table(QStringLiteral("Table opened without a working cipher: enciphered records cannot be read "
                                 "and no change is stored. Path: ") +
                  m_table_path);
    }
    // The files as one whole: a writer changes several of them only while it holds the state lock, and
    // a reader reads all of them while it holds the lock shared.
    m_state_lock_fd = ::open(QFile::encodeName(m_table_path + QLatin1String(lock_suffix)).constData(),
                             (m_read_only ? O_RDONLY : O_RDWR) | O_CREAT | O_CLOEXEC, 0644);
    if (m_state_lock_fd < 0) {
        log_table(QStringLiteral("Table could not open its lock file: ") + m_table_path);
    }
    if (m_read_only) {
        if (!lock_state_shared()) {
            // Left empty: a reader that cannot see a whole state reads nothing.
            log_table(QStringLiteral("Table is being written by another program and could not be read "
                                     "whole; it opens empty here: ") +
                      m_table_path);
            return;
        }
        count_blocks();
        take_snapshot();
        replay_journal();
        ::flock(m_state_lock_fd, LOCK_UN);
    } else {
        if (!lock_state(true)) {
            // A reader that stopped (or hangs) while it read the files would hold up the opening for
            // good. The table opens without it: what the opening changes goes into the journal, and
            // its checkpoint waits until the files are let go.
            log_table(QStringLiteral("Table files are held by another program that reads them and does "
                                     "not let go; the table opens without waiting for it: ") +
                      m_table_path);
        }
        if (open_by_places()) {
            m_leftovers_due = true;
            m_fingerprint_ahead = fingerprint_ahead(m_table_path);
        } else {
            count_blocks(true);
            replay_journal();
        }
        unlock_state();
    }
    // What a download left for this folder has served its turn, used or not.
    QMutexLocker lock(&g_registry_mutex);
    const QString prefix = QFileInfo(m_table_path).absoluteFilePath();
    for (auto it = g_downloaded.begin(); it != g_downloaded.end();) {
        it = it.key().startsWith(prefix) ? g_downloaded.erase(it) : std::next(it);
    }
}

zv_table::~zv_table()
{
    m_checkpoint_timer.stop();
    stop_background();
    if (!m_released && !m_read_only) {
        checkpoint(true);
    }
    forget_current_block();
    if (m_journal_fd >= 0) {
        ::close(m_journal_fd);
    }
    if (m_lock_fd >= 0) {
        ::close(m_lock_fd);
    }
    if (m_state_lock_fd >= 0) {
        ::close(m_state_lock_fd);
    }
    QMutexLocker lock(&g_registry_mutex);
    const QString key = table_path_of(QFileInfo(m_table_path).path());
    if (g_owners.value(key) == this) {
        g_owners.remove(key);
    }
}

void zv_table::let_go()
{
    checkpoint(true);
    forget_current_block();
    m_released = true;
    if (m_lock_fd >= 0) {
        ::close(m_lock_fd);
        m_lock_fd = -1;
    }
}

bool zv_table::lock_state(bool wait)
{
    if (m_state_lock_fd < 0 || m_state_locks > 0) {
        ++m_state_locks;
        return true;
    }
    // Once readers have held the files past a wait, later attempts do not wait again until they are had.
    const int wait_ms = wait && !m_state_lock_held_up ? k_writer_wait_ms : 0;
    QElapsedTimer waited;
    waited.start();
    while (::flock(m_state_lock_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            // No lock to be had on this file system: the files are written as they stand.
            break;
        }
        if (waited.elapsed() >= wait_ms) {
            m_state_lock_held_up = true;
            return false;
        }
        ::usleep(2000);
    }
    m_state_lock_held_up = false;
    m_state_locks = 1;
    return true;
}

void zv_table::unlock_state()
{
    if (m_state_lock_fd >= 0 && m_state_locks > 0 && --m_state_locks == 0) {
        ::flock(m_state_lock_fd, LOCK_UN);
    }
}

bool zv_table::lock_state_shared()
{
    if (m_state_lock_fd < 0) {
        // No lock file to be had (a folder this program may not write): read as it stands.
        return true;
    }
    QElapsedTimer waited;
    waited.start();
    while (::flock(m_state_lock_fd, LOCK_SH | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() > g_state_wait_ms) {
            return false;
        }
        ::usleep(2000);
    }
    return true;
}

void zv_table::set_state_wait(int milliseconds)
{
    g_state_wait_ms = milliseconds > 0 ? milliseconds : k_state_wait_ms;
}

void zv_table::set_checkpoint_delay(int milliseconds)
{
    g_checkpoint_delay_ms = milliseconds > 0 ? milliseconds : k_checkpoint_delay_ms;
}

// Every block file as it is now: a reader's rows stay those of the state it opened, whatever the
// writer puts in place after.
void zv_table::take_snapshot()
{
    m_snapshot_taken = true;
    for (qint64 b = 0; b < m_block_count; ++b) {
        QByteArray bytes;
        if (read_whole_file(block_path(b), bytes)) {
            m_snapshot.emplace(b, bytes);
        }
    }
}

bool zv_table::read_block_file(qint64 block, QByteArray& bytes)
{
    if (!m_snapshot_taken) {
        return read_whole_file(block_path(block), bytes);
    }
    const auto it = m_snapshot.find(block);
    if (it == m_snapshot.end()) {
        return false;
    }
    bytes = it->second;
    return true;
}

QString zv_table::block_path(qint64 block) const
{
    return m_table_path + QString::number(block) + m_extension;
}

// A file that a write or a download of this table was making when the program stopped.
bool zv_table::is_leftover(const dirent& entry, const QByteArray& prefix, const QByteArray& extension)
{
    const size_t length = strlen(entry.d_name);
    if (entry.d_type == DT_DIR || length < size_t(prefix.size()) ||
        memcmp(entry.d_name, prefix.constData(), size_t(prefix.size())) != 0) {
        return false;
    }
    const QByteArray name = QByteArray::fromRawData(entry.d_name, int(length));
    return name.endsWith(QByteArray(temporary_suffix)) || name.endsWith(extension + download_suffix);
}

// An opening through the places file lists no folder; the first checkpoint that writes removes what
// crashed writes left instead, before it makes any file of its own.
void zv_table::remove_crash_leftovers()
{
    m_leftovers_due = false;
    const QFileInfo info(m_table_path);
    const QByteArray prefix = QFile::encodeName(info.fileName());
    const QByteArray extension = QFile::encodeName(m_extension);
    QStringList leftovers;
    if (DIR* folder = ::opendir(QFile::encodeName(info.path()).constData())) {
        while (const dirent* entry = ::readdir(folder)) {
            if (is_leftover(*entry, prefix, extension)) {
                leftovers.append(info.path() + QLatin1Char('/') + QFile::decodeName(entry->d_name));
            }
        }
        ::closedir(folder);
    }
    for (const QString& leftover : qAsConst(leftovers)) {
        remove_file(leftover);
    }
}

// The blocks are the files numbered from 0 up to the first gap; one listing of the folder finds them,
// and with remove_leftovers the files that a write or a download was making when the program stopped.
void zv_table::count_blocks(bool remove_leftovers)
{
    const QFileInfo info(m_table_path);
    const QByteArray prefix = QFile::encodeName(info.fileName());
    const QByteArray extension = QFile::encodeName(m_extension);
    QStringList leftovers;
    std::vector<bool> present;
    if (DIR* folder = ::opendir(QFile::encodeName(info.path()).constData())) {
        while (const dirent* entry = ::readdir(folder)) {
            const char* name = entry->d_name;
            const size_t length = strlen(name);
            if (remove_leftovers && is_leftover(*entry, prefix, extension)) {
                leftovers.append(info.path() + QLatin1Char('/') + QFile::decodeName(name));
                continue;
            }
            if (length <= size_t(prefix.size() + extension.size()) ||
                memcmp(name, prefix.constData(), size_t(prefix.size())) != 0 ||
                memcmp(name + length - size_t(extension.size()), extension.constData(),
                       size_t(extension.size())) != 0) {
                continue;
            }
            const char* digits = name + prefix.size();
            const size_t digit_count = length - size_t(prefix.size() + extension.size());
            if (digit_count > 7 || (digit_count > 1 && digits[0] == '0')) {
                continue;
            }
            qint64 number = 0;
            bool all_digits = true;
            for (size_t i = 0; i < digit_count; ++i) {
                all_digits = all_digits && digits[i] >= '0' && digits[i] <= '9';
                number = number * 10 + (digits[i] - '0');
            }
            if (!all_digits || number >= max_blocks) {
                continue;
            }
            // A link that leads nowhere is no file.
            if (entry->d_type == DT_LNK &&
                !QFileInfo::exists(info.path() + QLatin1Char('/') + QFile::decodeName(name))) {
                continue;
            }
            if (size_t(number) >= present.size()) {
                present.resize(size_t(number) + 1, false);
            }
            present[size_t(number)] = true;
        }
        ::closedir(folder);
    }
    for (const QString& leftover : qAsConst(leftovers)) {
        remove_file(leftover);
    }
    m_block_count = 0;
    while (size_t(m_block_count) < present.size() && present[size_t(m_block_count)]) {
        ++m_block_count;
    }
    count_rows();
}

// The rows of the blocks: all of each block's but the last one's, which may be shorter.
void zv_table::count_rows()
{
    m_row_count = 0;
    if (m_block_count > 0) {
        const qint64 last = m_block_count - 1;
        if (const s_block_lines* lines = block_lines(last)) {
            m_row_count = last * m_rows_per_block + qMin<qint64>(lines->file_lines, m_rows_per_block);
        } else {
            // New records go to a block of their own rather than near lines that could not be read.
            m_row_count = m_block_count * m_rows_per_block;
        }
    }
}

// Reads the free rows and checks the index file; false when they cannot be trusted and must be rebuilt
// from the blocks. The index itself is built from the file's bytes when it is first needed.
bool zv_table::load_index()
{
    m_index_written = false;
    m_index.clear();
    forget_unparsed_index();
    m_free_rows.clear();
    const QString free_path = m_table_path + QLatin1String(free_suffix);
    QByteArray bytes;
    if (QFileInfo::exists(free_path)) {
        if (!read_whole_file(free_path, bytes)) {
            log_table(QStringLiteral("The unused file was found but could not be read: ") + m_table_path);
        } else {
            parse_free_rows(bytes, m_free_rows);
        }
    }
    for (const qint64 row : qAsConst(m_free_rows)) {
        if (row >= (m_block_count + 1) * m_rows_per_block) {
            log_table(QStringLiteral("The hash file failed a check of unused rows and has been recreated: ") +
                      m_table_path);
            return false;
        }
    }
    const QString hash_path = m_table_path + QLatin1String(index_suffix);
    if (!QFileInfo::exists(hash_path)) {
        return true;
    }
    // Read, not mapped: another program that cuts the file short or rewrites it while the table is open
    // changes nothing of what the table checked here.
    bytes.clear();
    if (!read_whole_file(hash_path, bytes)) {
        log_table(QStringLiteral("The hash file was found but could not be read: ") + m_table_path);
        return true;
    }
    quint32 count = 0;
    if (!index_file_is_sound(bytes, m_row_count, m_free_rows, count)) {
        if (count > 0) {
            log_table(QStringLiteral("The hash file failed a check of its rows and has been recreated: ") +
                      m_table_path);
        }
        return false;
    }
    if (count > 0) {
        m_unparsed_index = bytes;
        m_index_scanned = false;
    }
    return true;
}

bool zv_table::open_by_places()
{
    using namespace zv_table_places;
    // A journal holds changes that the index files do not: they are replayed on the index itself.
    if (QFileInfo::exists(m_table_path + QLatin1String(journal_suffix))) {
        return false;
    }
    s_identity index_identity;
    if (!identity_of(m_table_path + QLatin1String(index_suffix), index_identity)) {
        return false;
    }
    auto places = std::make_unique<zv_places_reader>();
    bool damaged = false;
    if (!places->open(m_table_path + QLatin1String(places_suffix), index_identity, damaged)) {
        if (damaged) {
            log_table(QStringLiteral("The places file failed a check and is not used: ") + m_table_path);
        }
        return false;
    }
    const s_blocks& blocks = places->blocks();
    if (places->count() == 0 || blocks.rows_per_block != m_rows_per_block || blocks.blocks <= 0 ||
        blocks.blocks > max_blocks) {
        return false;
    }
    const QString free_path = m_table_path + QLatin1String(free_suffix);
    s_identity free_identity;
    const bool has_free = identity_of(free_path, free_identity);
    QByteArray free_bytes;
    if ((has_free && !read_whole_file(free_path, free_bytes)) ||
        free_rows_fingerprint(has_free, free_bytes) != blocks.free_rows_fingerprint) {
        return false;
    }
    QList<qint64> free_rows;
    parse_free_rows(free_bytes, free_rows);
    for (const qint64 row : qAsConst(free_rows)) {
        if (row < 0 || row >= (blocks.blocks + 1) * m_rows_per_block) {
            return false;
        }
    }
    // The blocks end where they ended when the file was made.
    s_identity last;
    if (!identity_of(block_path(blocks.blocks - 1), last) ||
        ::access(QFile::encodeName(block_path(blocks.blocks)).constData(), F_OK) == 0) {
        return false;
    }
    m_block_count = blocks.blocks;
    if (blocks.rows >= 0 && last == blocks.last_block) {
        m_row_count = blocks.rows;
    } else {
        count_rows();
    }
    if (qint64(places->count()) > m_row_count) {
        return false;
    }
    m_index.clear();
    forget_unparsed_index();
    m_free_rows = free_rows;
    m_places_free_rows = free_rows;
    m_places_rows = m_row_count;
    m_places = std::move(places);
    m_index_written = true;
    m_index_incomplete = false;
    m_checked_rows.assign(size_t(m_row_count), false);
    m_base_row_count = m_row_count;
    return true;
}

void zv_table::take_whole_index()
{
    using namespace zv_table_places;
    const std::unique_ptr<zv_places_reader> places = std::move(m_places);
    if (!places) {
        return;
    }
    const QString hash_path = m_table_path + QLatin1String(index_suffix);
    QByteArray bytes;
    s_identity before;
    s_identity after;
    quint32 count = 0;
    // The file the places were made from, as it was when the table opened.
    if (identity_of(hash_path, before) && before == places->index_identity() &&
        read_whole_file(hash_path, bytes) && identity_of(hash_path, after) && after == before &&
        index_file_is_sound(bytes, m_places_rows, m_places_free_rows, count) && count == places->count()) {
        m_unparsed_index = bytes;
        m_index_scanned = false;
        m_places_free_rows.clear();
        return;
    }
    m_places_free_rows.clear();
    log_table(QStringLiteral("The hash file failed a check of its rows and has been recreated: ") +
              m_table_path);
    repair_index(false);
}

bool zv_table::placed_row(const QString& zvid, const uchar* key, quint32 length, qint64& row, quint64* line)
{
    std::vector<zv_table_places::s_place> rows;
    if (!m_places->candidates(key, length, rows)) {
        log_table(QStringLiteral("The places file failed a check of a page and is not used: ") +
                  m_table_path);
        return false;
    }
    if (rows.empty()) {
        row = -1;
        return true;
    }
    // Another zvid of the same tag, or a row that holds another record: the index file decides.
    if (rows.size() == 1 && (line || row_holds(rows.front().row, zvid))) {
        row = rows.front().row;
        if (line) {
            *line = rows.front().line;
        }
        return true;
    }
    return false;
}

bool zv_table::index_is_empty() const
{
    return m_unparsed_index.isNull() && m_index.isEmpty();
}

bool zv_table::parse_unparsed_index()
{
    if (m_unparsed_index.isNull()) {
        return true;
    }
    const bool whole = parse_index(m_unparsed_index, m_index);
    for (const QString& zvid : qAsConst(m_unindexed)) {
        m_index.remove(zvid);
    }
    for (auto it = m_added.constBegin(); it != m_added.constEnd(); ++it) {
        m_index.insert(it.key(), it.value());
    }
    forget_unparsed_index();
    if (!whole) {
        m_index.clear();
        log_table(QStringLiteral("The hash file named a zvid twice and has been recreated: ") + m_table_path);
    }
    return whole;
}

void zv_table::unindex(const QString& zvid)
{
    if (m_unparsed_index.isNull() && !m_places) {
        m_index.remove(zvid);
    } else {
        m_added.remove(zvid);
        m_unindexed.insert(zvid);
    }
}

void zv_table::index_new(const QString& zvid, qint64 row)
{
    if (m_unparsed_index.isNull() && !m_places) {
        m_index.insert(zvid, row);
    } else {
        m_added.insert(zvid, row);
    }
}

void zv_table::forget_unparsed_index()
{
    m_unindexed.clear();
    m_added.clear();
    m_places.reset();
    m_unparsed_index = QByteArray();
    std::vector<quint64>().swap(m_index_places);
}

qint64 zv_table::indexed_row(const QString& zvid, quint64* line)
{
    if (!m_added.isEmpty()) {
        const auto added = m_added.constFind(zvid);
        if (added != m_added.constEnd()) {
            return added.value();
        }
    }
    if (!m_unindexed.isEmpty() && m_unindexed.contains(zvid)) {
        return -1;
    }
    if (m_unparsed_index.isNull() && !m_places) {
        return m_index.value(zvid, -1);
    }
    QVarLengthArray<uchar, 128> key(2 * zvid.size());
    for (int i = 0; i < zvid.size(); ++i) {
        qToBigEndian(zvid.at(i).unicode(), key.data() + 2 * i);
    }
    const auto length = quint32(key.size());
    if (m_places) {
        qint64 row = -1;
        if (placed_row(zvid, key.constData(), length, row, line)) {
            return row;
        }
        take_whole_index();
        if (m_unparsed_index.isNull()) {
            return index().value(zvid, -1);
        }
    }
    const auto* data = reinterpret_cast<const uchar*>(m_unparsed_index.constData());
    if (m_index_places.empty() && !m_index_scanned) {
        // The first look-up reads the entries in order, which costs less than placing them all; the
        // places are made for the next one. A zvid found twice is left to them.
        m_index_scanned = true;
        const quint32 count = qFromBigEndian<quint32>(data);
        qint64 found = -1;
        bool twice = false;
        quint32 at = 4;
        for (quint32 i = 0; i < count; ++i) {
            const quint32 entry_length = qFromBigEndian<quint32>(data + at);
            if (entry_length == length && memcmp(data + at + 4, key.constData(), length) == 0) {
                twice = found >= 0;
                found = qFromBigEndian<qint64>(data + at + 4 + length);
            }
            at += 4 + entry_length + 8;
        }
        if (!twice) {
            return found;
        }
    }
    if (m_index_places.empty() && !place_index_entries(m_unparsed_index, m_index_places)) {
        // A zvid named twice: the index is rebuilt.
        return index().value(zvid, -1);
    }
    const quint64 hash = zvid_hash(key.constData(), length);
    const size_t mask = m_index_places.size() - 1;
    for (size_t place = size_t(hash) & mask; m_index_places[place] != 0; place = (place + 1) & mask) {
        const quint32 at = quint32(m_index_places[place]);
        if ((m_index_places[place] >> 32) == (hash >> 32) && qFromBigEndian<quint32>(data + at) == length &&
            memcmp(data + at + 4, key.constData(), length) == 0) {
            return qFromBigEndian<qint64>(data + at + 4 + length);
        }
    }
    return -1;
}

QHash<QString, qint64>& zv_table::index()
{
    if (m_places) {
        take_whole_index();
    }
    if (!parse_unparsed_index()) {
        repair_index(false);
    }
    return m_index;
}

void zv_table::rebuild_index()
{
    m_index_written = false;
    m_index.clear();
    forget_unparsed_index();
    m_free_rows.clear();
    m_checked_rows.clear();
    m_index_incomplete = false;
    bool logged_undecodable = false;
    // The entries in row order, as the index file holds them: looked up from these bytes when no zvid
    // is named twice, else built into the index, where a later row of a zvid takes the place of an
    // earlier one.
    QByteArray entries(4, '\0');
    entries.reserve(int(qMin<qint64>(INT_MAX / 2, 4 + 96 * qMax<qint64>(m_row_count, 0))));
    std::vector<qint64> indexed;
    for (qint64 b = 0; b < m_block_count; ++b) {
        QStringList known = take_downloaded_block(b);
        s_block_lines* lines = block_lines(b);
        if (!lines) {
            // Never rewritten or freed: the lines stay in their file until it can be read again.
            m_index_incomplete = true;
            continue;
        }
        const bool last = b == m_block_count - 1;
        if ((!last && lines->file_lines != m_rows_per_block) || lines->file_lines > m_rows_per_block) {
            log_table(QStringLiteral("Chunk ") + QString::number(b) + QStringLiteral(" in table: ") +
                      m_table_path + QStringLiteral(" is not the correct size. It should be: ") +
                      QString::number(m_rows_per_block) + QStringLiteral(", but it is: ") +
                      QString::number(lines->file_lines));
            if (!last && lines->file_lines < m_rows_per_block && !m_read_only) {
                QList<QByteArray> padded;
                for (qint64 i = 0; i < lines->file_lines; ++i) {
                    QByteArray bytes;
                    stored_line(b * m_rows_per_block + i, bytes);
                    padded.append(bytes);
                }
                while (padded.size() < m_rows_per_block) {
                    padded.append(QByteArray());
                }
                const QByteArray content = padded.join(separator_bytes());
                if (replace_file(block_path(b), content, true)) {
                    close_block_fd(b);
                    m_blocks.erase(b);
                    forget_current_block();
                    known.clear();
                    lines = block_lines(b);
                    if (!lines) {
                        m_index_incomplete = true;
                        continue;
                    }
                } else {
                    log_table(QStringLiteral(
                                  "Table write_block asked to write a file that could not be written: ") +
                              m_table_path + QString::number(b));
                }
            }
        }
        if (known.size() != lines->file_lines) {
            known.clear();
        }

        // Lines beyond the rows of their block would take the numbers of the next block's rows.
        const qint64 count = qMin<qint64>(lines->file_lines, m_rows_per_block);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 row = b * m_rows_per_block + i;
            QString zvid;
            if (!known.isEmpty() && !known.at(int(i)).isNull()) {
                zvid = known.at(int(i));
                if (zvid.isEmpty()) {
                    m_free_rows.append(row);
                    continue;
                }
            } else {
                QByteArray bytes;
                stored_line(row, bytes);
                if (bytes.isEmpty()) {
                    m_free_rows.append(row);
                    continue;
                }
                const QString text = decode_stored(bytes);
                if (text.isEmpty()) {
                    if (bytes == marker_bytes) {
                        m_free_rows.append(row);
                    } else if (m_cipher.m_not_initialised && m_marker_bytes.indexIn(bytes) >= 0) {
                        // Readable again once the cipher works: an index without it must never be kept.
                        m_index_incomplete = true;
                        if (!logged_undecodable) {
                            logged_undecodable = true;
                            log_table(QStringLiteral("Lines of the table could not be deciphered; its index "
                                                     "is not saved. Path: ") +
                                      m_table_path);
                        }
                    } else {
                        // Kept as it stands: its row is neither indexed nor reused.
                        log_table(
                            QStringLiteral("Line in table could not be decoded and has been kept. Path: ") +
                            m_table_path + QStringLiteral(" Row: ") + QString::number(row));
                    }
                    continue;
                }
                zvid = zv_string(text).get_string(QLatin1String(zvid_name));
                if (zvid.isEmpty()) {
                    log_table(QStringLiteral("Line in table found without zvid. Path: ") + m_table_path +
                              QStringLiteral(" Row: ") + QString::number(row) + QStringLiteral(" Line: ") +
                              text.left(200));
                    continue;
                }
                if (m_keep_plain_cache) {
                    if (m_block_number != b) {
                        m_plain_rows.clear();
                        m_block_number = b;
                    }
                    m_plain_rows.insert(i, text);
                }
            }
            const int at = entries.size();
            entries.resize(at + int(index_entry_size(zvid)));
            put_index_entry(reinterpret_cast<uchar*>(entries.data()) + at, zvid, row);
            indexed.push_back(row);
        }
    }
    m_checked_rows.assign(size_t(m_row_count), false);
    if (indexed.empty()) {
        return;
    }
    qToBigEndian(quint32(indexed.size()), entries.data());
    if (place_index_entries(entries, m_index_places)) {
        m_unparsed_index = entries;
        m_index_scanned = true;
        for (const qint64 row : indexed) {
            if (row < m_row_count) {
                m_checked_rows[size_t(row)] = true;
            }
        }
        return;
    }
    std::vector<quint64>().swap(m_index_places);
    parse_index(entries, m_index);
    for (auto it = m_index.constBegin(); it != m_index.constEnd(); ++it) {
        if (it.value() < m_row_count) {
            m_checked_rows[size_t(it.value())] = true;
        }
    }
}

QStringList zv_table::take_downloaded_block(qint64 block)
{
    s_downloaded_block found;
    {
        QMutexLocker lock(&g_registry_mutex);
        const auto it = g_downloaded.find(QFileInfo(block_path(block)).absoluteFilePath());
        if (it == g_downloaded.end()) {
            return QStringList();
        }
        found = std::move(it.value());
        g_downloaded.erase(it);
    }
    qint64 size = 0;
    qint64 changed = 0;
    quint64 inode = 0;
    if (!file_identity(block_path(block), size, changed, inode) || size != found.size ||
        changed != found.changed_ns || inode != found.inode) {
        return QStringList();
    }
    // Every zvid known: the lines are not read, so the file need not be either.
    const bool all_known = std::none_of(found.zvids.cbegin(), found.zvids.cend(),
                                        [](const QString& zvid) { return zvid.isNull(); });
    if (all_known && !m_snapshot_taken && size_t(found.zvids.size()) == found.lengths.size() &&
        m_blocks.find(block) == m_blocks.end()) {
        map_known_lines(block, QByteArray(), found.lengths);
    }
    return found.zvids;
}

void zv_table::repair_index(bool log_it)
{
    if (log_it) {
        log_table(
            QStringLiteral("The hash file named a row that holds another record and has been recreated: ") +
            m_table_path);
    }
    // The journal's lines stay where they are: the rebuild reads them as the rows' lines.
    const qint64 rows = m_row_count;
    const QHash<qint64, s_journal_line> pending = m_journal_lines;
    rebuild_index();
    // The rows below go into the index itself.
    parse_unparsed_index();
    m_index_written = false;
    // Rows that only the journal holds lie beyond the block files: index them as well.
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
        const qint64 row = it.key();
        if (row / m_rows_per_block < m_block_count && block_lines(row / m_rows_per_block) &&
            row - (row / m_rows_per_block) * m_rows_per_block <
                block_lines(row / m_rows_per_block)->file_lines) {
            continue;
        }
        QByteArray bytes;
        stored_line(row, bytes);
        const QString zvid = zv_string(decode_stored(bytes)).get_string(QLatin1String(zvid_name));
        if (zvid.isEmpty()) {
            if (!m_free_rows.contains(row)) {
                m_free_rows.append(row);
            }
        } else {
            m_index.insert(zvid, row);
        }
    }
    m_row_count = rows;
    m_checked_rows.assign(size_t(m_row_count), false);
    for (auto it = m_index.constBegin(); it != m_index.constEnd(); ++it) {
        if (it.value() < m_row_count) {
            m_checked_rows[size_t(it.value())] = true;
        }
    }
    if (!m_read_only && !m_released) {
        checkpoint(false);
    }
}

void zv_table::read_block(qint64 block)
{
    if (block == m_block_number && !m_block.isEmpty()) {
        return;
    }
    m_block.clear();
    m_plain_block.clear();
    const s_block_lines* lines = block_lines(block);
    if (!lines) {
        m_block_number = -1;
        return;
    }
    for (qint64 i = 0; i < lines->lines; ++i) {
        QByteArray bytes;
        stored_line(block * m_rows_per_block + i, bytes);
        m_block.append(QString::fromUtf8(bytes));
    }
    match_plain_cache();
    if (m_block_number != block) {
        m_plain_rows.clear();
    }
    m_block_number = block;
}

void zv_table::match_plain_cache()
{
    if (!m_keep_plain_cache) {
        return;
    }
    while (m_plain_block.size() < m_block.size()) {
        m_plain_block.append(QString());
    }
}

QString zv_table::decoded_line(int line)
{
    return line >= 0 && line < m_block.size() ? decrypt(m_block.at(line)) : QString();
}

// Every change is in the journal as soon as it is made; the block and index files follow at a checkpoint.
bool zv_table::write_block()
{
    return flush();
}

bool zv_table::save_hash()
{
    return flush();
}

bool zv_table::flush()
{
    return checkpoint(false);
}

QString zv_table::encrypt(QString record)
{
    switch (m_encryption_type) {
    case enc_plain:
        return record;
    case enc_cipher:
        return marker() + m_cipher.encrypt_string(record);
    case enc_base64:
        break;
    }
    return QString::fromLatin1(record.toUtf8().toBase64());
}

QString zv_table::decrypt(QString line)
{
    if (m_marker_matcher.indexIn(line) >= 0) {
        if (m_cipher.m_not_initialised) {
            return QString();
        }
        return m_cipher.decrypt_to_string(line.mid(marker_size).toUtf8());
    }
    if (m_id_tag_matcher.indexIn(line) >= 0) {
        return line;
    }
    // Read whole: a record that holds a zero character is stored in this form to keep all of it.
    const QByteArray bytes = QByteArray::fromBase64(line.toUtf8());
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

void zv_table::release_folder(const QString& folder)
{
    const QString key = table_path_of(folder);
    zv_table* owner = nullptr;
    {
        QMutexLocker lock(&g_registry_mutex);
        owner = g_owners.value(key);
    }
    if (owner) {
        owner->let_go();
        return;
    }
    // A journal left by a program that stopped: its changes go into the blocks before they are replaced.
    const QString journal = key + QLatin1String(journal_suffix);
    QFile file(journal);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray header = file.read(36);
        file.close();
        const bool readable =
            header.size() == 36 && header.startsWith("ZVJ1") &&
            qFromLittleEndian<quint32>(header.constData() + 32) == journal_check(header.constData(), 32) &&
            qFromLittleEndian<qint64>(header.constData() + 24) <= max_rows_per_block;
        if (readable) {
            const qint64 rows = qFromLittleEndian<qint64>(header.constData() + 24);
            QString plain_folder = folder;
            while (plain_folder.size() > 1 && plain_folder.endsWith(QLatin1Char('/'))) {
                plain_folder.chop(1);
            }
            // Applying it removes it; a journal that another program holds open stays where it is.
            zv_table recover(nullptr, plain_folder, qMax<qint64>(rows, 1), QString(), enc_plain, false);
        } else if (header.size() == 36) {
            const QString aside = keep_aside(journal);
            log_table(QStringLiteral("The journal of a released table could not be read") +
                      (aside.isEmpty() ? QStringLiteral(" and is left as it is: ") + journal
                                       : QStringLiteral(" and has been kept aside as: ") + aside));
        } else {
            remove_file(journal);
        }
    }
}

void zv_table::remember_downloaded_block(const QString& block_path, const QByteArray& bytes,
                                         const QStringList& texts, const zv_encrypt* cipher)
{
    s_downloaded_block block;
    if (!file_identity(block_path, block.size, block.changed_ns, block.inode)) {
        return;
    }
    // The lines as reading finds them; where they do not match the texts, only the zvids are kept.
    const bool mapped = line_lengths(bytes, block.lengths) && block.lengths.size() == size_t(texts.size());
    if (!mapped) {
        block.lengths.clear();
    }
    block.zvids.reserve(texts.size());
    const QByteArray marker(marker_bytes);
    qint64 start = 0;
    for (int i = 0; i < texts.size(); ++i) {
        QString text = texts.at(i);
        if (text.isNull() && mapped && cipher && !cipher->m_not_initialised) {
            const QByteArray line =
                QByteArray::fromRawData(bytes.constData() + start, block.lengths[size_t(i)]);
            if (line == marker) {
                text = QLatin1String("");
            } else if (line.startsWith(marker)) {
                // The front of the record is enough where it holds the whole zvid.
                if (line.size() > marker_size + k_zvid_front_characters) {
                    text = QString::fromUtf8(
                        cipher->decrypt_to_array(line.mid(marker_size, k_zvid_front_characters)));
                    const int open = text.indexOf(QLatin1String(id_tag));
                    if (open < 0 || text.indexOf(QLatin1String("</zvid>"), open) < 0) {
                        text.clear();
                    }
                }
                if (text.isEmpty()) {
                    text = cipher->decrypt_to_string(line.mid(marker_size));
                }
                // What cannot be deciphered is left to the rebuild, which reports it.
                if (text.isEmpty()) {
                    text = QString();
                }
            }
        }
        if (mapped) {
            start += block.lengths[size_t(i)] + separator_bytes().size();
        }
        if (text.isNull()) {
            block.zvids.append(QString());
        } else if (text.isEmpty()) {
            block.zvids.append(QLatin1String(""));
        } else {
            const QString zvid = zv_string(text).get_string(QLatin1String(zvid_name));
            // A line without zvid is left to the rebuild, which reports it.
            block.zvids.append(zvid.isEmpty() ? QString() : zvid);
        }
    }
    QMutexLocker lock(&g_registry_mutex);
    g_downloaded.insert(QFileInfo(block_path).absoluteFilePath(), block);
}
