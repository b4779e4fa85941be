// The save queue of a records page: the changes queued, the changes sent and not yet confirmed by the
// feed, those kept over a log-off, and the enciphered file of every unconfirmed change in the database
// folder, written before a change is taken and synced when the edits pause. Owned by its page; the page
// sends what it hands out.
#pragma once

#include "zv_change.h"
#include "zv_encrypt.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QPushButton;
class zv_table;
class QWidget;
class zv_string;

namespace zv_unsent_syncs {
struct s_job;
}

namespace zv_saving {
// "application_title" + ": " + the connection's name, the title of a page's questions.
QString question_title(const zv_string& spec, const QString& connection_name);
} // namespace zv_saving

// How a records page stands around its queue; see zv_save_queue::attach. The page's texts are
// text_prefix + "_changes_not_saved_warning", "_changes_timed_out_warning" and
// "_change_refused_question" (with %name: one record refused) or "_changes_refused_question" (with
// %refused, %total and %names: several) of its specification, with "refused_reasons_label",
// "refused_keep_button" and "refused_drop_button"; its questions carry its title. The fields of a
// reason are named by the titles of the page's "individual_change_history" tags.
struct s_save_queue_page
{
    s_save_queue_page(QWidget* page, const zv_string& spec, const QString& connection_name,
                      const QString& text_prefix)
        : page(page), spec(spec), connection_name(connection_name), text_prefix(text_prefix)
    {}
    QWidget* page;
    const zv_string& spec;
    const QString& connection_name;
    QString text_prefix;
    // When set, what went and that it is saved are left to the main window's status line: the page's
    // message line only hears of what went wrong.
    bool quiet_confirmations = false;
    // Disabled at each send, given back by buttons_back at a return.
    std::function<QList<QPushButton*>()> save_buttons;
    std::function<void()> buttons_back;
    // The name the user knows a record by; empty when the page does not know it.
    std::function<QString(const QString& zvid)> record_name;
    // After the user dropped changes (a refused save, or No to the question): the page shows these
    // records as stored again.
    std::function<void(const QStringList& zvids)> dropped;
    // The stored value of a record's tag (false for a record not known): each change is kept on file
    // with the value it was made against, and a change from an earlier run whose record holds neither
    // that value nor the change's is held apart as a conflict, not sent unasked.
    std::function<bool(const QString& zvid, const QString& tag, QString& value)> stored;
};

namespace zv_saving {
// The first lines of the question about a refused save: the record's name, or how many of how many
// with a few names.
QString refused_head(const s_save_queue_page& page, const QStringList& zvids, int total);
// A station's reason with each field key in it named by the page's title for the field.
QString field_titled(const zv_string& spec, const QString& reason);
// The reasons given, each once with how many records it was given for, under the page's label.
QString grouped_reasons(const zv_string& spec, const QStringList& reasons);
// The stored value of a record's tag in a table: false for a record it does not hold (or no table).
bool stored_value(zv_table* table, const QString& zvid, const QString& tag, QString& value);
// What the window says when the file of unsent changes could not be written in folder (errno given):
// the edits are not kept on disk, and why; "unsent_not_kept_full_warning",
// "unsent_not_kept_read_only_warning" or "unsent_not_kept_warning" (with %folder and %reason).
QString not_kept_text(const zv_string& spec, const QString& folder, int error);
// What the window says of a file of the user's (or its lock) that it cannot use (errno given, owner named):
// left as it is, the edits kept in own ("unsent_file_not_owned_notice"), or in no file when own is empty
// ("unsent_file_not_owned_warning"); %file, %owner, %reason, %own.
QString not_owned_text(const zv_string& spec, const QString& path, const QString& owner, int error,
                       const QString& own);
// The names, each once, of records whose edits could not be kept on disk at a quit or log-off, for
// "unsent_lost_names_question" / "unsent_lost_names_warning" (%names, a few, the count saying how many).
QString lost_names(const QStringList& names);
} // namespace zv_saving

class zv_save_queue : public QObject
{
    Q_OBJECT

public:
    // page_key names the page's file: "unsent_" + page_key + "_" + a digest of the user + ".zvq".
    zv_save_queue(const QString& page_key, const QString& command, const QString& element,
                  QObject* parent = nullptr);
    ~zv_save_queue() override;

