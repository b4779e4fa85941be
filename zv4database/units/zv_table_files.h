// What the record table's source files share: the names and separators of its files, whole-file
// replacement, and the fingerprint that ties a journal to the index files it applies to.
#ifndef ZV_TABLE_FILES_H
#define ZV_TABLE_FILES_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zv_table_files {

// Never destroyed: a table held in static storage elsewhere still writes its journal out while the
// program's statics are being destroyed.
inline const QString& separator()
{
    static const QString* const text = new QString(QStringLiteral("zvv66qk\n\n"));
    return *text;
}
inline const QByteArray& separator_bytes()
{
    static const QByteArray* const bytes = new QByteArray("zvv66qk\n\n");
    return *bytes;
}
inline const QString& marker()
{
    static const QString* const text = new QString(QStringLiteral("zv8e334bjn"));
    return *text;
}
const char* const marker_bytes = "zv8e334bjn";
const int marker_size = 10;
const char* const id_tag = "<zvid>";
const char* const zvid_name = "zvid";
const char* const index_suffix = "dbhash";
const char* const free_suffix = "dbunused";
const char* const journal_suffix = "dbjournal";
// Locked, never written: the files as one whole (see zv_table).
const char* const lock_suffix = "dblock";
// Beside the file it replaces, while it is written; a crash may leave one behind.
const char* const temporary_suffix = ".zvtmp";
// What a download leaves beside a block it could not finish.
const char* const download_suffix = ".part";
const qint64 max_blocks = 1000000;
// More rows a block than any table has: a journal that names more is not one of ours.
const qint64 max_rows_per_block = 1000000;

void log_table(const QString& text);

// Every change the table makes to its files goes through the functions below, which tell an observer
// (a test that records them) of each one once it is done. Paths are as given; fd-based operations are
// named by the file they act on.
enum e_file_operation
{
    file_create = 0,
    file_write = 1,
    file_truncate = 2,
    file_sync = 3,
    file_rename = 4,
    file_remove = 5,
    file_sync_folder = 6,
    // A sync of the whole file system (no longer made; kept for logs that name it).
    file_sync_all = 7
};
struct s_file_operation
{
    e_file_operation kind = file_create;
    // The file, or the folder of a folder sync.
    QByteArray path;
    // A rename's new name.
    QByteArray target;
    // Where a write starts, or the size a truncation leaves.
    qint64 offset = 0;
    const QByteArray* bytes = nullptr;
};
using file_observer = void (*)(const s_file_operation& operation);
void set_file_observer(file_observer observer);

// Operations made on a helper thread are kept while it runs and told on the table's own thread once
// the helper's work is done, in the order they were made; the observer hears from one thread only.
struct s_told_operation
{
    e_file_operation kind = file_create;
    QByteArray path;
    QByteArray target;
    qint64 offset = 0;
    QByteArray bytes;
};
using told_operations = std::vector<s_told_operation>;
// While set, this thread's operations are kept in `into` instead of being told.
void keep_operations(told_operations* into);
void tell_operations(const told_operations& operations);

// Called before every sync of a file or folder, on the thread that syncs: a test or a benchmark makes
// the disk slow with it. Null by default.
using sync_hook = void (*)();
void set_sync_hook(sync_hook hook);

// Opens path for writing, created or emptied.
int create_file(const QString& path, int flags);
bool truncate_file(int fd, qint64 size);
// Makes what was written to the file last through a power loss.
bool sync_data(int fd);
bool rename_file(const QString& from, const QString& to);
// False when there was nothing to remove or it could not be removed.
bool remove_file(const QString& path);

// Replaces a file whole: a crash or a kill leaves either the old file or the new one. With sync, the new
// content is on the disk before it takes the old one's place.
bool replace_file(const QString& path, const QByteArray& data, bool sync);
// The two halves of replace_file for many files at once: write each beside its place (synced), then
// put each in its place.
bool write_beside(const QString& path, const QByteArray& data, bool sync = false);
// Files written beside their places and synced on helper threads, several at a time, while the caller
// makes the next ones; the open file also_sync, when given, is synced meanwhile. finish() waits for them
// and tells the observer of every operation in the files' order, as one at a time would have made them.
class beside_writer
{
public:
    explicit beside_writer(int also_sync = -1);
    ~beside_writer();
    beside_writer(const beside_writer&) = delete;
    beside_writer& operator=(const beside_writer&) = delete;

