// The stand-in station: a loopback HTTP server that answers the client's enciphered requests from its
// own database, keeps log-on sessions with their keys, pushes changes, and misbehaves when told to.
// Driven by the control commands of station_control; owned by the program's main.
#ifndef STATION_SERVER_H
#define STATION_SERVER_H

#include "station_database.h"
#include "station_fields.h"
#include "station_freeze.h"
#include "station_hold.h"
#include "station_reach.h"
#include "zv_encrypt.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QTcpServer;
class QTcpSocket;
class QTimer;
class zv_string;

struct station_session
{
    QString id;
    QString user_zvid;
    QString account_id;
    QList<unsigned char> key_a;
    QList<unsigned char> key_b;
    bool plain = false;
    bool support = false; // logged on in support mode ("server_log_on")
    // The connection that logged on, or the one that took over once it closed; pushes go there.
    QPointer<QTcpSocket> socket;
    std::shared_ptr<station_download> download;
    QString download_rights; // the user's type and account when the download was prepared
    // What each request carried out deciphers to (its digest), with the connection it came on, the
    // oldest first; a request that writes is refused when it comes again on another connection.
    QHash<QByteArray, quint64> carried_out;
    QList<QByteArray> carried_order;
    QByteArray last_write; // the digest of the last request carried out that writes
    QVector<QString> upload_parts;
    QVector<bool> upload_received;
};

class station_server : public QObject
{
    Q_OBJECT

public:
    struct reply_frame
    {
        QString text;
        bool default_keys = false;
    };
    // A request that the station answers in a file of its own (station_<area>.cpp), registered there
    // through a station_requests object; it runs only inside a session.
    using request_handler = std::function<QList<reply_frame>(station_server& server, station_session& session,
                                                             const station_fields& text)>;
    static QHash<QString, request_handler>& request_handlers();
    // A control command that an area's file adds (see station_controls); words[0] is the command.
    using control_handler =
        std::function<QString(station_server& server, const QStringList& words, bool& ok)>;
    static QHash<QString, control_handler>& control_handlers();
    // The requests held back to be carried out together (control `hold`).
    station_hold& hold() { return m_hold; }
    // The whole station silent for a time (control `freeze`).
    station_freeze& freeze() { return m_freeze; }