    // Wires the page: each send disables its save buttons before send_signal goes out (connect the
    // page to it after this call); changes that come back are reported through message_signal and
    // the buttons given back; a record refused alone is asked about once the feed batch that refused
    // it is done. A refused save of several records is asked about once, when each of its records
    // has been answered: how many were refused, the reasons grouped, and Keep all (to be corrected)
    // or Drop all.
    void attach(const s_save_queue_page& page);

    static constexpr int max_round_requests = 64;
    // How long a save waits for the station before its changes come back (20 s).
    static constexpr int default_time_out_ms = 20000;
    int time_out_ms() const { return m_timer.interval(); }
    void set_time_out_ms(int time_out_ms) { m_timer.setInterval(time_out_ms); }

    // Binds the queue to a database folder and a user; an empty folder keeps nothing on disk. Queues
    // and returns the changes to offer again: those kept in memory at the last log-off of the same
    // folder and user, and those that the folder's file holds from an earlier run.
    QList<s_change> open(const QString& database_folder, const QString& user_zvid);
    // At a log-off: queued and unconfirmed changes are kept for the next open; the file keeps them too.
    // Where the file cannot be written even then, the attached page says which records' edits it lost.
    void keep();
    // At a quit or a log-off: what is unconfirmed is made to last on disk, the file written whole once
    // more when it has failed. The names of the records whose edits it still does not hold; empty when
    // the file holds every unconfirmed change (or there is no file).
    QStringList hold_on_disk();
    // The names, each once, of the records whose changes the last keep() held for the next log-on.
    const QStringList& kept_names() const { return m_kept_names; }
    // How many changes the last keep() held for the next log-on; none once the queue is opened again.
    int kept_count() const { return int(m_kept.size()); }
    // Names records for a queue that no page is attached to (the content editor's screens).
    void set_record_name(std::function<QString(const QString&)> name) { m_record_name = std::move(name); }
    // The record's name as the page (or set_record_name) gives it, else its id.
    QString record_name(const QString& zvid) const;
    // The stored value of a tag, for the value each change is made against (see s_save_queue_page).
    void set_stored(std::function<bool(const QString&, const QString&, QString&)> stored)
    {
        m_stored = std::move(stored);
    }
    // True when another program holds the lock of the user's file: this queue keeps a file of its own.
    // (A second view of this program with the same user keeps one of its own too, and is not told.)
    bool file_shared() const { return m_file_shared; }
    // Tags that are sent once and then forgotten: never written to the file and not waited for, since
    // the feed never carries them (passwords).
    void set_secret_tags(const QStringList& tags) { m_secret_tags = tags; }
    // Called after each operation on the files of unsent changes (a crash test stops the program there).
    static void set_file_operation_hook(std::function<void()> hook);
    // The file of the bound folder and user; empty when unbound.
    QString file_path() const { return m_path; }
    // How long the edits pause before the file is synced (500 ms) and how long a file that could not be
    // written waits before it is written again whole (2 s); 0 restores each. For tests.
    static void set_file_timing(int sync_ms, int retry_ms);
    // False while the file could not be written: what is unconfirmed is then held in memory only.
    bool file_kept() const { return !m_file_failing; }
    // What was written reaches the disk before this returns (a sync on the writer waited for first). The
    // pauses sync on the writer thread instead (see start_sync); public so tests need not wait.
    void sync_file();
    // The retry's slot: the file written again whole, when it can be.
    void retry_file();

