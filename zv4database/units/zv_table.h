// One table of tagged-text records on disk, each named by its zvid: numbered block files of a fixed
// number of lines, a hash index from zvid to row and a list of free rows, and a places file made from the
// index for look-ups at opening (zv_table_places.h). Owned by a station connection.
//
// A table folder belongs to one table object of one process at a time. Changes go first to a journal
// beside the blocks ("dbjournal", ours, appended with one write per change): a change is kept through a
// crash or a kill of the program as soon as the call that made it returns. A checkpoint, when the event
// loop is idle, when the journal grows large, by flush() and when the table is released, makes every
// change so far last through a power loss. While the journal is small (16 MB) it syncs the journal only,
// and the changes are read from there; past that, and when the table is released, the block, index and
// free-row files are brought up to date from the journal, each changed block written once for all the
// changes it gathered, and are then exactly the files that every other reader expects. A checkpoint syncs
// what it wrote before the journal goes, so after a power loss the table opens as it was at a moment no
// earlier than the last checkpoint. After checkpoints of records replaced in their rows the journal stays
// (emptied now and then) until the folder has been synced for the blocks put in place; closing the table
// removes it.
// The checkpoint of the idle table, of a large journal and of close_later() waits for the disk on helper
// threads: the event loop goes on, and changes made meanwhile stay in the journal for the next one.
// flush(), the destructor and a folder given up to another table object finish theirs before returning.
// A second process that opens the folder meanwhile only reads, and refuses every change.
#ifndef ZV_TABLE_H
#define ZV_TABLE_H

#include "zv_encrypt.h"

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <QTimer>

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

struct dirent;

namespace zv_table_places {
class zv_places_reader;
}
namespace zv_table_files {
struct s_fingerprint_ahead;
}

// How a record is encoded when it is written; reading recognises every encoding by the line itself.
enum e_encryption_type
{
    enc_plain = 0,
    enc_base64 = 1,
    enc_cipher = 2
};

class zv_table : public QObject
{
    Q_OBJECT

public:
    // Opens the table in folder (given without a trailing "/"), creating the folder when needed, and
    // rebuilds the index from the blocks when it is missing or damaged.
    zv_table(QObject* parent, const QString folder, const qint64 rows_per_block, const QString id_prefix,
             const e_encryption_type encryption_type, const bool keep_plain_cache);
    ~zv_table() override;

    QString get_record(QString zvid);
    QString get_record_at(qint64 row);
    // Stores a record, new or replacing the one with its zvid; returns the zvid, or an empty text when the
    // record could not be stored.
    QString amend_record(QString record);
    // Why the last change that could not be stored failed to reach the disk: the errno of its write (a
    // full disk, a folder that cannot be written), or 0 when it failed for another reason or did not fail.
    int last_write_error() const { return m_write_error; }
    // The folder that holds the table's files.
    QString folder() const;
    bool delete_record(qint64 row);
    bool delete_record(QString zvid);
    bool delete_record(qint64 row, QString zvid);
    qint64 find_row_number(QString zvid);
    // The zvid of every record the table holds, in no order.
    QStringList zvids();

    void read_block(qint64 block);
    bool write_block();
    bool save_hash();
    QString encrypt(QString record);
    QString decrypt(QString line);

    // A checkpoint run to its end: every change made so far lasts through a power loss, in the journal
    // while it is small, else in the block, index and free-row files brought up to date; false when a
    // file could not be written or synced (the changes stay safe in the journal).
    bool flush();

    // For a whole-table download into folder: the table object of this process that has the folder open
    // writes what it holds and lets the folder go, and the journal goes with it.
    static void release_folder(const QString& folder);
    // A block file that a download has just written, with its bytes as written and the decoded text of
    // each line (a null text where it is not known: the zvid of such an enciphered line is read from the
    // front of the line with cipher, when given): the next table opened on the folder indexes the block
    // from these, without reading the file or deciphering its lines again, as long as it is unchanged.
    static void remember_downloaded_block(const QString& block_path, const QByteArray& bytes,
                                          const QStringList& texts, const zv_encrypt* cipher = nullptr);
    // The size past which the journal is applied at once, not when the event loop is free (256 MB);
    // 0 restores it. For tests.
    static void set_journal_limit(qint64 bytes);
    // The journal size up to which a checkpoint of records replaced in their rows syncs the journal only
    // and leaves the blocks as they are (16 MB, at most half the journal limit); 0 restores it, a
    // negative size writes the blocks at every checkpoint. For tests.
    static void set_changes_kept_limit(qint64 bytes);
    // How long a reader waits for another program's checkpoint to end (10 s); 0 restores it. For tests.
    static void set_state_wait(int milliseconds);
    // How long the table waits after a change before its idle checkpoint (1 s), for tables opened from
    // now on; 0 restores it. For tests whose checkpoints must come at the same points in every run.
    static void set_checkpoint_delay(int milliseconds);

