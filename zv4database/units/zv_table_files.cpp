/*
 * Changes a table's files through POSIX calls, reports successful operations to an optional
 * observer, and takes fingerprints of the index files. A file is replaced by writing a sibling
 * with the temporary suffix, syncing it if asked, then renaming it over the old one. beside_writer
 * does the first half on several threads; its caller runs put_in_place once finish() has returned
 * true. A thread with keep_operations set stores its operations, to be told later through
 * tell_operations. Fingerprints come from whole buffers or from chunks, and both ways must agree
 * because fingerprint_now may return either.
 */
#include "zv_table_files.h"

#include "zv_string.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtEndian>

#include <atomic>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zv_table_files {

namespace {

// A plain pointer read without synchronisation, so it has to be set before any helper thread that
// makes operations starts. The sync hook below is atomic because helper threads load it while they
// run.
file_observer g_observer = nullptr;
std::atomic<sync_hook> g_sync_hook{nullptr};
// One per thread: setting it on a helper leaves the other threads telling the observer directly.
thread_local told_operations* t_kept = nullptr;

void before_sync()
{
    // Loaded once into a local, so a hook cleared by another thread between the test and the call
    // cannot turn into a call through null.
    if (const sync_hook hook = g_sync_hook.load()) {
        hook();
    }
}

// Asks the kernel for the name behind a descriptor, so that fd-based operations can be told by
// path. readlink adds no terminating zero, hence the explicit length; the result is empty when the
// link cannot be read.
QByteArray path_of_fd(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target);
    return length > 0 ? QByteArray(target, int(length)) : QByteArray();
}

// Callers test g_observer first, since the direct call at the end does not. That also means
// nothing is kept while no observer is set.
void tell(e_file_operation kind, const QByteArray& path, const QByteArray& target = QByteArray(),
          qint64 offset = 0, const QByteArray* bytes = nullptr)
{
    if (t_kept) {
        // The bytes are stored as a value here, because the caller's pointer is good only for the
        // length of this call.
        t_kept->push_back(s_told_operation{kind, path, target, offset, bytes ? *bytes : QByteArray()});
        return;
    }
    s_file_operation operation;
    operation.kind = kind;
    operation.path = path;
    operation.target = target;
    operation.offset = offset;
    operation.bytes = bytes;
    g_observer(operation);
}

} // namespace

void set_file_observer(file_observer observer)
{
    g_observer = observer;
}

void keep_operations(told_operations* into)
{
    t_kept = into;
}

// Calls the observer directly, not through tell(), so the operations are not kept a second time
// when the calling thread has a list set.
void tell_operations(const told_operations& operations)
{
    if (!g_observer) {
        return;
    }
    for (const s_told_operation& told : operations) {
        s_file_operation operation;
        operation.kind = told.kind;
        operation.path = told.path;
        operation.target = told.target;
        operation.offset = told.offset;
        // A write gets a non-null pointer even when it wrote nothing; the other kinds get null, as
        // they do when told directly.
        operation.bytes = told.kind == file_write ? &told.bytes : nullptr;
        g_observer(operation);
    }
}

void set_sync_hook(sync_hook hook)
{
    g_sync_hook.store(hook);
}

// flags must carry the access mode, such as O_WRONLY. Truncation empties a temporary file left by
// an earlier crash, and O_CLOEXEC keeps the descriptor out of programs started later. The caller
// owns the descriptor; a negative one means failure.
int create_file(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0 && g_observer) {
        tell(file_create, name);
    }
    return fd;
}

// Leaves the descriptor's write position where it was, so a caller that shortens a file and goes
// on writing must position it first.
bool truncate_file(int fd, qint64 size)
{
    if (::ftruncate(fd, off_t(size)) != 0) {
        return false;
    }
    if (g_observer) {
        tell(file_truncate, path_of_fd(fd), QByteArray(), size);
    }
    return true;
}

bool sync_data(int fd)
{
    before_sync();
    if (::fdatasync(fd) != 0) {
        return false;
    }
    if (g_observer) {
        tell(file_sync, path_of_fd(fd));
    }
    return true;
}

bool rename_file(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (std::rename(source.constData(), target.constData()) != 0) {
        return false;
    }
    if (g_observer) {
        tell(file_rename, source, target);
    }
    return true;
}