    // ---- Queueing (the pages' edits) ----
    void queue(const QString& zvid, const QString& tag, const QString& value);
    // A change made against a stored copy known to be behind the station's (a screen brought back while
    // the deletion's order has not arrived): it goes even where that copy holds its value, until the
    // feed brings the tag.
    void queue_over_stale(const QString& zvid, const QString& tag, const QString& value);
    // The user set the tag back to the stored value: the queued change goes, unless a save that the
    // feed has not answered carried another value, which the stored value must then replace.
    void set_back(const QString& zvid, const QString& tag, const QString& stored);
    // Takes the tag out of the queue without a word (a value the page's checks refused).
    void unqueue(const QString& zvid, const QString& tag);
    // The user chose to drop what is queued (sent changes stay in flight).
    void drop_queued();
    // Drops one record's queued, refused and sent change (a record deleted meanwhile, or the user's
    // choice after a refusal).
    void drop_record(const QString& zvid);
    // Drops queued tags whose value equals the stored one; a tag sent with another value and not yet
    // answered by the feed stays (in flight or given back at a time-out: the station may hold it).
    // stored(zvid, tag, value) returns false for an unknown record.
    void prune(const std::function<bool(const QString&, const QString&, QString&)>& stored);
    // The same against the stored records of a table (none without one).
    void prune(zv_table* table);
    // The same against the stored values the attached page gives (see s_save_queue_page::stored).
    void prune();

    const QList<s_change>& queued() const { return m_queued; }
    const QList<s_change>& in_flight() const { return m_in_flight; }
    // Queued and in flight together, the queued values over the sent ones: what the user sees.
    const QList<s_change>& unconfirmed() const;
    // Records whose change the station refused alone, with the station's reason; they are not sent
    // again until the user edits the record or drops the change.
    const QHash<QString, QString>& refused() const { return m_refused; }
    // The user asks to save: the records held after a refusal go with the next send.
    void release_refused() { m_refused.clear(); }
    bool sending() const { return !m_in_flight.isEmpty(); }

    // ---- Sending ----
    // A page's save once its own checks are done: with nothing to send (refused records apart)
    // returns whether a save is out; else asks the question first when ask is set (No drops what is
    // queued, and dropped_signal names its records) and sends when may_send still holds after it,
    // since the question runs an event loop. True while changes are out.
    bool save(bool ask, const QString& title, const QString& question, const std::function<bool()>& may_send);
    // Sends what is queued (refused records apart) through send_signal; an earlier save not yet
    // confirmed goes again under the newer values. False when nothing was sent.
    bool send();
    // The same for these records' queued changes alone, with an earlier save not yet confirmed: the
    // other records' edits stay queued for the user's own Save. False when nothing was sent (nor while
    // a refused save is sent again record by record, whose round the records then join).
    bool send_records(const QStringList& zvids);
    // How long ago the last save went, in milliseconds (-1 before the first).
    qint64 sent_ms_ago() const { return m_sent_clock.isValid() ? m_sent_clock.elapsed() : -1; }
    // The feed's value of a sent tag: equal to the sent value, the tag is confirmed.
    void confirm(const QString& zvid, const QString& tag, const QString& value);
    // The feed brought a change of the record: a secret sent for it alone (a password, which the feed
    // never carries) is taken as stored, and the save is confirmed like any other.
    void fed(const QString& zvid);
    // The station refused the last save (reason may be empty). A refused save of one record holds
    // that record apart, unless the user has edited it since; a save of several is sent again as its
    // two halves, each halved again while refused, so the refused ones are found and the others saved;
    // once the save has been sent again max_round_requests times, a refused group is held apart whole.
    void refuse(const QString& reason);
    // The station's words for the refusal that follows (a refusal without a reason of its own takes
    // them); with nothing in flight they go to the message line.
    void note_refusal_reason(const QString& reason);
    // The noted words, taken (a refusal that is not the queue's, such as a creation).
    QString take_refusal_reason();
    // The time-out's slot, public so tests need not wait.
    void time_out();

signals:
    void send_signal(QString command, int time_out_ms);
    // Changes that came back into the queue: a refusal or a time-out.
    void returned_signal(bool timed_out);
    // One record's change was refused alone.
    void refused_signal(QString zvid, QString reason);
    // Every record of a refused save has been answered: these were refused (and are held apart) of the
    // total the save sent.
    void refused_batch_signal(QStringList zvids, int total);
    // Every sent change is confirmed.
    void confirmed_signal();
    // The user dropped these records' changes: the page shows them as stored again.
    void dropped_signal(QStringList zvids);
    // A text for the page's message line.
    void message_signal(QString text);
    // The file of unsent changes could not be written in folder (errno given): said once, until the file
    // is kept again.
    void file_failed_signal(QString folder, int error);
    void file_kept_again_signal();
    // Another program (a second editor on this data folder) holds the user's file: this queue keeps its
    // changes in a file of its own, path, which a later run reads too.
    void file_shared_signal(QString path);
    // The user's file (or its lock) is there but this program cannot use it (errno given; its owner
    // named): it is left as it is, and this queue keeps its changes in a file of its own, own (empty when
    // none could be had).
    void file_not_owned_signal(QString path, QString owner, int error, QString own);
    // Changes that the file of an earlier run offered were made against values that the records no
    // longer hold: held apart (as refused) until the user keeps or drops them.
    void conflict_signal(QStringList zvids);

private slots:
    // Every message the page shows, so that the queue's own never hides a warning given just before.
    void note_page_message(QString text);

private:
    void requeue_in_flight();
    // Sends the queued changes of the records going says yes to (refused records apart); false when
    // there were none.
    bool send_queued(const std::function<bool(const QString&)>& going);
    bool stored_is_stale(const QString& zvid, const QString& tag, const QString& stored) const;
    void forget_over_stale(const QString& zvid, const QString& tag);
    void note_sent(const QList<s_change>& changes);
    // Sends the changes and keeps them in flight, secret tags left out.
    void send_changes(const QList<s_change>& changes);
    bool send_next_alone();
    // The records of a refused save are all answered: asked about once.
    void end_refusal_round();
    void merge_into(QList<s_change>& queue, const QList<s_change>& changes) const;
    // The queued and in-flight changes, the refusal rounds, the values sent and the secrets awaited
    // forgotten; the send's time-out stopped.
    void forget_rounds();