    // False when path may not be replaced (not a file, or not writable); finish() then fails.
    bool add(const QString& path, const QByteArray& data);
    // Syncs fd too, from now on, beside the files (once; the constructor's fd counts).
    void sync_also(int fd);
    // True when every file is written and synced, and also_sync synced; when not, or without keep, none
    // of the files is left beside.
    bool finish(bool keep = true);

private:
    struct s_file
    {
        QByteArray name;
        QByteArray bytes;
        int done = 0;
    };
    void work();

    std::deque<s_file> m_files;
    size_t m_next = 0;
    bool m_closed = false;
    bool m_abandoned = false;
    bool m_refused = false;
    bool m_finished = false;
    std::mutex m_mutex;
    std::condition_variable m_more;
    std::vector<std::thread> m_workers;
    int m_also_sync = -1;
    bool m_also_synced = true;
    std::thread m_also_thread;
};
bool put_in_place(const QString& path);
// Makes the folder's list of names (a rename, a removal) last through a power loss.
bool sync_folder(const QString& folder);
// Makes folder and any missing folder above it, adding the parent of each one made to `parents`: synced
// once, they keep a new table's folder from vanishing in a power loss with everything written into it.
bool make_folder(const QString& folder, QStringList& parents);
bool read_whole_file(const QString& path, QByteArray& bytes);
// Writes all of bytes to the open file; false on any failure.
bool write_all(int fd, const QByteArray& bytes);

quint64 fingerprint(const QByteArray& bytes, quint64 seed = 14695981039346656037ULL);
quint64 fingerprint(const char* data, qint64 size, quint64 seed = 14695981039346656037ULL);
// The index files as they stand: their presence and their bytes.
quint64 index_files_fingerprint(bool has_index, const QByteArray& index, bool has_free,
                                const QByteArray& free_rows);

// Of the table's index files as they are on disk now.
quint64 fingerprint_on_disk(const QString& table_path);
// The same read a chunk at a time into value; false where stop was set, or a file could not be read
// whole as it stood when it was opened.
bool fingerprint_on_disk(const QString& table_path, quint64& value, const std::atomic<bool>& stop);

// What the index and free-row files are on disk: each one's inode, size and change time (zeros where
// it is missing). A fingerprint taken of them holds while they stay so.
struct s_index_files_state
{
    qint64 values[6] = {};
    bool operator==(const s_index_files_state& other) const
    {
        return std::equal(values, values + 6, other.values);
    }
};
s_index_files_state index_files_state(const QString& table_path);

// The index files' fingerprint taken on a helper thread after an opening, so that the first change,
// whose journal names it, does not read the index file whole on the caller's thread. It holds while
// the files are as they were when it began (files), and were so while it read them (taken's second).
// Let go of unused (a table closed before its first change), it tells the helper to stop, which ends
// within one chunk of its reading; the close does not wait for a fingerprint no one will ask for.
struct s_fingerprint_ahead
{
    s_index_files_state files;
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    std::future<std::pair<quint64, bool>> taken;

    s_fingerprint_ahead() = default;
    s_fingerprint_ahead(const s_fingerprint_ahead&) = delete;
    s_fingerprint_ahead& operator=(const s_fingerprint_ahead&) = delete;
    ~s_fingerprint_ahead() { stop->store(true); }
};
std::unique_ptr<s_fingerprint_ahead> fingerprint_ahead(const QString& table_path);
// The fingerprint taken ahead when it holds, else the one on disk now.
quint64 fingerprint_now(const QString& table_path, std::unique_ptr<s_fingerprint_ahead> ahead);

// One entry of the index file, as QDataStream writes a QHash<QString, qint64>: the zvid's length in bytes,
// its UTF-16 characters high byte first, and the row. Put at out, which has index_entry_size() bytes
// free; returns where the entry ends.
inline qint64 index_entry_size(const QString& zvid)
{
    return 12 + 2 * qint64(zvid.size());
}
uchar* put_index_entry(uchar* out, const QString& zvid, qint64 row);

// Renames a file that cannot be read to its name + ".damaged-" + the time, which no reader takes for a
// file of the table, or writes copy there instead when given; the new name, or an empty text when it
// could not be kept.
QString keep_aside(const QString& path, const QByteArray* copy = nullptr);

// The check that the journal keeps of its header and of each entry.
quint32 journal_check(const char* data, int size);

} // namespace zv_table_files

#endif // ZV_TABLE_FILES_H
