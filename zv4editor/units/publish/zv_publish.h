// Publishing of one content editor: a publish request with its checks, the start and supervision of
// the build program and its messages, what becomes of the built files, and the local preview web
// server with the preview attempt and its result page. Owned by the editor, which it asks through
// zv_publish_host.
#pragma once

#include "connection_handler.h"
#include "s_individual_result.h"
#include "zv_encrypt.h"
#include "zv_string.h"
#include "zv_types.h"

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;
class zv_screen;
class zv_server;
struct s_style;

// The kinds of publish request.
enum e_pub : int
{
    pub_none = 0,
    pub_preview_screen = 1,
    pub_preview_version_screen = 2,
    pub_preview_all_screens = 3,
    pub_preview_version_all_screens = 4,
    pub_preview_content = 5,
    pub_preview_version_content = 6,
    pub_export = 7,
    pub_publish_preview = 8,
    pub_publish_new_version = 9
};

// The build specification being gathered, a slice of screens at a time, once the build program is
// ready: its frame so far and, for the image check, the screens' images.
struct s_preparation
{
    bool active = false;
    int run = 0;
    QPointer<connection_handler> peer;
    QList<QPointer<zv_screen>> screens;
    int next = 0;
    bool single = false;
    bool check = false;
    // A new version in that style publishes its screen ids without their last "M".
    bool trimmed_ids = false;
    // The frame of the build specification so far, enciphered as each screen's file is added: the
    // joined files are never held as text.
    std::shared_ptr<zv_encipher_stream> message;
    // How many bytes the frame will likely have, so its buffer is made once.
    qint64 size_hint = 0;
    // Set once a screen's file holds the list's closing tag: the files are then held here and go as one
    // marked field after the last screen, so that no file can end the list early.
    bool held_files = false;
    bool restart = false;
    QStringList files;
    QString image_list;
};

// The pre-publish checks of every screen, a slice of screens at a time: the warnings so far.
struct s_checks
{
    bool active = false;
    int run = 0;
    e_pub kind = pub_none;
    QString item_id;
    QList<QPointer<zv_screen>> screens;
    int next = 0;
    QString warnings;
    // The screens whose object ids are taken so far, for the check of ids used twice.
    int next_ids = 0;
};

// The built files of a build_finished message: the field's place in the deciphered bytes, which it
// shares without a copy (empty: the message has none).
struct s_built_text
{
    QByteArray bytes;
    int begin = 0;
    int end = 0;
    // Its entries (zv_publish::built_entries), once read: on the thread that deciphered them.
    QList<QPair<QString, QByteArray>> entries;
    bool entries_read = false;
    // The entries are their files' bytes, decoded into bytes in place of their text: read apart, a
    // large result is held as its files rather than as its text.
    bool decoded = false;
};

// The state of the local preview and of one publish run. The process and the server are children of
// the publisher, the dialog of the host's window; this only observes them.
struct s_build
{
    QPointer<QProcess> build_process;
    QPointer<QProgressDialog> progress_dialog;
    QPointer<zv_server> local_server;
    QByteArray receive_buffer;
    QByteArrayMatcher end_matcher;
    QHash<QString, e_editor_comms> build_commands;
    bool cancelled = false;
    // The run's end has been told with its own reason: its program's end adds no second message.
    bool end_told = false;
    QString progress_key;
    // The specification's bytes as it was handed to the build program's connection.
    qint64 specification_bytes = 0;
    // Since the build program has had the whole specification: until its first step the dialog counts
    // the seconds, so that a long read of a large content shows that the run goes on.
    QElapsedTimer waiting;
    QPointer<QTimer> waiting_timer;
    // When the build's progress last moved the dialog; invalid before the run's first step.
    QElapsedTimer progress_shown;
    e_pub publish_type = pub_none;
    QStringList file_names;
    // Each built file's bytes, or where file_encoded says so still its Base64 text, a part of
    // built_text: a file is decoded when it is first asked for (zv_publish::built_file_at).
    QList<QByteArray> file_data;
    QList<bool> file_encoded;
    QByteArray built_text;
    quint16 port = 0;
    QHash<QString, QByteArray> mime_types;
    QString browser;
    int screen_index = -1;
    bool save_requested = false;
    QString item_id;
    bool request_waiting = false;
    // Set while a run waits for the preview port to come free.
    bool waiting_for_port = false;
    QString version_settings_message;
    QString export_folder;
    // The one-time token of the run's build program and the connection that presented it: frames of
    // any other connection are dropped.
    QString token;
    QPointer<connection_handler> build_peer;
    // The run's built files arrived; for kinds 8 and 9 the upload has been handed to the station.
    bool result_received = false;
    bool upload_sent = false;
    bool upload_starting = false;
    // The version number a new version takes, found by the checks.
    int new_version = -1;
    s_checks checks;
    s_preparation preparation;
    // Counts the checks and preparations, so that a slice of an ended one does nothing.
    int run_number = 0;
};