    // The file: a head entry, then one enciphered entry per line, each checked with the check of the one
    // before, replayed at open; a torn, damaged or unchained line ends it. A line whose first byte is
    // the void mark is skipped: a value confirmed or dropped while the file took no new entries.
    enum e_op : int
    {
        op_set = 1,
        op_confirm = 2,
        op_drop = 3,
        // Every tag of the record.
        op_drop_record = 4,
        // The first entry of a file: the start of its chain.
        op_head = 5
    };
    // base: the value the change is made against, when known (a value set again keeps its own).
    void write_entry(e_op op, const QString& zvid, const QString& tag, const QString& value,
                     const QString* base = nullptr);
    void apply_entry(e_op op, const QString& zvid, const QString& tag, const QString& value,
                     const QString* base = nullptr);
    // The line of an entry, chained to check (which it advances).
    QByteArray entry_line(e_op op, const QString& zvid, const QString& tag, const QString& value,
                          QByteArray& check);
    // Replays a file onto what is unconfirmed; own: the file is this queue's, whose lines it notes. True
    // when entries may go on at its end (chained, or empty).
    bool load_file(const QString& path, bool own);
    // True when the lines are chained.
    bool load_lines(const QByteArray& bytes, bool own);
    // Writes the file whole in place of the old one; false (with errno in error) when it could not.
    // Without sync the new file is synced at the next pause: only for a file that held nothing needed.
    bool rewrite_file(int& error, bool sync = true);
    bool open_for_append(int& error);
    // A write of the file failed (errno given): the file keeps its whole entries, and the value it holds
    // of zvid's tag (of the whole record with an empty tag) is voided when the change made it stale (a
    // confirmation or a drop); the file is written whole later. An empty zvid: a sync failed.
    void file_failed(int error, const QString& zvid, const QString& tag, bool stale = false);
    // While the file takes no new entries: the lines that hold a value of the record's tag (of any tag
    // with an empty one) are marked void in place, which needs no room on the disk.
    void void_on_file(const QString& zvid, const QString& tag);
    void sync_soon();
    // The pause's sync: on the writer thread, the file's failure told when it is done (end_sync).
    void start_sync();
    void end_sync();
    // Waits for a sync on the writer and takes its outcome.
    void finish_sync();
    // A descriptor of the file to sync, the caller's to close; -1 when it cannot be had.
    int sync_descriptor() const;
    // A quit that passes no window's close, and the queue's end: written whole once more when failing.
    void hold_at_end();
    // A file or lock of the user's that cannot be opened (errno given): left alone and told at the open.
    void note_unusable(const QString& path, int error);
    // Removes the file, or cuts it to nothing where it cannot be removed; false when neither can be done.
    bool empty_file();
    void close_file();
    bool ensure_cipher();
    // The user's file, or one of its own when another program holds that one's lock; false when none
    // could be locked. Files of the user's that no program holds are given in abandoned, each with its
    // lock, held until the file is read and removed.
    bool lock_file(const QString& base_name, QList<QPair<QString, int>>& abandoned);
    void unlock_file();