    // Files of the folder that could not be read when the table was opened, each kept aside under a
    // new name (the old one + ".damaged-" + the time) and logged.
    QStringList set_aside_files() const { return m_set_aside; }

    // Closes the table without holding up the event loop: what it holds is written and synced as at a
    // close, its syncs on a helper thread, its blocks made in slices between turns of the loop, and then
    // the object deletes itself. A change that follows is refused.
    void close_later();
    // How long a slice of close_later() makes blocks before the event loop turns (40 ms); 0 restores
    // it, a negative time makes one block a slice. For tests.
    static void set_close_slice(int milliseconds);
    // True while a checkpoint is under way (its syncs on a helper thread). For tests.
    bool checkpoint_under_way() const { return m_checkpoint != nullptr; }
    // False while look-ups go to the places file or the index file's bytes. For tests.
    bool index_built() const { return m_unparsed_index.isNull() && !m_places; }

    // The number of rows, free rows included: readers visit rows 0 to m_row_count - 1.
    qint64 m_row_count = 0;
    // The folder, "/" and the folder's own name: every file of the table is this plus a suffix.
    QString m_table_path;

private:
    // Where each line of a block file lies, and its bytes while the block is the current one.
    struct s_block_lines
    {
        std::vector<qint64> starts;
        std::vector<qint32> lengths;
        // Lines held in memory instead, for files whose bytes are not the lines as read (carriage
        // returns, which reading drops).
        QList<QByteArray> held;
        bool is_held = false;
        // Lines of the file, and of the block once the journal's appended rows are counted.
        qint64 file_lines = 0;
        qint64 lines = 0;
    };
    // A line written to the journal and not yet to its block: its bytes lie at offset in the journal.
    struct s_journal_line
    {
        qint64 offset = 0;
        qint32 length = 0;
    };
    enum e_place
    {
        place_replace = 0,
        place_reuse = 1,
        place_append = 2
    };

    QString block_path(qint64 block) const;
    // The state lock: held by the writer, nested, while it changes more than one file (false when
    // readers held it, past a wait of a few seconds with wait); shared by a reader while it reads them
    // (false when a writer held it past the wait).
    bool lock_state(bool wait);
    void unlock_state();
    bool lock_state_shared();
    void take_snapshot();
    // A block file's bytes: from the snapshot where this table only reads.
    bool read_block_file(qint64 block, QByteArray& bytes);
    void count_blocks(bool remove_leftovers = false);
    static bool is_leftover(const dirent& entry, const QByteArray& prefix, const QByteArray& extension);
    void remove_crash_leftovers();
    void count_rows();
    bool load_index();
    // The opening of a table whose places file names its index file: the block count and row count
    // from it, no listing of the folder and no read of the index file. False when it cannot be used.
    bool open_by_places();
    // Leaves the places file for the index file's bytes, read and checked as at an opening.
    void take_whole_index();
    // The row of zvid from the places file, the row's line checked; false when the file cannot tell.
    bool placed_row(const QString& zvid, const uchar* key, quint32 length, qint64& row, quint64* line);
    std::vector<quint64> line_places() const;
    bool read_placed_line(qint64 row, quint64 line, const QString& zvid, QString& record);
    // The index by zvid, built from the index file's bytes when first needed (and rebuilt from the blocks
    // should the file name a zvid twice).
    QHash<QString, qint64>& index();
    // False (the index left empty) when the index file's bytes name a zvid twice.
    bool parse_unparsed_index();
    // Takes zvid out of the index, or, while it is not built, notes it as gone for look-ups and for the
    // index built or written later.
    void unindex(const QString& zvid);
    // Puts zvid's new row in the index, or, while it is not built, beside the index file's bytes.
    void index_new(const QString& zvid, qint64 row);
    bool index_is_empty() const;
    // The row of zvid, or -1: read from the index file's bytes while the index is not built yet. With
    // line, where the places file says the row's line lies (0 when it does not), and the row is left
    // unchecked: the caller reads the record and checks it.
    qint64 indexed_row(const QString& zvid, quint64* line = nullptr);
    void forget_unparsed_index();
    // The index from the blocks' lines. A block that a download wrote is indexed from the zvids it gave.
    void rebuild_index();
    // The zvids that a download gave for a block's lines while the file is as it left it (an empty list
    // otherwise), and where its lines lie when every zvid is known.
    QStringList take_downloaded_block(qint64 block);
    void repair_index(bool log_it = true);
    void match_plain_cache();
    QString decoded_line(int line);