    // Unfinished requests. A connection whose request names a live session holds up to receive_cap,
    // and the session's first `receive_own_bytes` over all its connections are its own room; a
    // connection of no session holds `receive_guest_bytes`, such connections together
    // `receive_guest_total_bytes`. Guests' bytes and the sessions' bytes beyond their room share the
    // setting `receive_total_bytes`. The connection whose bytes pass a bound is the one ended. A
    // connection that sends nothing for the setting `idle_ms` is closed, and a guest whose unfinished
    // request is older than `receive_guest_ms` (receive_guest_ms_cap unless set).
    static constexpr int receive_cap = 64 * 1024 * 1024;
    static constexpr qint64 receive_total_cap = 256LL * 1024 * 1024;
    static constexpr qint64 receive_own_cap = 4LL * 1024 * 1024;
    static constexpr qint64 receive_guest_cap = 64LL * 1024;
    static constexpr qint64 receive_guest_total_cap = 16LL * 1024 * 1024;
    static constexpr int receive_guest_ms_cap = 30000;
    // Upload parts held (in characters): the settings `upload_session_bytes` per session and
    // `upload_total_bytes` over all sessions, these unless set. A part past either drops the
    // session's upload.
    static constexpr qint64 upload_session_cap = 128LL * 1024 * 1024;
    static constexpr qint64 upload_total_cap = 256LL * 1024 * 1024;
    // Whole uploads kept under their names (in characters): the setting `uploads_kept_bytes`, this
    // unless set; one past it is refused and nothing is kept.
    static constexpr qint64 uploads_kept_cap = 256LL * 1024 * 1024;
    // Replies and pushes that a connection has not taken yet: the setting `send_held_bytes`, this
    // unless set; a connection past it is ended.
    static constexpr qint64 send_held_cap = 64LL * 1024 * 1024;
    // The same over a session's connections together (`send_held_session_bytes`) and over all
    // connections (`send_held_total_bytes`); past the total, the connections holding most are ended.
    static constexpr qint64 send_held_session_cap = 64LL * 1024 * 1024;
    static constexpr qint64 send_held_total_cap = 256LL * 1024 * 1024;
    // Connections that carry no session (guests): at most `guests_total` (`guests_per_address` from
    // one address); one more ends the oldest guest of that address, else the oldest of all. A guest
    // that has not logged on within `guest_log_on_ms` is ended ("guest_not_logged_on").
    static constexpr int guests_total_cap = 512;
    static constexpr int guests_per_address_cap = 64;
    static constexpr int guest_log_on_ms_cap = 30000;
    // Request digests a session keeps against in-session replays.
    static constexpr int carried_out_cap = 4096;
    // The last request of each word the station answers is kept for the control `last_request`, its
    // first last_request_cap characters; the words of others are logged cut to request_word_cap.
    static constexpr int last_request_cap = 1024 * 1024;
    static constexpr int request_word_cap = 64;
    // Log-ons that opened a session are remembered (against replays) for the setting `log_on_memory_ms`,
    // a week unless set, within `log_on_memory_bytes`, 64 MB unless set, of which one user holds
    // `log_on_memory_user_bytes`, 1 MB unless set; past a bound no enciphered log-on of that user (past
    // the whole, of anyone) is taken until old ones age out. Nothing is forgotten early. The client's
    // random prefix is at most 205 characters; a longer one than log_on_prefix_cap is refused.
    static constexpr qint64 log_on_memory_ms = 7LL * 24 * 3600 * 1000;
    static constexpr qint64 log_on_memory_bytes = 64LL * 1024 * 1024;
    static constexpr qint64 log_on_memory_user_bytes = 1024LL * 1024;
    // What the users one user created take together (`log_on_memory_creator_bytes`), counted for
    // each creator up the line of creators; super users' creations are not counted against them.
    static constexpr qint64 log_on_memory_creator_bytes = 4LL * 1024 * 1024;
    // A prefix this short shows nothing of a changed character: none is taken as a captured one's
    // change. Longer, a near prefix agrees with a remembered one in at least this many places.
    static constexpr int near_prefix_agreeing = 5;
    static constexpr int log_on_prefix_cap = 256;