// What publishing needs of the editor it serves.
class zv_publish_host
{
public:
    virtual ~zv_publish_host() = default;
    // The window the publish dialogs and questions stand over.
    virtual QWidget* publish_window() = 0;
    // The editor's texts, the shown content's record, the database settings and the user's rights.
    virtual const zv_string& publish_texts() const = 0;
    virtual const zv_string& publish_record() const = 0;
    virtual const zv_string& publish_settings() const = 0;
    virtual const zv_string& publish_rights() const = 0;
    virtual QString publish_database_folder() const = 0;
    virtual QString publish_content_id() const = 0;
    virtual QSize publish_screen_size() const = 0;
    // The visual style of the next version; its settings take the sizes of the style's pictures.
    virtual s_style& publish_style() = 0;
    // The version on display (-1 the next), its screens in order, and for a published version its
    // content record and the folder of its files (empty when its name is not a safe one).
    virtual int publish_version() const = 0;
    virtual QList<QPointer<zv_screen>> publish_screens() = 0;
    virtual zv_string publish_version_record() = 0;
    virtual QString publish_version_folder() = 0;
    // The check for an object on two screens of the next version, `screens` screens a call from `next`
    // (0 begins it): true once done, with found set where one is (the editor has said so).
    virtual bool publish_check_duplicates(int& next, int screens, bool& found) = 0;
    // Whether the pictures of an upload are shown to the author first.
    virtual bool publish_checks_images() const = 0;
    // The title of the publish questions.
    virtual QString publish_title() const = 0;
    // Asks for the content to be saved; the host calls publish() once it is.
    virtual void publish_save_first() = 0;
    virtual void publish_message(const QString& text) = 0;
    virtual void publish_to_connection(const QString& message, int time_out_ms) = 0;
};

class zv_publish : public QObject
{
    Q_OBJECT

public:
    zv_publish(zv_publish_host* host, QObject* parent);
    // Waits for a build result still being deciphered apart.
    ~zv_publish() override;

    void publish(e_pub kind, QString item_id, QString browser);
    // Goes on with the request that waited for its save.
    void publish();
    // The station took every part of this editor's upload: the pending version settings go; true when
    // they went.
    bool upload_complete();
    // The station refused or lost this editor's upload: the run ends with the reason.
    void upload_refused(QString reason);
    void upload_update(int part);
    void get_style_graphic_sizes();
    // The smallest free version number from the current version on, up to 999; -1 when none is free.
    int free_version_number() const;
    // The result page of the preview attempt from the built end page.
    QString result_page(QString end_page);
    // The built files' entries, name and Base64 text, in the message's order; an entry without both is
    // left out. The texts are parts of files' bytes, which must outlive them.
    static QList<QPair<QString, QByteArray>> built_entries(const s_built_text& files);
    // The built file at index in the run's list, decoded the first time it is asked for; empty past
    // the list.
    QByteArray built_file_at(int index);
    // The enciphered bodies of a buffer that holds nothing but whole frames of plain bytes (no "<", no
    // zero, nothing past 7 bits in a body), as the build program sends them, cut out where they stand:
    // a built result of many megabytes is then neither decoded to text nor searched as text, and the
    // last body (the result, when one came) keeps the buffer's own bytes; the start of a frame still
    // coming at the end stays in the buffer. False, with nothing taken, for anything else, which the
    // general reading of messages handles.
    static bool take_whole_frames(QByteArray& buffer, QList<QByteArray>& bodies);
    // Whether a built file's name stays inside the export folder.
    static bool safe_export_name(const QString& name);
    // Closes the local server (the preview ends); with the run, also its dialog and process.
    void close_server();
    void end_all();