bool remove_file(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0) {
        return false;
    }
    if (g_observer) {
        tell(file_remove, name);
    }
    return true;
}

void log_table(const QString& text)
{
    zv_string log;
    log.log_event(sev_critical, text, event_shared_classes);
}

namespace {

// All of bytes to the open file, untold; false on any failure.
bool write_fully(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qint64 left = bytes.size();
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped. A signal
    // before any byte was written is retried; a result of zero counts as failure, or the loop
    // might never end.
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

} // namespace

bool write_all(int fd, const QByteArray& bytes)
{
    if (!write_fully(fd, bytes)) {
        return false;
    }
    if (g_observer) {
        // The start is worked back from the position after the write: 10 bytes that leave the
        // position at 110 are told as a write at offset 100.
        const qint64 end = qint64(::lseek(fd, 0, SEEK_CUR));
        tell(file_write, path_of_fd(fd), QByteArray(), end - bytes.size(), &bytes);
    }
    return true;
}

// With sync the content is on the disk before the rename, but the new name itself lasts through a
// power loss only after sync_folder on the folder.
bool replace_file(const QString& path, const QByteArray& data, bool sync)
{
    return write_beside(path, data, sync) && put_in_place(path);
}

bool write_beside(const QString& path, const QByteArray& data, bool sync)
{
    const QFileInfo info(path);
    // A rename needs rights on the folder, not on the file it replaces, so without this check a
    // read-only file would be replaced all the same.
    if (info.exists() && (!info.isFile() || !info.isWritable())) {
        return false;
    }
    const QString temporary = path + QLatin1String(temporary_suffix);
    const int fd = create_file(temporary, O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const bool ok = write_all(fd, data) && (!sync || sync_data(fd));
    // close() stands first in the condition so that the descriptor is closed even when the write
    // or sync failed; its own failure also counts, and either way the temporary file goes.
    if (::close(fd) != 0 || !ok) {
        remove_file(temporary);
        return false;
    }
    return true;
}

namespace {

// Creates, writes, syncs and closes one file; how far it got: 0 not begun, 1 created, 2 written, 3 synced
// and closed.
int write_and_sync(const QByteArray& name, const QByteArray& bytes)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return 0;
    }
    int done = 1;
    if (write_fully(fd, bytes)) {
        done = 2;
        before_sync();
        if (::fdatasync(fd) == 0) {
            done = 3;
        }
    }
    // A failed close withdraws the synced state, so finish() sees less than 3 and fails the whole
    // batch.
    if (::close(fd) != 0 && done == 3) {
        done = 2;
    }
    return done;
}

// At most this many threads write files at once. They wait on the disk, not the processor: a checkpoint
// of hundreds of blocks shares the file system's journal commits among more syncs at a time.
const size_t k_writers = 32;

} // namespace

beside_writer::beside_writer(int also_sync)
{
    sync_also(also_sync);
}

// Later calls are ignored once a descriptor is taken. The descriptor has to stay open until
// finish() has joined the thread, and m_also_synced may be read only after that join.
void beside_writer::sync_also(int fd)
{
    if (fd < 0 || m_also_sync >= 0) {
        return;
    }
    m_also_sync = fd;
    try {
        m_also_thread = std::thread([this]() {
            before_sync();
            m_also_synced = ::fdatasync(m_also_sync) == 0;
        });
    } catch (const std::system_error&) {
        // Without a thread to be had, the sync is made here and the caller waits for it.
        before_sync();
        m_also_synced = ::fdatasync(m_also_sync) == 0;
    }
}

beside_writer::~beside_writer()
{
    // Threads still joinable when destroyed would end the program, so an unfinished writer is
    // finished without keeping its files.
    if (!m_finished) {
        finish(false);
    }
}

