// One configured connection to a station or to the personal database: log-on, enciphered requests
// and replies, the state machine and its timers, and the local copies of the station's tables.
// Owned by the main window or the connections dialog.
#pragma once

#include "zv_clock.h"
#include "zv_connect_types.h"
#include "zv_encrypt.h"
#include "zv_string.h"
#include "zv_table.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QByteArrayMatcher>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

class QThread;
struct s_reply_job;

class zv_connect : public QObject
{
    Q_OBJECT

public:
    zv_connect(QObject* parent, QString connection_record, quint16 connection_number, QString data_folder,
               QString texts);
    ~zv_connect() override;

    // State machine
    void change_state(e_cs__status requested);

    // Transport
    void create_new_socket();
    void make_connection();
    void end_connection();

    // Progress and check numbers
    void start_visible_timer();
    void stop_visible_timer();
    void end_download();
    QString get_calculated_size(QString record, QStringList keys);
    QString get_screen_data_size(QString record, QStringList tags);

    // Station-database folder and local tables
    void get_database_path();
    void create_table(QString table);
    void remove_table(QString name);
    void clear_cache();

    // Synchronisation
    QList<s_sync_state> get_sync_state(QString cache_text);
    QString write_sync_state(QList<s_sync_state> states);
    bool store_sync_state();
    int find_sync_state(QString db_name, QString table_name);
    void reset_sync_position(QString table_name, QString sync_position);
    bool process_download_package(QString package);
    void fail_download(QString log_text, QString shown_text);
    void request_missing_sync_data();
    void release_held_items(zv_string reply);
    void check_for_style_update();
    void update_live_result_info();

    // Bytes as the station's socket delivers them: reassembled, deciphered and dispatched. The
    // socket's read calls it; the fuzz target feeds it directly.
    void take_bytes(QByteArray incoming);

    // The log-on request text for the record's user name and password (support mode included).
    QString build_log_on_request();

    // Public members: the main window, the views and the connections dialog read some of them.
    zv_string m_connection;
    s_database_cache m_database_cache;
    e_cs__status m_state = cs_disconnected;
    s_connect_display m_display;
    QString m_progress_text;
    QElapsedTimer m_download_clock;
    quint16 m_failed_packs = 0;
    int m_visible_ticks = 0;
    int m_user_type = 0;
    zv_string m_user_details;
    // Counts the log-offs forced by a change to the user's own record: each view names once what it
    // kept of the edits not sent.
    int m_account_changes = 0;
    QPointer<zv_table> m_users;
    QPointer<zv_table> m_accounts;
    QPointer<zv_table> m_usergroups;
    QPointer<zv_table> m_content_records;
    QPointer<zv_table> m_content_edit;
    // The next row of the screens' table to look at for rows marked deleted; -1 once all are seen.
    qint64 m_purge_next = -1;
    QString m_live_addresses;
    zv_encrypt m_encrypt;
    s_server_status m_server_status;
    zv_string m_db_list;
    quint16 m_connection_number = 0;
    QPointer<QTimer> m_activity_timer;
    QPointer<QTimer> m_visible_timer;
    QPointer<QTimer> m_call_timer;
    QPointer<QTimer> m_sleep_timer;
    QPointer<QTcpSocket> m_socket;
    zv_deadline m_reply_deadline; // on zv_clock: a wall-clock jump moves it not
    QByteArray m_session_id;
    QByteArray m_host;
    QList<QByteArray> m_pending_requests;
    QByteArray m_receive_buffer;
    QByteArrayMatcher m_end_matcher;
    QByteArrayMatcher m_page_matcher;
    bool m_session_keys_set = false;
    QList<unsigned char> m_session_key_a;
    QList<unsigned char> m_session_key_b;
    zv_string m_texts;
    QHash<QString, e_ed_call> m_command_table;
    bool m_encrypted = true;
    QString m_upload_parts[100];
    int m_upload_part = -1;
    QByteArray m_platform;
    // The requests waiting for their replies, oldest first; the call timer fires at the earliest
    // deadline among them.
    QList<s_open_request> m_open_requests;
    // When above 0, no request waits longer than this many ms for its reply. Tests lower it.
    int m_timeout_cap = 0;
    // Makes the open requests of the command overdue at once, as if their time had passed: a test
    // that leaves a request unanswered moves the clock so, where a short deadline could also be passed
    // by a reply still on its way on a loaded machine.
    void expire_open_requests(const QByteArray& command);