    station_server(const QString& db_name, bool fixtures, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    bool cipher_ready() const { return !m_cipher.m_not_initialised; }

    // One control command (station_control); the result is the reply's payload, ok tells success.
    QString control(const QStringList& words, bool& ok);
    // What the station holds of one kind, by its own accounting, in bytes (control `held`); -1 for an
    // unknown kind.
    qint64 held(const QString& what) const;

    // What a file of its own adds to a log-on reply's live (paused false) or paused exam list.
    using summary_handler =
        std::function<QString(station_server& server, const station_session& session, bool paused)>;
    static summary_handler& exam_summaries();

    // Why a whole upload may not be kept under its file name (empty when it may); the publishing file
    // sets it. Without one, no upload is kept.
    using upload_check =
        std::function<QString(station_server& server, const station_session& session, const QString& name)>;
    static upload_check& upload_checks();

    // For the request handlers: the database, the settings, the sessions and the change push, which
    // logs nothing itself (the database logs each change under its next number).
    station_database& database() { return m_database; }
    QString setting(const QString& key) const { return m_settings.value(key); }
    int setting_int(const QString& key) const { return m_settings.value(key).toInt(); }
    const QHash<QString, station_session>& sessions() const { return m_sessions; }
    void push_changes(const QString& table, const QList<station_change>& changes);
    // Work that follows the reply being made, such as the pushes of an accepted change: it runs once
    // that reply is written, before the station takes another request, so that a round trip on any
    // connection brings in everything that an earlier request sent.
    void after_reply(std::function<void()> work);
    int push_text(const QString& text);
    // One push to one session; false when its socket is gone.
    bool push_to(const QString& session_id, const QString& text);
    // Ends a session, telling its client first with that reply.
    void end_session(const QString& session_id, const QString& farewell);
    // The user who created the user (through the pages), for the log-on memory's creator shares.
    void note_creator(const QString& user_zvid, const QString& creator_zvid);
    // Why the session's user may no longer be served (empty while user and account are active and
    // the user's type may still log on as the session did).
    QString inactive_refusal(const station_session& session) const;
    QString listen_address() const;

signals:
    void event(const QString& line);

private slots:
    void accept();
    void read_peer();
    void close_idle();
    // Whose reach limits what the session receives.
    station_viewer viewer_of(const station_session& session) const;

private:
    // Carries out the connection's whole requests, looking for their ends from search_from on; none
    // while frozen.
    void take_requests(QTcpSocket* socket, int search_from);
    // A freeze's end: what it kept goes out in order, then what came meanwhile is read.
    void thawed(const QList<station_freeze::kept_write>& kept);
    void handle_request(QTcpSocket* socket, const QByteArray& request);
    void run_after_reply();
    QList<reply_frame> answer(QTcpSocket* socket, station_session* session, const QString& cmd,
                              const station_fields& text, bool plain);
    QList<reply_frame> log_on(QTcpSocket* socket, const QString& cmd, const station_fields& text, bool plain);
    QString upload_part(station_session& session, const station_fields& text);
    QByteArray frame(const reply_frame& reply, const station_session* session, bool plain);
    // Frames the session's package of that number, when it is compressed, for its request to come.
    void frame_package_ahead(const QString& session_id, long long number);
    // The misbehaviour for this request, counted off; "normal" when none applies.
    QString take_mode(const QString& cmd);
    void deliver(QTcpSocket* socket, const QByteArray& bytes, const QString& mode);
    void write_later(QTcpSocket* socket, QByteArray bytes, int piece, int interval);
    void write_late_piece(QTcpSocket* socket, int interval);
    // Writes at once, or behind a reply that is still being written; a connection whose untaken
    // replies would pass `send_held_bytes` is ended instead.
    void write_in_turn(QTcpSocket* socket, const QByteArray& bytes);
    bool within_send_bound(QTcpSocket* socket, qint64 more);
    int logged_on_count(const QString& account_id) const;
    // Why an enciphered log-on is refused before it is read (empty when it is not): one that opened a
    // session before, by what its body deciphers to, or the same request behind a prefix changed in a
    // few places; or the memory of log-ons is full.
    // A prefix past log_on_prefix_cap, and the user's share of the memory or the whole memory full,
    // refuse it too.
    QString replayed_log_on(const QByteArray& deciphered, const QString& prefix, const QString& own_text,
                            const QString& user_zvid);
    // Remembers an enciphered log-on that opened a session, for the setting `log_on_memory_ms`.
    void remember_log_on(const QByteArray& deciphered, const QString& prefix, const QString& own_text,
                         const QString& user_zvid);
    void forget_old_log_ons();
    struct seen_log_on
    {
        QByteArray digest;  // of what the body deciphers to
        QByteArray request; // of the request behind its prefix
        QString prefix;
        QString user_zvid;
        QStringList creators; // charged for it
        QElapsedTimer age;
    };
    static constexpr int seen_log_on_overhead = 160; // bytes an entry holds besides its prefix
    static qint64 seen_log_on_cost(const QString& prefix) { return prefix.size() * 2 + seen_log_on_overhead; }
    QSet<QByteArray> m_seen_log_ons;
    QHash<QByteArray, QStringList> m_seen_requests;
    QList<seen_log_on> m_seen_log_on_order; // oldest first
    qint64 m_seen_log_on_bytes = 0;
    QHash<QString, qint64> m_seen_log_on_user_bytes; // each user's share of m_seen_log_on_bytes
    // Whether the connection's unfinished bytes stay within its bounds (see receive_cap).
    bool receive_within_bounds(QTcpSocket* socket);
    // The user's type and account as they stand, which a download prepared for them serves.
    QString rights_now(const station_session& session) const;
    // The creators charged for a log-on of that user: its creator, that one's, and so on.
    QStringList creators_of(const QString& user_zvid) const;
    QHash<QString, QString> m_creators;                 // user zvid to its creator's
    QHash<QString, qint64> m_seen_log_on_creator_bytes; // each creator's users' share
    // The session that each connection's last sound request named (a log-on: the one it opened).
    QHash<QTcpSocket*, QString> m_connection_sessions;
    // Each connection's number, unique over the station's life, and since when it has been a guest
    // (accepted, or its last sound request of a session).
    QHash<QTcpSocket*, quint64> m_serials;
    quint64 m_next_serial = 0;
    QHash<QTcpSocket*, QElapsedTimer> m_guest_age;
    bool is_guest(QTcpSocket* socket) const;
    // Whether a guest has not logged on within `guest_log_on_ms`; such a one is ended.
    bool guest_overdue(QTcpSocket* socket) const;
    void end_guest(QTcpSocket* socket);
    // Makes room for one more guest from that address.
    void make_guest_room(const QHostAddress& address);
    // Why an in-session request may not be carried out on this connection (empty when it may).
    QString connection_refusal(station_session& session, QTcpSocket* socket, const QString& cmd,
                               const QByteArray& digest);
    void note_carried_out(station_session& session, QTcpSocket* socket, const QString& cmd,
                          const QByteArray& digest);
    qint64 held_for(QTcpSocket* socket) const;

    zv_encrypt m_cipher;
    station_database m_database;
    QTcpServer* m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // The live session that each connection's unfinished request names in its head, once the head is
    // whole; its bytes count against that session's room.
    QHash<QTcpSocket*, QString> m_claims;
    // Since when each guest's unfinished request has been coming.
    QHash<QTcpSocket*, QElapsedTimer> m_guest_since;
    QHash<QTcpSocket*, QElapsedTimer> m_last_heard;
    QTimer* m_idle_timer = nullptr;
    QList<std::function<void()>> m_after_reply;
    struct late_write
    {
        QByteArray bytes;
        int piece = 1;
    };
    QHash<QTcpSocket*, late_write> m_late_writes; // replies still being written in pieces or after a delay
    // The reply to the package a download asks for next, framed while the client stores the one before;
    // used only for that very reply text, under the same session, keys and mode.
    struct framed_ahead
    {
        QString session_id;
        QList<unsigned char> key_a;
        QList<unsigned char> key_b;
        bool plain = false;
        QString text;
        QByteArray bytes;
    };
    framed_ahead m_framed_ahead;
    QHash<QString, station_session> m_sessions;
    QHash<QString, QString> m_settings;

    QString m_mode;
    int m_mode_count = 0; // requests still affected; -1 for every request until changed
    QString m_mode_cmd;
    QString m_refuse_next;
    int m_drop_pushes = 0;
    station_hold m_hold;
    station_freeze m_freeze{[this](const QList<station_freeze::kept_write>& kept) { thawed(kept); }};

    QStringList m_requests;
    QHash<QString, QString> m_last_request;
    QString m_last_upload;
    QHash<QString, QString> m_uploads;

public:
    // Each whole upload's pack by the file name it came under.
    const QHash<QString, QString>& uploads() const { return m_uploads; }
};

// Registers a file's requests with the station when the program starts:
//     namespace { const station_requests users_requests({{"editor_users_change", users_change}}); }
struct station_requests
{
    station_requests(std::initializer_list<std::pair<QString, station_server::request_handler>> requests);
};

// Registers a file's control commands the same way.
struct station_controls
{
    station_controls(std::initializer_list<std::pair<QString, station_server::control_handler>> controls);
};

#endif // STATION_SERVER_H