bool beside_writer::add(const QString& path, const QByteArray& data)
{
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !info.isWritable())) {
        // One refused path spoils the batch: finish() then skips files not yet begun and removes
        // those already written.
        m_refused = true;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_files.push_back(s_file{QFile::encodeName(path + QLatin1String(temporary_suffix)), data, 0});
    }
    m_more.notify_one();
    // The first file waits for a second or for finish(): a single one is written by the caller.
    if (m_files.size() > 1 && m_workers.size() + 1 < k_writers) {
        // Starts at most 31 workers, since the thread that calls finish() works through the queue
        // as the last of the 32. Two files thus need one worker, started by the second add().
        try {
            m_workers.emplace_back([this]() { work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: those there are take the rest.
        }
    }
    return true;
}

// The mutex guards the queue and flags but is released during the disk work, so files are written
// in parallel. It returns only when the queue is empty and closed.
void beside_writer::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_next < m_files.size()) {
            // The reference outlives the unlock because push_back on a deque does not move
            // existing elements; a vector would break this. Advancing m_next under the lock gives
            // each file to one thread.
            s_file& file = m_files[m_next++];
            const bool abandoned = m_abandoned;
            lock.unlock();
            const int done = abandoned ? 0 : write_and_sync(file.name, file.bytes);
            lock.lock();
            file.done = done;
            continue;
        }
        if (m_closed) {
            return;
        }
        m_more.wait(lock);
    }
}

bool beside_writer::finish(bool keep)
{
    m_finished = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        // Must be set together with m_closed under the lock, before the workers wake, so that they
        // pass over the remaining files instead of writing them.
        m_abandoned = !keep || m_refused;
    }
    m_more.notify_all();
    // The caller helps to empty the queue, and it alone writes the file when just one was added.
    // After the joins below, the entries can be read without the lock.
    work();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    if (m_also_thread.joinable()) {
        m_also_thread.join();
    }
    bool ok = keep && !m_refused;
    for (const s_file& file : m_files) {
        // Telling stops after the first file that fell short. If the second of three got to 2, the
        // first is told as created, written and synced, the second as created and written, the
        // third not at all.
        if (ok && g_observer && file.done >= 1) {
            tell(file_create, file.name);
            if (file.done >= 2) {
                tell(file_write, file.name, QByteArray(), 0, &file.bytes);
            }
            if (file.done >= 3) {
                tell(file_sync, file.name);
            }
        }
        ok = ok && file.done == 3;
    }
    if (ok && m_also_sync >= 0) {
        ok = m_also_synced;
        if (ok && g_observer) {
            tell(file_sync, path_of_fd(m_also_sync));
        }
    }
    if (!ok) {
        // All or nothing: one failure, here or in the extra sync, removes the files that did
        // succeed, before any of them was put in place.
        for (const s_file& file : m_files) {
            if (file.done >= 1) {
                remove_file(QFile::decodeName(file.name));
            }
        }
    }
    return ok;
}

bool put_in_place(const QString& path)
{
    const QString temporary = path + QLatin1String(temporary_suffix);
    if (!rename_file(temporary, path)) {
        remove_file(temporary);
        return false;
    }
    return true;
}

// A folder is opened read-only to be synced; O_DIRECTORY makes the open fail on anything else.
bool sync_folder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    before_sync();
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (synced && g_observer) {
        tell(file_sync_folder, QFile::encodeName(folder));
    }
    return synced;
}

bool make_folder(const QString& folder, QStringList& parents)
{
    const QFileInfo info(folder);
    if (info.isDir()) {
        return true;
    }
    const QString path = info.absoluteFilePath();
    const QString parent = QFileInfo(path).path();
    // At the root the parent equals the path, which ends the recursion. Outer folders are made
    // first: with /a present, making /a/b/c adds /a and then /a/b to parents.
    if (parent == path || !make_folder(parent, parents)) {
        return false;
    }
    // Another process may have made the folder since the first check, so EEXIST is accepted; the
    // check that follows rejects a plain file of that name.
    if (::mkdir(QFile::encodeName(path).constData(), 0755) != 0 && errno != EEXIST) {
        return false;
    }
    if (!QFileInfo(path).isDir()) {
        return false;
    }
    parents.append(parent);
    return true;
}

bool read_whole_file(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    bytes = file.readAll();
    // readAll() returns what it got without reporting failure, so the error state has to be asked
    // for.
    return file.error() == QFileDevice::NoError;
}