    // Lines as stored, whether in a block file or in the journal.
    s_block_lines* block_lines(qint64 block);
    s_block_lines* map_block_bytes(qint64 block, QByteArray bytes);
    static bool reads_back_whole(const QByteArray& line);
    void map_known_lines(qint64 block, const QByteArray& bytes, const std::vector<qint32>& lengths);
    // The length of each line of a block's bytes, as map_block_bytes() finds them; false for bytes whose
    // lines are not where reading finds them (a zero byte, a carriage return).
    static bool line_lengths(const QByteArray& bytes, std::vector<qint32>& lengths);
    bool hold_block_bytes(qint64 block);
    bool stored_line(qint64 row, QByteArray& bytes);
    QString decode_stored(const QByteArray& bytes);
    QString record_at(qint64 row, bool& readable);
    bool row_holds(qint64 row, const QString& zvid);
    QString zvid_of_row(qint64 row);
    void make_current(qint64 block);
    void forget_current_block();
    int block_fd(qint64 block);
    void close_block_fd(qint64 block);
    // Writes what it holds and leaves the folder to another table object.
    void let_go();

    // Journal.
    bool open_journal_for_append();
    bool append_to_journal(const QByteArray& entry, qint64& entry_offset);
    bool journal_is_ours() const;
    quint64 files_fingerprint();
    void replay_journal();
    bool apply_journal_entry(const QByteArray& journal, qint64 payload, qint32 length, bool exact);
    void set_aside(const QString& path, const QString& reason, const QByteArray* copy = nullptr);
    // A checkpoint of every change made so far, run to its end before it returns.
    bool checkpoint(bool final);
    void discard_journal();
    void checkpoint_later();
    // The checkpoint of the idle table and of a large journal: its syncs on a helper thread, the rest
    // on the event loop between them, changes going on meanwhile.
    struct s_checkpoint;
    struct s_guard;
    void checkpoint_in_background();
    // False when it failed at once; with `here`, the checkpoint's result.
    bool start_checkpoint(bool final, bool here);
    bool make_blocks(const std::shared_ptr<s_checkpoint>& run);
    bool make_block(s_checkpoint& run, qint64 block);
    bool begin_writing(const std::shared_ptr<s_checkpoint>& run);
    void mark_index(s_checkpoint& run);
    // A checkpoint of close_later(), which works in slices between turns of the event loop.
    bool closing_in_slices(const s_checkpoint& run) const;
    void advance_checkpoint();
    void checkpoint_step(s_checkpoint& run);
    void finish_journal(const s_checkpoint& run);
    void end_checkpoint(bool ok);
    void free_index_in_background();
    void helper_done(quint64 serial);
    // Finishes the checkpoint under way on this thread.
    void wait_for_checkpoint();
    // No helper reaches the table any more, and what it was doing is finished here.
    void stop_background();
    bool may_write() const;
    bool refuses_changes(const char* operation);
    int m_write_error = 0;
    QByteArray index_bytes() const;
    static QByteArray index_bytes_of(const QHash<QString, qint64>& index, const QByteArray& unparsed,
                                     const QSet<QString>& unindexed, const QHash<QString, qint64>& added);
    static QByteArray unparsed_index_without(const QByteArray& unparsed, const QSet<QString>& unindexed);
    // A checkpoint now would only sync the journal: it is small, and its header names the index files.
    bool keeps_changes(bool final) const;
    QByteArray free_rows_bytes() const;