    // The receive buffer's cap in bytes; a station that sends more without completing a reply is
    // cut off. Tests lower it.
    qint64 m_receive_cap = 256 * 1024 * 1024;
    // From this many bytes on, a reply still arriving is kept in its pieces and joined once at its
    // end. Tests lower it.
    qint64 m_receive_join_bytes = 1024 * 1024;
    // From this many bytes on, a whole reply is deciphered and decoded apart from the event loop,
    // once the session keys are in use. Tests lower it.
    qint64 m_reply_job_bytes = 8 * 1024 * 1024;
    int m_replies_decoded_apart = 0; // tests read it
    // A push applies at most this many of its items per turn of the event loop. Tests lower it.
    int m_push_slice_items = 1000;
    // From this many characters on (about a thousand records), a push is decoded apart from the
    // event loop and stored from the turn after. Tests lower it.
    int m_push_apart_chars = 512 * 1024;
    int m_pushes_decoded_apart = 0; // tests read it
    int m_slices_resumed = 0;       // turns in which a package went on storing; tests read it
    // Whole replies taken one after another within one turn of the event loop, for at most this long
    // (ms); the rest wait for the next turn. Tests lower it.
    int m_frame_slice_ms = 25;

public slots:
    void send(const QString msg, const int timeout);
    void activity_timer_slot();

signals:
    void connection_changed(e_cs_state, quint16);
    void connection_update();
    void time_out_pulse(int);
    void text_pulse(QString);
    void warning_message(QString);
    // Logged off for a silence of the station that a sleep of the machine may have made: the window
    // offers to log on again.
    void log_on_again_offered();
    void update_live_connections(bool, QString);
    void need_log_on_details(quint16);
    void data_change_signal(QStringList, QStringList);
    void data_available_signal(QString, QString);
    // A page's reply that went to the asking page alone (see page_reply), after it went.
    void asker_reply_signal(QString type, QString data);
    void upload_change(int);
    // The upload just asked for, or the one under way, did not reach the station.
    void upload_refused(QString reason);
    // The reply to asker's request command, one that makes something new, was lost with its socket;
    // the log the station kept meanwhile has been read since, so the records it made are in the feed.
    void reply_lost_signal(QString command, QObject* asker);

private slots:
    void socket_state_change(QAbstractSocket::SocketState socket_state);
    void socket_state_connected();
    void socket_error(QAbstractSocket::SocketError sock_error);
    void data_sent(qint64 bytes);
    void socket_read();
    void visible_timer_slot();
    void call_timer_slot();
    void sleep_timer_slot();

private:
    enum e_sync_verdict
    {
        sync_apply,
        sync_held,
        sync_skip
    };

    // Shared helpers
    static bool is_single_name(const QString& name);
    QString text(const QString& key) const;
    QString name() const;
    QString address() const;
    void log_warning(const QString& entry);
    bool refuse_local(const char* operation);
    void emit_state();
    QPointer<zv_table>* table_pointer(const QString& name);
    QString address_tag() const;
    void fill_from_seed(const QString& folder);
    void empty_subfolders(const QString& parent);
    // Takes the rows marked deleted out of the table from row `from` on. With a budget the rows go a
    // slice at a time, the first at once and the rest from the event loop: reading and deciphering every
    // screen of a large personal database held up each start for half a second.
    void purge_deleted_rows(const QPointer<zv_table>& table, qint64 from = 0, int budget_ms = -1);

    // Requests
    QByteArray frame_request(const QString& msg, int timeout);
    QString random_prefix();
    void send_local(const QString& msg);
    void local_change_blocks(const zv_string& request, const QString& table_name, const QString& block_prefix,
                             const char* bad_block_entry);
    // Refuses a request of the personal database as a station would: a log entry and the table's empty
    // batch.
    void refuse_locally(const QString& table_name, const QString& explanation);
    // Why the personal database's table could not store a change (the disk is full, its folder cannot be
    // written), naming the folder: the change is refused with it and waits to be saved again.
    QString store_failure(zv_table* table) const;
    void local_new_screen(const zv_string& request);
    void local_new_content(const zv_string& request);
    QString sync_request(const QString& command);