namespace {

const quint64 fingerprint_prime = 0x9E3779B97F4A7C15ULL;

quint64 fingerprint_start(qint64 size, quint64 seed)
{
    // Mixing in the size keeps data apart that differs only in trailing zeros, which the
    // zero-padded tail would otherwise make equal.
    return seed ^ (quint64(size) * fingerprint_prime);
}

quint64 fingerprint_words(quint64 hash, const char* data, qint64 words)
{
    for (qint64 i = 0; i < words; ++i) {
        quint64 word;
        // memcpy allows an unaligned address. The word is taken in the machine's own byte order,
        // so the value depends on it.
        memcpy(&word, data + 8 * i, 8);
        hash = ((hash ^ word) * fingerprint_prime);
        hash = (hash << 31) | (hash >> 33);
    }
    return hash;
}

// Takes the 0 to 7 bytes left after the whole words, padded with zeros. It must run once for each
// input, even with no bytes left, or chunked and whole reading would differ.
quint64 fingerprint_end(quint64 hash, const char* tail, qint64 size)
{
    quint64 last = 0;
    memcpy(&last, tail, size_t(size));
    hash = (hash ^ last) * fingerprint_prime;
    return hash ^ (hash >> 29);
}

// One index file as fingerprint() takes it whole, read a chunk at a time; false where stop was set or
// the file could not be read as big as it was when opened. A file that is not there is empty.
bool fingerprint_file(const QString& path, char present, quint64& hash, const std::atomic<bool>& stop)
{
    // Has to stay a multiple of 8, so that only the last chunk can have a tail. For 65546 bytes,
    // the first chunk gives 8192 words; the second has 10 bytes, one word and a tail of 2.
    constexpr qint64 chunk = 1 << 16;
    QFile file(path);
    const bool there = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    const qint64 size = there ? file.size() : 0;
    hash = fingerprint(QByteArray(1, there ? present : '-') + QByteArray::number(size), hash);
    hash = fingerprint_start(size, hash);
    QByteArray buffer(int(qMin(size, chunk)), Qt::Uninitialized);
    qint64 left = size;
    while (left > 0) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const qint64 want = qMin(left, chunk);
        if (file.read(buffer.data(), want) != want)
            return false;
        left -= want;
        hash = fingerprint_words(hash, buffer.constData(), want / 8);
        if (left == 0)
            hash = fingerprint_end(hash, buffer.constData() + (want & ~qint64(7)), want & 7);
    }
    if (size == 0)
        hash = fingerprint_end(hash, buffer.constData(), 0);
    // Bytes beyond the size taken at opening mean that the file grew during the read, so the value
    // is not used.
    return !stop.load() && file.atEnd();
}

} // namespace

// Eight bytes at a time, each step a multiply and a rotation: enough to tell one state of the index files
// from another, at the speed of reading them.
quint64 fingerprint(const char* data, qint64 size, quint64 seed)
{
    // 20 bytes make 2 words and a tail of 4 bytes that starts at offset 16.
    const qint64 words = size / 8;
    return fingerprint_end(fingerprint_words(fingerprint_start(size, seed), data, words), data + 8 * words,
                           size - 8 * words);
}

quint64 fingerprint(const QByteArray& bytes, quint64 seed)
{
    return fingerprint(bytes.constData(), bytes.size(), seed);
}

quint64 fingerprint_on_disk(const QString& table_path)
{
    const QString hash_path = table_path + QLatin1String(index_suffix);
    const QString free_path = table_path + QLatin1String(free_suffix);
    QByteArray index;
    QByteArray free_rows;
    const bool has_index = QFileInfo(hash_path).isFile() && read_whole_file(hash_path, index);
    const bool has_free = QFileInfo(free_path).isFile() && read_whole_file(free_path, free_rows);
    return index_files_fingerprint(has_index, index, has_free, free_rows);
}

bool fingerprint_on_disk(const QString& table_path, quint64& value, const std::atomic<bool>& stop)
{
    // As index_files_fingerprint() takes the two files: each one's presence and size, then its bytes,
    // the first from fingerprint()'s own seed.
    value = 14695981039346656037ULL;
    return fingerprint_file(table_path + QLatin1String(index_suffix), 'i', value, stop) &&
           fingerprint_file(table_path + QLatin1String(free_suffix), 'f', value, stop);
}