    QString m_page_key;
    QString m_command;
    QString m_element;
    QString m_folder;
    QString m_user;
    QString m_path;
    QList<s_change> m_queued;
    QList<s_change> m_in_flight;
    QList<s_change> m_kept;
    QStringList m_kept_names;
    std::function<QString(const QString&)> m_record_name;
    QString m_kept_folder;
    QString m_kept_user;
    QHash<QString, QString> m_refused;
    QStringList m_secret_tags;
    // Records whose save held only secret tags, until the feed brings a change of them.
    QSet<QString> m_secret_waiting;
    QWidget* m_page = nullptr;
    // Groups of records still to go after a refused save of several, each group as one request: a
    // refused group of several goes again as its two halves, so a few refused records among many cost
    // a few requests, not one a record.
    QList<QStringList> m_alone;
    // The refused save being answered record by record: its records and those refused so far.
    int m_round_total = 0;
    QStringList m_round_refused;
    // Requests the round has sent again; past max_round_requests a refused group is held apart whole.
    int m_round_requests = 0;
    QString m_noted_reason;
    // The last value sent of each tag that the feed has not brought since.
    QHash<QString, QHash<QString, QString>> m_sent;
    // The tags queued over a stale stored copy, which a prune leaves queued.
    QHash<QString, QSet<QString>> m_over_stale;
    // Every unconfirmed value by record and tag, as the file holds it, and the value it was made against.
    QHash<QString, QHash<QString, QString>> m_on_disk;
    QHash<QString, QHash<QString, QString>> m_bases;
    // The bases of the changes that the file of an earlier run offered, until a prune has checked them.
    QHash<QString, QHash<QString, QString>> m_offered_bases;
    std::function<bool(const QString&, const QString&, QString&)> m_stored;
    int m_entries = 0;
    int m_fd = -1;
    // The end of the last whole entry, the chain's last check, and where each value's lines start.
    qint64 m_end = 0;
    QByteArray m_check;
    QHash<QString, QList<QPair<QString, qint64>>> m_lines;
    // The lock held while bound to a file, and whether another program holds the user's file.
    int m_lock_fd = -1;
    bool m_file_shared = false;
    // Written since the last sync: the file's data, or the folder's names (a file made, replaced or gone).
    bool m_unsynced = false;
    bool m_folder_unsynced = false;
    QTimer m_sync_timer;
    QElapsedTimer m_unsynced_clock;
    // The sync under way on the writer, the records it covers, and whether another is wanted after it.
    // A rewrite starts a new generation: an older sync's failure is then of a file no longer there.
    std::shared_ptr<zv_unsent_syncs::s_job> m_sync_job;
    QSet<QString> m_syncing_records;
    bool m_sync_again = false;
    int m_generation = 0;
    int m_sync_generation = 0;
    // Files of the user's found unusable at the open, each with its errno.
    QList<QPair<QString, int>> m_unusable;
    // While the file cannot be written: the records changed since whose edits the file does not hold,
    // those written since the last sync, and the next try.
    bool m_file_failing = false;
    QSet<QString> m_not_kept;
    QSet<QString> m_unsynced_records;
    QTimer m_retry_timer;
    // The page attached: its warning at a log-off that loses edits, its names and texts.
    std::shared_ptr<s_save_queue_page> m_attached;
    zv_encrypt m_cipher;
    bool m_cipher_ready = false;
    QTimer m_timer;
    QElapsedTimer m_sent_clock;
    QString m_page_message;
    QElapsedTimer m_page_message_clock;
    QString m_sent_message;
    // Built again after any change of the two lists.
    mutable QList<s_change> m_unconfirmed;
    mutable bool m_unconfirmed_valid = false;
};