    // Replies
    bool handle_reply(zv_string reply);
    bool take_reply(QByteArray piece);
    bool take_reply_text(QString reply_text);
    bool dispatch_reply(const QString& command, zv_string reply);
    bool reply_handled(bool recognised);
    void reply_without_body();
    static int last_open_before(const QByteArray& piece, int end);
    static QString session_reply_text(const zv_encrypt& cipher, QByteArray body,
                                      const QList<unsigned char>& key_a, const QList<unsigned char>& key_b);
    static void run_reply_job(s_reply_job& job);
    static void decode_joined(s_reply_job& job);
    bool hand_off_reply();
    void hold_behind_reply_job(QByteArray incoming);
    void continue_frames();
    void reply_job_done(std::shared_ptr<s_reply_job> job);
    void renew_deadline();
    void deadline_passed();
    // Where the reply deadline passed: true when the time since the sleep timer's last tick shows that
    // this program did not run (the machine slept, the program was stopped); then what waits in the
    // socket is read and the station asked once more, with a short deadline, before the silence counts.
    bool asked_after_absence();
    void show_web_page();
    void show_page_while_logged_on(const QByteArray& page);
    void clear_receive();
    void receive_cap_passed();
    void download_reply_lost(const QString& log_text);
    void send_download_request(const QString& msg, int timeout);
    void start_resync();
    void finish_download();
    void on_log_on_successful(zv_string& reply);
    void on_log_on_failed(e_ed_call call);
    void on_log_off(e_ed_call call);
    void on_error(zv_string& reply);
    void on_content_download(zv_string& reply);
    void on_part_received(zv_string& reply);
    void on_db_warning(zv_string& reply);
    void on_download_packets_available(zv_string& reply);
    void on_data_package(zv_string& reply);
    void data_package_stored(bool stored);
    void on_sync_request_being_prepared();
    void send_pack_request();
    // Ends the upload under way; reason is what the editor that sent it is told (by default, that the
    // station stopped answering).
    void reset_upload(const QString& reason = QString());

    // Open requests and their deadlines
    static QByteArray command_word(const QString& msg);
    void open_request(const QByteArray& command, int timeout, qint64 size, bool written,
                      const QString& text = QString(), QObject* asker = nullptr);
    void arm_call_timer();
    void show_waiting();
    qint64 request_clock() const;
    int find_open_request(e_ed_call call) const;
    QByteArray answer_open_request(e_ed_call call);
    void drop_open_requests(const QByteArray& command);
    e_ed_call arriving_call();
    void renew_arriving_request();
    void request_overdue(const s_open_request& request);
    void arrival_overdue(const s_open_request& request);
    // Whether a page's request still waits within its time: a station busy with it answers nothing
    // else meanwhile, so its silence is no lost link yet.
    bool page_request_in_time() const;
    // What a lost contact says: a creation that was not answered is not among the changes kept and
    // sent again.
    QString lost_contact_text() const;
    // A new socket in place of one whose replies can no longer come: every request that was written to
    // the old one is sent again on it, once (a download request and upload parts have their own road).
    void renew_socket();
    // Counts faults of one kind that repeat: true for the first of a run, which the caller reports;
    // the run's count is logged once, when the faults stop or the connection ends.
    bool note_fault(const char* kind);
    void log_fault_runs();
    void upload_part_lost(const QString& log_text);
    bool upload_part_open() const;
    // Requests that make something new whose replies went with their socket: they are not sent again
    // (the station may have carried them out); the log is read from the tables' positions instead, and
    // their askers are told once it has been (tell_lost_replies).
    struct s_lost_reply
    {
        QByteArray command;
        QPointer<QObject> asker;
    };
    QList<s_lost_reply> m_lost_replies_to_tell;
    void read_log_for_lost_replies();
    void tell_lost_replies();