s_index_files_state index_files_state(const QString& table_path)
{
    s_index_files_state state;
    int at = 0;
    // Slots 0 to 2 belong to the index file and 3 to 5 to the free-row file. The position advances
    // even when stat fails, so a missing file leaves zeros in its own slots.
    for (const char* suffix : {index_suffix, free_suffix}) {
        struct stat info = {};
        if (::stat(QFile::encodeName(table_path + QLatin1String(suffix)).constData(), &info) == 0) {
            state.values[at] = qint64(info.st_ino);
            state.values[at + 1] = qint64(info.st_size);
            state.values[at + 2] = qint64(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
        }
        at += 3;
    }
    return state;
}

std::unique_ptr<s_fingerprint_ahead> fingerprint_ahead(const QString& table_path)
{
    auto ahead = std::make_unique<s_fingerprint_ahead>();
    // Taken before the helper starts reading, so that a change made during the read shows up in
    // the later comparisons.
    ahead->files = index_files_state(table_path);
    const s_index_files_state files = ahead->files;
    const std::shared_ptr<std::atomic<bool>> stop = ahead->stop;
    // Shared, because a promise cannot be copied and the pool's task may outlive the returned
    // object; the stop flag is shared for the same reason.
    auto promise = std::make_shared<std::promise<std::pair<quint64, bool>>>();
    ahead->taken = promise->get_future();
    // A pooled thread: starting one of its own cost an open and read of one record more than the
    // rest of it. Nothing of the table is touched, so a stopped helper need not be waited for.
    QThreadPool::globalInstance()->start([table_path, files, stop, promise]() {
        quint64 value = 0;
        const bool whole = fingerprint_on_disk(table_path, value, *stop);
        promise->set_value(std::make_pair(value, whole && index_files_state(table_path) == files));
    });
    return ahead;
}

quint64 fingerprint_now(const QString& table_path, std::unique_ptr<s_fingerprint_ahead> ahead)
{
    if (ahead && ahead->taken.valid()) {
        // Waits for the helper if it is still reading. The second comparison catches changes made
        // after it ended; if either one fails, the files are read again here.
        const std::pair<quint64, bool> taken = ahead->taken.get();
        if (taken.second && index_files_state(table_path) == ahead->files) {
            return taken.first;
        }
    }
    return fingerprint_on_disk(table_path);
}

quint64 index_files_fingerprint(bool has_index, const QByteArray& index, bool has_free,
                                const QByteArray& free_rows)
{
    // The presence letter separates a missing file from an empty one: "-0" against "i0".
    // fingerprint_file builds the same prefix, so the two have to change together.
    quint64 hash = fingerprint(QByteArray(has_index ? "i" : "-") + QByteArray::number(index.size()));
    hash = fingerprint(index, hash);
    hash = fingerprint(QByteArray(has_free ? "f" : "-") + QByteArray::number(free_rows.size()), hash);
    return fingerprint(free_rows, hash);
}

// A zvid of 2 characters gives the length 4, then 4 bytes of text and 8 of row: 16 bytes, as
// index_entry_size() reckons.
uchar* put_index_entry(uchar* out, const QString& zvid, qint64 row)
{
    qToBigEndian(quint32(2 * zvid.size()), out);
    out += 4;
    const QChar* chars = zvid.constData();
    for (int c = 0; c < zvid.size(); ++c) {
        qToBigEndian(chars[c].unicode(), out);
        out += 2;
    }
    qToBigEndian(row, out);
    return out + 8;
}

QString keep_aside(const QString& path, const QByteArray* copy)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    // Files set aside within the same second get -2, -3 and so on, so an earlier one is not
    // overwritten.
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    // With copy, the file at path stays where it is and the copy is synced; without it, path no
    // longer exists afterwards.
    const bool kept = copy ? replace_file(aside, *copy, true) : rename_file(path, aside);
    return kept ? aside : QString();
}

quint32 journal_check(const char* data, int size)
{
    const quint64 hash = fingerprint(QByteArray::fromRawData(data, size));
    // Folds the upper half into the lower, so all 64 bits count: 0x0000000100000003 gives 3 ^ 1 =
    // 2.
    return quint32(hash ^ (hash >> 32));
}

} // namespace zv_table_files