    QStringMatcher m_id_tag_matcher;
    QStringMatcher m_marker_matcher;
    QStringList m_block;
    QStringList m_plain_block;
    QString m_extension;
    QString m_id_prefix;
    qint64 m_rows_per_block = 1;
    qint64 m_block_number = -1;
    QList<qint64> m_free_rows;
    // Use index(): until the index is first needed it is the bytes of its file, read and found sound on
    // opening.
    QHash<QString, qint64> m_index;
    QByteArray m_unparsed_index;
    // Where each zvid's entry lies in m_unparsed_index, for look-ups before the index is built.
    std::vector<quint64> m_index_places;
    // The first look-up has read the entries in order.
    bool m_index_scanned = false;
    // Zvids deleted while the index is not built: the places and the index file's bytes still name them.
    QSet<QString> m_unindexed;
    // Records stored in new rows while the index is not built. They stand before m_unindexed: a zvid
    // deleted and stored again is in both.
    QHash<QString, qint64> m_added;
    // While set, look-ups go to the places file and the index file has not been read: its identity,
    // entry count, and the rows and free rows it was found with.
    std::unique_ptr<zv_table_places::zv_places_reader> m_places;
    // Opened without a listing of the folder: crash leftovers are still to be removed.
    bool m_leftovers_due = false;
    qint64 m_places_rows = 0;
    // The block of the last record read by its placed line.
    qint64 m_placed_block = -1;
    QList<qint64> m_places_free_rows;
    e_encryption_type m_encryption_type = enc_cipher;
    bool m_keep_plain_cache = false;
    zv_encrypt m_cipher;

    QByteArrayMatcher m_marker_bytes;
    QByteArrayMatcher m_id_tag_bytes;
    // The number of block files found when the table was opened (the first gap ends the table).
    qint64 m_block_count = 0;
    std::unordered_map<qint64, s_block_lines> m_blocks;
    // The block whose bytes are at hand, for reading consecutive rows without a read per row.
    qint64 m_bytes_block = -1;
    QByteArray m_block_bytes;
    // The decoded records of the current block (m_block_number), by line.
    QHash<qint64, QString> m_plain_rows;
    // Rows whose line is known to carry the zvid that the index gives them.
    std::vector<bool> m_checked_rows;
    QHash<qint64, s_journal_line> m_journal_lines;
    // Block files kept open for reading single lines, a few at a time, and the order they were opened in,
    // oldest first, for closing the oldest when too many are open (a block closed since may still be
    // named there).
    QHash<qint64, int> m_block_fds;
    std::deque<qint64> m_block_fd_order;
    int m_journal_fd = -1;
    qint64 m_journal_size = 0;
    // False while the journal's name in the folder may not survive a power loss.
    bool m_journal_name_synced = true;
    // Block files put in place since the folder was last synced: their names may not survive a power
    // loss, so the journal, which holds every change they carry, stays until the folder is synced.
    int m_unsynced_renames = 0;
    QStringList m_set_aside;
    // The row count and index files that the journal's changes apply to.
    qint64 m_base_row_count = 0;
    quint64 m_files_fingerprint = 0;
    bool m_fingerprint_known = false;
    // Taken after an opening by the places file, which reads no index file, for the first change.
    std::unique_ptr<zv_table_files::s_fingerprint_ahead> m_fingerprint_ahead;
    // True while the index and free-row files hold m_index and m_free_rows as they are: a checkpoint of
    // changes that moved no record (replacements in place) leaves those files as they stand.
    bool m_index_written = false;
    // A rebuild that met an unreadable block or an undecodable line has no entries for those records;
    // such an index is never saved, so the next open rebuilds it again.
    bool m_index_incomplete = false;
    // Set when this process may not write the folder (another holds it) or no longer may (released).
    bool m_read_only = false;
    bool m_released = false;
    int m_lock_fd = -1;
    int m_state_lock_fd = -1;
    int m_state_locks = 0;
    // Readers held the state lock past the last wait: until it is had again, no attempt waits.
    bool m_state_lock_held_up = false;
    // A checkpoint found the files held by a reader: said once, and again once they are let go.
    bool m_checkpoints_held_up = false;
    // What a reader read under the state lock: every block file, and the journal.
    bool m_snapshot_taken = false;
    std::unordered_map<qint64, QByteArray> m_snapshot;
    QByteArray m_journal_snapshot;
    QTimer m_checkpoint_timer;
    std::shared_ptr<s_checkpoint> m_checkpoint;
    // Lets a helper thread reach the table only while it lives.
    std::shared_ptr<s_guard> m_guard;
    // Changes came while a checkpoint was under way: another follows.
    bool m_checkpoint_again = false;
    bool m_last_checkpoint_ok = true;
    bool m_closing = false;
    // The journal's header no longer names the index files on disk (a checkpoint placed new ones while
    // changes came): it may be removed, never emptied for reuse.
    bool m_journal_outdated = false;
    // Folders made for the table whose parents the first checkpoint syncs.
    QStringList m_unsynced_parents;
};

#endif // ZV_TABLE_H