    // Package reader
    e_sync_verdict accept_sync_item(int state_index, const zv_string& item, const QString& chunk_db,
                                    const QString& chunk_type);
    bool apply_table_part(const zv_string& chunk, QStringList& table_types, bool& stop);
    bool write_table_block(const QString& table, qint64 block, const QString& table_data, bool& stop);
    bool end_whole_table(const QString& table);
    bool apply_settings(const QString& record);
    // The chunk's items from where the work stands until the slice is spent; true when the chunk is
    // done.
    bool apply_sync_chunk(s_push_work& work, QStringList& data_types, QStringList& data_list);
    // A package read in: its text, or nullptr when it cannot be decoded.
    std::unique_ptr<s_push_work> open_package(QString package);
    static zv_string decode_package(QString package);
    std::unique_ptr<s_push_work> open_decoded(zv_string text);
    // Applies what is left of the package, or one slice of it when item_budget is not -1, and hands
    // what it stored to the pages; true when the package is done.
    bool apply_package(s_push_work& work, int item_budget);
    bool finish_package(s_push_work& work);
    // A push of the station, or a package of a download: applied a slice at a time, every reply
    // behind it waiting its turn.
    void take_package(QString package, bool download);
    void continue_push();
    void end_push(std::unique_ptr<s_push_work> work);
    void refused_package(bool download);
    void decode_push_apart(QString package, bool download);
    void push_decoded(zv_string text, bool download);
    void hold_sync_item(int state_index, const QString& item_text, qint64 log_num);
    void release_ready_items();
    void drop_applied_items();
    void add_changed_object(const QString& zvid, const QString& record);
    QString encode_package(const QString& text);

    qint64 m_end_scanned = 0;           // bytes of the receive buffer already searched for the end marker
    qint64 m_page_scanned = 0;          // and for the end of a web page
    QList<QByteArray> m_receive_pieces; // the pieces of a long reply still arriving, after the buffer
    qint64 m_pending_size = 0;
    QByteArray m_receive_tail;  // the last bytes received, where a marker split over two reads begins
    QElapsedTimer m_last_bytes; // since the last bytes arrived
    // The sleep timer's last tick on zv_clock (0: not running), and whether the station has been asked
    // once more after an absence and has not answered since.
    qint64 m_last_tick_ms = 0;
    bool m_asked_after_absence = false;
    // The last sync mark written in this log-on, and when on zv_clock: a later one is never earlier than
    // it and the time since.
    QDateTime m_sync_mark;
    qint64 m_sync_mark_at = 0;
    bool m_resync_wanted = false;
    bool m_resync_after_download = false;
    int m_resyncs = 0;
    QString m_download_request; // the request of the running download, sent again when its reply is lost
    // Per table, the highest block that a table coming whole has written so far in this download.
    QHash<QString, qint64> m_last_block_written;
    int m_download_timeout = 0;
    int m_lost_replies = 0; // download replies lost since the last package applied
    bool m_write_failure_shown = false;
    bool m_releasing = false;
    QElapsedTimer m_request_clock;
    qint64 m_bytes_queued = 0;     // bytes handed to the current socket
    qint64 m_bytes_written = 0;    // and written out by it
    int m_part_retries = 0;        // acknowledgements of the current upload part lost
    QString m_upload_refusal;      // the station's first reason for refusing the current part
    bool m_arriving_known = false; // whether the reply still arriving has been read ahead
    e_ed_call m_arriving_call = ed_empty;
    QByteArray m_answered_command;      // the request that the reply being handled answers
    QPointer<QObject> m_answered_asker; // and the page that sent it, if a page did
    // Creations whose replies did not come in time or were lost with their socket, this log-on: the
    // station may have carried them out, and they are never sent again.
    QByteArrayList m_creations_unanswered;
    // Hands a page's reply to the page that asked, where only that page acts on it; to every page
    // otherwise.
    void page_reply(const QString& type, const QString& text);
    std::shared_ptr<s_reply_job> m_reply_job; // the long reply being deciphered apart, if any
    std::unique_ptr<s_push_work> m_push_work; // the push being applied a slice at a time, if any
    quint64 m_receive_generation = 0;         // counts the clearings of what was received
    bool m_frames_waiting = false;            // whole replies wait in the buffer for the next turn
    QPointer<QThread> m_reply_thread;
    QHash<QByteArray, int> m_fault_runs; // faults of each kind since its run began
    QPointer<QTimer> m_fault_timer;

public:
    // A run of faults of one kind ends after this long without one. Tests may change it.
    int m_fault_quiet_ms = 5000;
};