    s_build m_build;
    s_individual_result m_individual_result;
    // The build program; empty: zv4build in the application's own folder.
    QString m_build_program;
    // The largest request head, and the largest form. The page bounds an answer by what was typed
    // (1,048,576 characters); escaped and percent-encoded, a character takes up to 14 bytes (a double
    // quote; a letter of a three-byte script takes 9), so the form takes two whole answers of any script.
    static constexpr int max_head_bytes = 16 * 1024;
    static constexpr int max_form_bytes = 32 * 1024 * 1024;
    // Connections the preview holds at once (a browser opens a handful); past it one is refused.
    static constexpr int max_connections = 256;
    // How much of an unknown path the log keeps.
    static constexpr int logged_path_chars = 120;
    // How long a browser's connection may stay idle or take to send one request; tests shorten it.
    int m_http_time_out_ms = 30000;
    // A browser that ends with a failure this soon after its start did not start.
    static constexpr int browser_start_ms = 10000;
    // How long a run waits for a preview port that is in use to come free, and how often it tries.
    static constexpr int port_wait_ms = 3000;
    static constexpr int port_retry_ms = 100;
    // The checks and the build specification take the screens in slices of about this many milliseconds,
    // between which the event loop runs; tests make it 0, one screen a slice.
    int m_slice_ms = 30;
    // Objects the checks built are held for the run's drawings up to this many, the screens built first
    // let go first beyond it: a content of thousands of screens is not held whole, and a smaller one is
    // not built twice. Each screen's go once drawn, and all at the run's end.
    int m_held_objects_cap = 10000;
    // The screens whose object ids the check takes a call.
    static constexpr int ids_call_screens = 100;
    // The build's progress moves the dialog at most this often.
    static constexpr int progress_paint_ms = 50;
    // How long after a preview's start the heap is trimmed of what its run let go.
    static constexpr int trim_after_run_ms = 1000;
    // The build program's bytes, once they reach this many (its built files), are cut into frames,
    // deciphered and read on a thread of its own: 40 MB held the window up for a fifth of a second,
    // 377 MB (20,000 screens) its cut alone a tenth. Tests make it small.
    int m_apart_bytes = 1 << 20;
    // Past this many bytes a build result still coming is kept as the pieces it comes in, joined on the
    // thread that reads it apart: grown as one block on the window's thread, 377 MB (20,000 screens) was
    // copied whenever the heap had room for it, a quarter of a second. Tests make it small.
    qint64 m_result_pieces_from = 8LL << 20;
    // The most one frame of the build program may hold (its built files); tests lower it.
    qint64 m_build_frame_cap = connection_handler::largest_frame_cap;
    // A result's bytes are said in the dialog once this many have come.
    static constexpr qint64 growing_result_bytes = 8LL << 20;
    // Frames of the build program deciphered and read apart so far.
    int m_frames_apart = 0;
    bool m_deciphering_apart = false;
    // Answers the image check in place of its dialog (QDialog::Accepted goes on); empty: the dialog.
    std::function<int(const QString& image_list)> m_image_check;

public slots:
    void build_process_error(QProcess::ProcessError process_error);
    void build_process_finished(int exitCode, QProcess::ExitStatus ext_status);
    void build_process_output();
    void message_from_local_client(connection_handler* socket);
    void build_result_too_large(connection_handler* socket);
    // The dialog says how far the specification has gone out and how much of the result has come.
    void specification_written(connection_handler* socket, qint64 held);
    void result_growing(connection_handler* socket, qint64 buffered);
    void show_waiting();
    void build_cancel();
    void call_browser();

private:
    const zv_string& texts() const { return m_host->publish_texts(); }
    const zv_string& record() const { return m_host->publish_record(); }
    bool pass_rules_cover_every_mark(int& uncovered, QStringList& categories) const;
    void start_browser(const QString& address);
    // Says that the browser did not start, with the address to open by hand.
    void browser_failed(const QString& address);
    // Set while the message line says that the browser is starting: the browser's first request, or
    // its failure, ends it.
    bool m_browser_notice = false;
    void start_build_run();
    // Where the export's folder dialog opens: the last export's folder, else the desktop, else home.
    QString export_start_folder() const;
    // Starts the parentless process on the starter thread; it comes back to this thread and
    // publisher after.
    void start_apart(QProcess* process, const QString& program, const QStringList& arguments);
    // Ends the run: dialog and process released; with a reason the user is told the build failed.
    void end_build_run(const QString& reason);
    void close_progress_dialog();
    // Puts the text (one of the run's steps, of the key) in the dialog's label, at most every
    // progress_paint_ms unless the step is new; the build's next progress message takes its own again.
    void show_progress_text(const QString& key, const QString& text);
    // The run's progress dialog, shown, with the label of the key and the range 0 to maximum.
    QProgressDialog* open_progress_dialog(const QString& label_key, int maximum);
    void send_close_down(connection_handler* connection);
    // Handles what one local connection has delivered: a browser's request or build messages.
    void take_local_bytes(connection_handler* connection);
    // The build program's bytes taken so far, cut, deciphered and read on a thread; the messages are
    // handled here in order once it ends, and the bytes that came meanwhile wait for them.
    void read_apart(connection_handler* connection);
    // The connection's whole frames cut, deciphered and handled on this thread, in order.
    void read_in_place(connection_handler* connection);
    void handle_frames(connection_handler* connection, QList<QByteArray> frames);
    void send_frame(connection_handler* connection, const QString& body);
    void handle_build_message(const zv_string& body, connection_handler* connection,
                              const s_built_text& files);
    // A deciphered message as text, less the value of its built files, whose place goes to files.
    static QString message_text(const QByteArray& plain, s_built_text& files);
    // Answers build_ready with the build specification, once its screens are gathered.
    void send_build_specification(connection_handler* connection);
    // The request once its object ids are checked: the start button, then the screens' checks.
    void publish_checked(e_pub kind, const QString& item_id);
    // A request's checks begun anew, active, as the run of that number.
    int begin_checks(e_pub kind, const QString& item_id);
    // The check for an object on two screens, a slice a turn; the request goes on where there is none.
    void check_object_ids(int run);
    void check_screens(int run);
    // The rest of a request once its screens are checked: the warnings asked about, then the run.
    void go_on_after_checks(e_pub kind, QString warnings);
    bool ask(const QString& text);
    void prepare_screens(int run);
    void add_screen_file(zv_screen* screen);
    // Begins the build specification's frame: the command, and the list's opening tag unless the files
    // are held.
    void open_specification();
    // After a screen's file was found to hold the list's closing tag: begins the frame again with the
    // files held, and says so.
    bool hold_files_from_now();
    void send_specification();
    // The screen the run was asked for (-1: none), among the gathered screens.
    zv_screen* requested_screen() const;
    // Ends a preparation under way; the requested screen is shown again.
    void stop_preparation();
    // The screens whose objects the checks built for this run, oldest first, with their objects' count.
    QList<std::pair<QPointer<zv_screen>, int>> m_held_screens;
    int m_held_objects = 0;
    // The screens checked from their records whose scores the checks stored: a copy of each record,
    // given back once the run has sent them (let_go_held), a slice of screens a turn, or at once.
    QList<QPointer<zv_screen>> m_scored_screens;
    bool m_scores_going = false;
    int m_scores_round = 0;
    void let_scores_go(bool at_once = false);
    // Holds a screen the checks built (beyond the cap the oldest go), or the scores a check stored in an
    // unbuilt one's record; lets go of one held screen, or of all and the scores.
    void hold_for_run(zv_screen* screen);
    bool let_go_held(zv_screen* screen);
    void let_go_held();
    // The questions after the checks, then the run.
    void finish_checks(e_pub kind, const QString& warnings);
    void take_built_files(const s_built_text& files);
    void export_built_files(const s_built_text& files);
    static QByteArray installed_icon();
    void upload_built_pack(const zv_string& body);
    // One browser request as far as it has arrived: refused (with the status to answer), incomplete or
    // complete with its sizes.
    struct s_request
    {
        int status = 0;
        bool complete = false;
        bool post = false;
        QByteArray target;
        // The value of the browser's candidate cookie; empty without one.
        QByteArray candidate;
        int head_size = 0;
        int body_size = 0;
    };
    static s_request read_request(const QByteArray& buffer);
    static bool is_token_char(char c);
    static s_request refused(int status);
    QByteArray reply_head(int status, const QByteArray& type, int length, bool keep,
                          const QByteArray& cookie = QByteArray()) const;
    void refuse_request(connection_handler* connection, int status);
    void end_connection(connection_handler* connection);
    void answer_http(connection_handler* connection);
    void answer_request(connection_handler* connection, const s_request& request, const QByteArray& bytes);
    // The answers step: every form but the try-again choices hands its answers to the attempt.
    void take_answers(const zv_string& form);
    void keep_first_result();
    QString try_again_page(QString page) const;
    // The start page of the attempt under way, filled with the answers last posted, so that another
    // tab, or the same one without its own copy, takes the attempt up where it stands.
    QString running_attempt_page(QString page) const;
    // The start page's attempt values given as [key, value]: each key's string set to its value.
    static QString with_attempt_values(QString page, const QList<QPair<QString, QString>>& values);
    static QString script_text(const QString& value);
    void log_missing(const QString& path);
    void log_repeats();
    void sweep_connections();
    bool let_idle_connection_go();
    QString start_attempt();
    // The preview's one attempt belongs to the browser that began it, known by a cookie; another
    // browser is told that the attempt runs elsewhere, and its answers are refused.
    bool held_elsewhere(const s_request& request) const;
    QByteArray held_page() const;
    QByteArray m_attempt_owner;
    // Names the attempt in its start page, so that a page's kept copy of an earlier one is not taken.
    QString m_attempt_id;
    static constexpr const char* candidate_cookie = "zv_candidate";
    bool end_attempt(const zv_string& form, bool end_page);
    QByteArray built_file(const QString& path, bool* found = nullptr);

    zv_publish_host* m_host;
    zv_encrypt m_encrypt;
    QElapsedTimer m_clock;
    QTimer m_sweep;
    QTimer m_port_retry;
    // Where the build program is started (a fork of the editor), apart from the window's thread.
    QThread* m_starter = nullptr;
    // The folder of this editor's last export, where the next export's folder dialog opens.
    QString m_last_export_folder;
    // The warnings (with the content's zvid) answered with Yes: not asked about again, in this run or
    // the next, as their digests are kept in the database folder's file of accepted checks.
    QSet<QString> m_accepted_warnings;
    // The database folder whose accepted checks m_accepted_warnings holds.
    QString m_accepted_folder;
    bool warnings_accepted(const QString& key);
    void accept_warnings(const QString& key);
    QElapsedTimer m_port_waited;
    QString m_last_logged;
    int m_repeated = 0;
    static constexpr const char* closing_property = "zv_closing";
    static constexpr const char* since_property = "zv_since";
    // When the connection's last request was answered; none before its first.
    static constexpr const char* answered_property = "zv_answered";
    // How long a refused request's connection is read and dropped before it closes.
    static constexpr int linger_ms = 2000;
};
