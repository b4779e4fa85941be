#include "station_server.h"

#include "station_area.h"
#include "station_download.h"
#include "station_protocol.h"
#include "station_reach.h"
#include "station_rights.h"
#include "zv_local_message.h"
#include "zv_string.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUuid>

using namespace station_protocol;

QHash<QString, station_server::request_handler>& station_server::request_handlers()
{
    static QHash<QString, request_handler> handlers;
    return handlers;
}

station_requests::station_requests(
    std::initializer_list<std::pair<QString, station_server::request_handler>> requests)
{
    for (const auto& request : requests)
        station_server::request_handlers().insert(request.first, request.second);
}

QHash<QString, station_server::control_handler>& station_server::control_handlers()
{
    static QHash<QString, control_handler> handlers;
    return handlers;
}

station_server::summary_handler& station_server::exam_summaries()
{
    static summary_handler handler;
    return handler;
}

station_server::upload_check& station_server::upload_checks()
{
    static upload_check check;
    return check;
}

station_controls::station_controls(
    std::initializer_list<std::pair<QString, station_server::control_handler>> controls)
{
    for (const auto& control : controls)
        station_server::control_handlers().insert(control.first, control.second);
}

namespace {

QString data_package_reply(long long number, const QString& package)
{
    // The package is copied once, into the reply.
    QString text = reply("data_package", element("pack_number", QString::number(number)));
    text.reserve(text.size() + package.size() + 19);
    text.append(QLatin1String("<zv_data>")).append(package).append(QLatin1String("</zv_data>"));
    return text;
}

constexpr int upload_part_count = 100;
constexpr int request_log_cap = 10000;

// The request's own elements; only the creations (one element per record created), the mails (one
// per user) and the missing data's lists repeat a key.
station_fields request_fields(const QString& text)
{
    static const QHash<QString, QStringList> item_keys = {
        {QStringLiteral("editor_new_accounts"), {QStringLiteral("account")}},
        {QStringLiteral("editor_new_users"), {QStringLiteral("user")}},
        {QStringLiteral("email_user_details"), {QStringLiteral("user")}},
        {QStringLiteral("editor_new_user_groups"), {QStringLiteral("user_group")}},
        {QStringLiteral("missing_sync_data"), {QStringLiteral("miss_list")}}};
    static const QStringList any_items = {QStringLiteral("account"), QStringLiteral("user"),
                                          QStringLiteral("user_group"), QStringLiteral("miss_list")};
    station_fields fields(text, any_items);
    const QStringList own = item_keys.value(fields.get_string(QStringLiteral("cmd")));
    bool repeats_others = false;
    for (const QString& key : any_items)
        repeats_others = repeats_others || (!own.contains(key) && fields.items(key).size() > 1);
    station_fields read = !fields.sound() || !repeats_others ? fields : station_fields(text, own);
    // Change data is read as the request is, at the door: the request's own and each block's.
    QList<station_fields> holders = {read};
    for (const auto& element : read.elements()) {
        if (element.second.contains(QLatin1String("<change_data>")))
            holders << station_fields(element.second);
    }
    for (const station_fields& holder : qAsConst(holders)) {
        if (!holder.contains(QStringLiteral("change_data")))
            continue;
        const station_fields data = holder.fields(QStringLiteral("change_data"));
        if (!data.sound()) {
            read.refuse("The change data is not sound: " + data.problem());
            break;
        }
    }
    return read;
}

// The request words the server answers itself; the others are the request handlers'.
const QStringList& built_in_words()
{
    static const QStringList words = {"database_log_on", "server_log_on",       "log_off",
                                      "stay_alive",      "send_whole_database", "sync_database",
                                      "send_pack",       "missing_sync_data",   "editor_c_edit_upload_part"};
    return words;
}

const QStringList refusals = {"log_on_failed_account_inactive",
                              "log_on_failed_user_inactive",
                              "log_on_failed",
                              "log_on_failed_too_low",
                              "log_on_failed_too_many_users",
                              "host_not_found",
                              "logged_on_elsewhere"};
const QStringList modes = {"normal",        "silent", "close", "close_mid_reply", "garbage",
                           "garbage_frame", "html",   "error", "warning",         "wrong_pack",
                           "dribble",       "delay",  "flood", "ignore"};

QList<unsigned char> new_session_key()
{
    // The client uses keys of 50 to 1999 bytes unchanged.
    QList<unsigned char> key;
    const int length = 50 + int(QRandomGenerator::global()->bounded(150));
    for (int i = 0; i < length; ++i)
        key.append(static_cast<unsigned char>(QRandomGenerator::global()->bounded(256)));
    return key;
}

QByteArray random_bytes(int count)
{
    QByteArray bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QString decoded(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

// Requests that change nothing on the station: they may come again, on any connection of the session.
bool reads_only(const QString& cmd)
{
    static const QSet<QString> words = {"stay_alive",
                                        "log_off",
                                        "send_whole_database",
                                        "sync_database",
                                        "send_pack",
                                        "missing_sync_data",
                                        "send_status_info",
                                        "send_change_history",
                                        "send_user_activity",
                                        "editor_get_user_results",
                                        "editor_content_download",
                                        "report_request",
                                        "editor_log_request",
                                        "editor_c_edit_upload_part"};
    return words.contains(cmd);
}

// Requests that make something new: the editor never sends one again.
bool makes_new(const QString& cmd)
{
    static const QSet<QString> words = {
        "editor_new_users",   "editor_new_user_groups",      "editor_new_accounts",
        "editor_new_content", "editor_c_edit_create_screen", "editor_c_edit_new_version_settings",
        "email_user_details"};
    return words.contains(cmd);
}

} // namespace

station_server::station_server(const QString& db_name, bool fixtures, QObject* parent)
    : QObject(parent), m_database(db_name, &m_cipher), m_server(new QTcpServer(this))
{
    m_cipher.initialize();
    if (fixtures)
        m_database.load_fixtures();
    m_settings = {{"host", ""},
                  {"version_number", "4.4.0"},
                  {"editor_minimum_version", "4.3.500"},
                  {"db_oldest_sync_date", "20200101000000"},
                  {"lrs", ""},
                  {"prs", ""},
                  {"restricted", "0"},
                  {"max_sessions", "0"},
                  {"pack_bytes", "262144"},
                  {"row_form", "mixed"},
                  {"auto_push", "1"},
                  {"close_after_reply", "0"},
                  {"html_page", "<html><head><title>Maintenance</title></head><body><h1>Closed</h1>"
                                "<p>The service is closed for maintenance.</p></body></html>"},
                  {"dribble_bytes", "7"},
                  {"delay_ms", "500"},
                  {"flood_bytes", "16777216"},
                  {"status_extra", ""},
                  {"error_explanation", "The stand-in station was told to fail this request."},
                  {"warning_explanation", "The stand-in station was told to warn."},
                  {"warning_notify", "users"},
                  {"receive_total_bytes", QString::number(receive_total_cap)},
                  {"receive_own_bytes", QString::number(receive_own_cap)},
                  {"receive_guest_bytes", QString::number(receive_guest_cap)},
                  {"receive_guest_total_bytes", QString::number(receive_guest_total_cap)},
                  {"receive_guest_ms", QString::number(receive_guest_ms_cap)},
                  {"idle_ms", "600000"},
                  {"log_on_memory_ms", QString::number(log_on_memory_ms)},
                  {"log_on_memory_bytes", QString::number(log_on_memory_bytes)},
                  {"log_on_memory_user_bytes", QString::number(log_on_memory_user_bytes)},
                  {"log_on_memory_creator_bytes", QString::number(log_on_memory_creator_bytes)},
                  {"guests_total", QString::number(guests_total_cap)},
                  {"guests_per_address", QString::number(guests_per_address_cap)},
                  {"guest_log_on_ms", QString::number(guest_log_on_ms_cap)},
                  {"upload_session_bytes", QString::number(upload_session_cap)},
                  {"upload_total_bytes", QString::number(upload_total_cap)},
                  {"uploads_kept_bytes", QString::number(uploads_kept_cap)},
                  {"send_held_bytes", QString::number(send_held_cap)},
                  {"send_held_session_bytes", QString::number(send_held_session_cap)},
                  {"send_held_total_bytes", QString::number(send_held_total_cap)}};
    connect(m_server, &QTcpServer::newConnection, this, &station_server::accept);
    m_idle_timer = new QTimer(this);
    connect(m_idle_timer, &QTimer::timeout, this, &station_server::close_idle);
    m_idle_timer->start(1000);
}

bool station_server::listen(const QHostAddress& address, quint16 port)
{
    // A stand-in never listens beyond this machine.
    return address.isLoopback() && m_server->listen(address, port);
}

quint16 station_server::port() const
{
    return m_server->serverPort();
}

void station_server::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        make_guest_room(socket->peerAddress());
        m_buffers.insert(socket, QByteArray());
        m_last_heard[socket].start();
        m_guest_age[socket].start();
        m_serials.insert(socket, ++m_next_serial);
        connect(socket, &QIODevice::readyRead, this, &station_server::read_peer);
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_claims.remove(socket);
            m_guest_since.remove(socket);
            m_last_heard.remove(socket);
            m_late_writes.remove(socket);
            m_connection_sessions.remove(socket);
            m_guest_age.remove(socket);
            m_serials.remove(socket);
            socket->deleteLater();
        });
    }
}

bool station_server::is_guest(QTcpSocket* socket) const
{
    const auto session = m_connection_sessions.constFind(socket);
    return session == m_connection_sessions.constEnd() || !m_sessions.contains(*session);
}

void station_server::make_guest_room(const QHostAddress& address)
{
    // Guests are ended oldest first: those of the newcomer's address while that address holds its
    // share, else the oldest of all while the guests hold theirs.
    for (const bool same_address : {true, false}) {
        const int bound = setting_int(same_address ? "guests_per_address" : "guests_total");
        if (bound <= 0)
            continue;
        for (;;) {
            int guests = 0;
            QTcpSocket* oldest = nullptr;
            for (auto it = m_guest_age.constBegin(); it != m_guest_age.constEnd(); ++it) {
                if (!is_guest(it.key()) || (same_address && !it.key()->peerAddress().isEqual(address)))
                    continue;
                ++guests;
                if (!oldest || it.value().elapsed() > m_guest_age.value(oldest).elapsed())
                    oldest = it.key();
            }
            if (guests < bound || !oldest)
                break;
            emit event("refused too_many_guests");
            m_guest_age.remove(oldest);
            m_buffers.remove(oldest);
            oldest->abort();
        }
    }
}

void station_server::read_peer()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || !m_buffers.contains(socket))
        return;
    m_last_heard[socket].start();
    // A guest that keeps sending is ended at its next bytes, not only when the timers get their turn.
    if (guest_overdue(socket)) {
        end_guest(socket);
        return;
    }
    QByteArray& buffer = m_buffers[socket];
    // Only the new bytes can end a request: a large one is not searched again at every piece.
    int search_from = qMax(0, int(buffer.size()) - int(request_end.size()) + 1);
    buffer.append(socket->readAll());
    if (!receive_within_bounds(socket)) {
        emit event("refused oversized_request");
        m_buffers.remove(socket);
        m_claims.remove(socket);
        socket->abort();
        return;
    }
    take_requests(socket, search_from);
}

void station_server::take_requests(QTcpSocket* socket, int search_from)
{
    while (!m_freeze.frozen()) {
        QByteArray& buffer = m_buffers[socket];
        // A request that cannot become ours is refused as soon as its first bytes show it.
        const int compare = qMin(buffer.size(), request_line.size());
        if (buffer.left(compare) != request_line.left(compare)) {
            socket->write("HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n");
            emit event("refused not_a_station_request");
            m_buffers.remove(socket);
            socket->disconnectFromHost();
            return;
        }
        const int end = buffer.indexOf(request_end, search_from);
        if (end < 0)
            return;
        const QByteArray request = buffer.left(end + request_end.size());
        buffer.remove(0, request.size());
        m_claims.remove(socket);
        m_guest_since.remove(socket);
        search_from = 0;
        handle_request(socket, request);
        if (!m_buffers.contains(socket))
            return;
    }
}

void station_server::thawed(const QList<station_freeze::kept_write>& kept)
{
    for (const station_freeze::kept_write& write : kept) {
        if (!write.socket || write.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        if (write.reply)
            deliver(write.socket, write.bytes, write.mode);
        else
            write_in_turn(write.socket, write.bytes);
    }
    const QList<QTcpSocket*> sockets = m_buffers.keys();
    for (QTcpSocket* socket : sockets)
        if (m_buffers.contains(socket) && !m_buffers.value(socket).isEmpty())
            take_requests(socket, 0);
}

bool station_server::receive_within_bounds(QTcpSocket* socket)
{
    const QByteArray& buffer = m_buffers[socket];
    // A request's head names its session; it is read once it is whole, within the room of a guest.
    if (!m_claims.contains(socket)) {
        const int head_size = buffer.indexOf(head_end);
        if (head_size >= 0 && head_size < receive_guest_cap) {
            const int id_open = buffer.indexOf(session_open);
            const int id_close = buffer.indexOf(session_close);
            m_claims.insert(socket,
                            id_open >= 0 && id_close > id_open && id_close < head_size
                                ? QString::fromUtf8(buffer.mid(id_open + session_open.size(),
                                                               id_close - id_open - session_open.size()))
                                : QString());
        }
    }
    // Every unfinished request counted where it belongs: a session's connections together in its room,
    // beyond it in the shared total; a guest in its own small share and the guests' total.
    const qint64 own_room = setting("receive_own_bytes").toLongLong();
    QHash<QString, qint64> session_held;
    qint64 guests_held = 0;
    for (auto it = m_buffers.constBegin(); it != m_buffers.constEnd(); ++it) {
        const QString claim = m_claims.value(it.key());
        if (!claim.isEmpty() && m_sessions.contains(claim))
            session_held[claim] += it.value().size();
        else
            guests_held += it.value().size();
    }
    qint64 shared = guests_held;
    for (const qint64 held : qAsConst(session_held))
        shared += qMax<qint64>(0, held - own_room);
    const QString claim = m_claims.value(socket);
    const bool guest = claim.isEmpty() || !m_sessions.contains(claim);
    if (guest && !buffer.isEmpty() && !m_guest_since.contains(socket))
        m_guest_since[socket].start();
    if (guest && (buffer.size() > setting("receive_guest_bytes").toLongLong() ||
                  guests_held > setting("receive_guest_total_bytes").toLongLong()))
        return false;
    if (buffer.size() > receive_cap)
        return false;
    // Within its room nothing refuses a session's request; past it, the one whose bytes pass the total.
    return (!guest && session_held.value(claim) <= own_room) ||
           shared <= setting("receive_total_bytes").toLongLong();
}

void station_server::after_reply(std::function<void()> work)
{
    m_after_reply << std::move(work);
    // Work queued outside a request (a control command) runs at the next turn.
    if (m_after_reply.size() == 1)
        QTimer::singleShot(0, this, &station_server::run_after_reply);
}

void station_server::run_after_reply()
{
    if (m_hold.m_releasing)
        return;
    while (!m_after_reply.isEmpty())
        m_after_reply.takeFirst()();
}

void station_server::handle_request(QTcpSocket* socket, const QByteArray& request)
{
    run_after_reply();
    const int head_size = request.indexOf(head_end);
    const QByteArray head = head_size < 0 ? request : request.left(head_size);
    QString session_id;
    const int id_open = head.indexOf(session_open);
    const int id_close = head.indexOf(session_close);
    if (id_open >= 0 && id_close > id_open)
        session_id = QString::fromUtf8(
            head.mid(id_open + session_open.size(), id_close - id_open - session_open.size()));

    const int open = request.indexOf(body_open, qMax(0, head_size));
    const int close = request.lastIndexOf(body_close);
    const QByteArray body = open >= 0 && close > open
                                ? request.mid(open + body_open.size(), close - open - body_open.size())
                                : QByteArray();

    station_session* session = m_sessions.contains(session_id) ? &m_sessions[session_id] : nullptr;
    // A session keeps the mode it logged on in; outside one, a tagged body (Base64 never holds "<") is a
    // client in its plain mode.
    const bool plain = session ? session->plain : body.contains("<cmd>");
    QString text;
    // Under the default keys, what the body deciphers to: the form a replay is known by, whatever bytes
    // the decoder would have skipped. A body that is not Base64 through and through deciphers to nothing.
    QByteArray deciphered;
    if (plain) {
        text = decoded(body);
    } else if (session) {
        text = decoded(m_cipher.decrypt(body, session->key_a, session->key_b));
    } else {
        const auto strict = QByteArray::fromBase64Encoding(body, QByteArray::Base64Encoding |
                                                                     QByteArray::AbortOnBase64DecodingErrors);
        if (strict && !strict.decoded.isEmpty())
            deciphered = m_cipher.decrypt_to_array(strict.decoded.toBase64());
        text = decoded(deciphered);
    }

    // Before the session keys, the client puts a random run of letters and digits ahead of the request.
    QString own_text = text;
    QString prefix;
    if (!plain && !session) {
        int start = 0;
        while (start < own_text.size() && own_text.at(start).isLetterOrNumber() &&
               own_text.at(start).unicode() < 128)
            ++start;
        prefix = own_text.left(start);
        own_text.remove(0, start);
    }
    const station_fields message = request_fields(own_text);
    // An unsound request is refused by answer(); its word is still logged. Only the words the station
    // answers keep their last request, so that no sender grows the log with words of its own.
    const QString cmd = message.sound() ? message.get_string("cmd") : zv_string(text).get_string("cmd");
    if (m_hold.take(cmd, socket, request)) {
        // Carried out together once the last has come; each is logged as it is carried out.
        const auto held = m_hold.release();
        m_hold.m_releasing = true;
        for (const auto& one : held)
            if (one.first)
                handle_request(one.first, one.second);
        m_hold.m_releasing = false;
        // Their pushes follow all of their replies, as of one turn of the station.
        run_after_reply();
        return;
    }
    // A freeze that this request starts holds its own reply and pushes too.
    m_freeze.request(cmd);
    const bool answered = built_in_words().contains(cmd) || request_handlers().contains(cmd);
    const QString logged_cmd = answered ? cmd : cmd.left(request_word_cap);
    if (m_requests.size() >= request_log_cap)
        m_requests.removeFirst();
    m_requests << logged_cmd;
    if (answered)
        m_last_request.insert(cmd, text.left(last_request_cap));
    emit event("request " + QString::fromLatin1(QUrl::toPercentEncoding(logged_cmd)));

    // The replies go out under the keys the request came with, also when the request ends the session.
    // Only a request read whole and sound under the session's keys (or a sound plain one of a plain
    // session) proves the connection the session's: an unreadable one moves none of its pushes.
    // Once the connection that logged on is gone, the next one to bring such a request takes over.
    station_session keys;
    QString connection_refused;
    QByteArray digest;
    if (session) {
        if (message.sound() && !cmd.isEmpty()) {
            // Only writes are kept: a large upload part or download request is not hashed.
            if (!reads_only(cmd))
                digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
            connection_refused = connection_refusal(*session, socket, cmd, digest);
            if (connection_refused.isEmpty()) {
                session->socket = socket;
                m_connection_sessions.insert(socket, session->id);
                m_guest_age[socket].start();
            }
        }
        // What framing the replies needs; the session itself may end or change meanwhile.
        keys.id = session->id;
        keys.key_a = session->key_a;
        keys.key_b = session->key_b;
        keys.plain = session->plain;
    }
    const QString mode = take_mode(cmd);
    // Lost on the way: neither answered nor applied.
    if (mode == "ignore")
        return;
    // A forced refusal is a refusal: the request is not carried out.
    const bool forced_refusal = mode == "error" || mode == "warning";
    QList<reply_frame> replies;
    const bool remembered = !plain && !session && (cmd == "database_log_on" || cmd == "server_log_on");
    const QString log_on_user =
        remembered ? zv_string(m_database.user_by_username(message.get_string("username"))).get_string("zvid")
                   : QString();
    const QString replay_refusal = remembered && !forced_refusal
                                       ? replayed_log_on(deciphered, prefix, own_text, log_on_user)
                                       : QString();
    if (!replay_refusal.isEmpty()) {
        emit event("refused " + replay_refusal);
        replies = {{reply("log_on_failed"), true}};
    } else if (!connection_refused.isEmpty()) {
        emit event("refused " + connection_refused);
        replies = {
            {error_reply(connection_refused == "replayed_request"
                             ? "This request has been carried out already; it is not carried out again."
                             : "This session is served on another connection.")}};
    } else if (!forced_refusal) {
        replies = answer(socket, session, cmd, message, plain);
        const auto served = m_sessions.find(keys.id);
        if (!digest.isEmpty() && served != m_sessions.end())
            note_carried_out(*served, socket, cmd, digest);
        if (remembered && !replies.isEmpty() &&
            zv_string(replies.first().text).get_string("cmd") == "log_on_successful")
            remember_log_on(deciphered, prefix, own_text, log_on_user);
    }
    if (mode == "error") {
        replies = {{error_reply(setting("error_explanation")), keys.id.isEmpty()}};
    } else if (mode == "warning") {
        replies = {{reply("db_warning", element("explanation", setting("warning_explanation")) +
                                            element("notify", setting("warning_notify"))),
                    keys.id.isEmpty()}};
    } else if (mode == "wrong_pack" && cmd == "send_pack" && m_sessions.contains(keys.id)) {
        session = &m_sessions[keys.id];
        // Answered as if the next package had been asked for.
        const long long number = message.get_int("pack_number", -1) + 1;
        const QString data = session->download ? session->download->package(int(number)) : QString();
        replies = {{data_package_reply(number, data)}};
    }
    QByteArray bytes;
    if (!replies.isEmpty())
        bytes =
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: keep-alive\r\n\r\n";
    for (const reply_frame& frame_text : replies)
        bytes += frame(frame_text, keys.id.isEmpty() ? nullptr : &keys, plain);
    deliver(socket, bytes, mode);
    run_after_reply();
    if (cmd == "send_pack" && mode == "normal" && !keys.id.isEmpty() && message.sound()) {
        // This reply leaves first; the next package is framed while the client stores this one.
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->flush();
        const long long next = message.get_int("pack_number", -1) + 1;
        QTimer::singleShot(0, this, [this, id = keys.id, next]() { frame_package_ahead(id, next); });
    }
}

void station_server::frame_package_ahead(const QString& session_id, long long number)
{
    const auto session = m_sessions.constFind(session_id);
    if (session == m_sessions.constEnd() || !session->download || number < 0 ||
        number >= session->download->size() || !session->download->compressed(int(number)))
        return;
    const QString text = data_package_reply(number, session->download->package(int(number)));
    m_framed_ahead = {};
    QByteArray bytes = frame({text}, &session.value(), session->plain);
    m_framed_ahead = {session->id, session->key_a, session->key_b, session->plain, text, std::move(bytes)};
}

namespace {

QByteArray digest_of(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

// Whether two prefixes of one length differ in at most a few places: one changed cipher character
// changes no more than a short run of what it deciphers to. Two fresh prefixes agree in a few places
// often when they are short, so a near one also agrees in station_server::near_prefix_agreeing
// places at least; one shorter than that is never near.
bool near_prefix(const QString& a, const QString& b)
{
    const int agreeing = station_server::near_prefix_agreeing;
    if (a.size() != b.size() || a.size() < agreeing)
        return false;
    const int allowed = qMin(3, int(a.size()) - agreeing);
    int differing = 0;
    for (int i = 0; i < a.size() && differing <= allowed; ++i)
        differing += a.at(i) != b.at(i) ? 1 : 0;
    return differing <= allowed;
}

} // namespace

QString station_server::connection_refusal(station_session& session, QTcpSocket* socket, const QString& cmd,
                                           const QByteArray& digest)
{
    // The session's requests come on the connection that logged on while it is open.
    if (session.socket && session.socket != socket &&
        session.socket->state() == QAbstractSocket::ConnectedState)
        return QStringLiteral("another_connection");
    // Requests carry no number or time: one that writes and was carried out on another connection is
    // a copy, unless it is the last write, which the client sends again when its reply was lost with
    // the connection (it never sends again one that makes something new).
    const auto seen = session.carried_out.constFind(digest);
    if (reads_only(cmd) || seen == session.carried_out.constEnd() || *seen == m_serials.value(socket))
        return {};
    if (digest == session.last_write && !makes_new(cmd))
        return {};
    return QStringLiteral("replayed_request");
}

void station_server::note_carried_out(station_session& session, QTcpSocket* socket, const QString& cmd,
                                      const QByteArray& digest)
{
    if (reads_only(cmd))
        return;
    if (!session.carried_out.contains(digest)) {
        session.carried_order.append(digest);
        while (session.carried_order.size() > carried_out_cap)
            session.carried_out.remove(session.carried_order.takeFirst());
    }
    session.carried_out.insert(digest, m_serials.value(socket));
    session.last_write = digest;
}

void station_server::note_creator(const QString& user_zvid, const QString& creator_zvid)
{
    if (!user_zvid.isEmpty() && !creator_zvid.isEmpty() && user_zvid != creator_zvid)
        m_creators.insert(user_zvid, creator_zvid);
}

QStringList station_server::creators_of(const QString& user_zvid) const
{
    // Each line of creators is short and ends; the bound stops a loop of records put by hand.
    QStringList creators;
    for (QString at = m_creators.value(user_zvid);
         !at.isEmpty() && !creators.contains(at) && creators.size() < 64; at = m_creators.value(at))
        creators << at;
    return creators;
}

void station_server::forget_old_log_ons()
{
    const qint64 kept_ms = setting("log_on_memory_ms").toLongLong();
    while (!m_seen_log_on_order.isEmpty() && m_seen_log_on_order.first().age.hasExpired(kept_ms)) {
        const seen_log_on old = m_seen_log_on_order.takeFirst();
        m_seen_log_ons.remove(old.digest);
        auto prefixes = m_seen_requests.find(old.request);
        if (prefixes != m_seen_requests.end()) {
            prefixes->removeOne(old.prefix);
            if (prefixes->isEmpty())
                m_seen_requests.erase(prefixes);
        }
        m_seen_log_on_bytes -= seen_log_on_cost(old.prefix);
        auto share = m_seen_log_on_user_bytes.find(old.user_zvid);
        if (share != m_seen_log_on_user_bytes.end() && (*share -= seen_log_on_cost(old.prefix)) <= 0)
            m_seen_log_on_user_bytes.erase(share);
        for (const QString& creator : old.creators) {
            auto created = m_seen_log_on_creator_bytes.find(creator);
            if (created != m_seen_log_on_creator_bytes.end() &&
                (*created -= seen_log_on_cost(old.prefix)) <= 0)
                m_seen_log_on_creator_bytes.erase(created);
        }
    }
}

QString station_server::replayed_log_on(const QByteArray& deciphered, const QString& prefix,
                                        const QString& own_text, const QString& user_zvid)
{
    // An enciphered log-on carries no time of its own, so every one that opened a session is remembered
    // by what it deciphers to; the client's random prefix makes each one it sends unlike the last. A
    // copy whose prefix differs in a few places only is a captured one changed. Plain log-ons are tests'
    // own and not kept.
    forget_old_log_ons();
    if (m_seen_log_ons.contains(QCryptographicHash::hash(deciphered, QCryptographicHash::Sha256)))
        return QStringLiteral("replayed_log_on");
    for (const QString& seen : m_seen_requests.value(digest_of(own_text)))
        if (near_prefix(seen, prefix))
            return QStringLiteral("replayed_log_on");
    // The prefix is the sender's own: one longer than any client's would fill the memory.
    if (prefix.size() > log_on_prefix_cap)
        return QStringLiteral("log_on_prefix_too_long");
    // Full, the station forgets nothing: it opens no more enciphered sessions of that user (of anyone,
    // when the whole is full) until old ones age out. One user's log-ons never take another's share.
    const qint64 cost = seen_log_on_cost(prefix);
    if (m_seen_log_on_user_bytes.value(user_zvid) + cost > setting("log_on_memory_user_bytes").toLongLong())
        return QStringLiteral("log_on_memory_full");
    // Nor do the users that one user created, together, however many there are.
    const qint64 creator_share = setting("log_on_memory_creator_bytes").toLongLong();
    for (const QString& creator : creators_of(user_zvid))
        if (m_seen_log_on_creator_bytes.value(creator) + cost > creator_share)
            return QStringLiteral("log_on_memory_full");
    if (m_seen_log_on_bytes + cost > setting("log_on_memory_bytes").toLongLong())
        return QStringLiteral("log_on_memory_full");
    return {};
}

void station_server::remember_log_on(const QByteArray& deciphered, const QString& prefix,
                                     const QString& own_text, const QString& user_zvid)
{
    seen_log_on seen;
    seen.digest = QCryptographicHash::hash(deciphered, QCryptographicHash::Sha256);
    seen.request = digest_of(own_text);
    seen.prefix = prefix;
    seen.user_zvid = user_zvid;
    seen.creators = creators_of(user_zvid);
    seen.age.start();
    for (const QString& creator : qAsConst(seen.creators))
        m_seen_log_on_creator_bytes[creator] += seen_log_on_cost(prefix);
    m_seen_log_ons.insert(seen.digest);
    m_seen_requests[seen.request].append(prefix);
    m_seen_log_on_order.append(seen);
    m_seen_log_on_bytes += seen_log_on_cost(prefix);
    m_seen_log_on_user_bytes[user_zvid] += seen_log_on_cost(prefix);
}

QByteArray station_server::frame(const reply_frame& reply, const station_session* session, bool plain)
{
    if (session && !reply.default_keys && !m_framed_ahead.bytes.isEmpty() &&
        m_framed_ahead.session_id == session->id && m_framed_ahead.plain == plain &&
        m_framed_ahead.key_a == session->key_a && m_framed_ahead.key_b == session->key_b &&
        m_framed_ahead.text == reply.text) {
        m_framed_ahead.text.clear();
        return std::exchange(m_framed_ahead.bytes, QByteArray());
    }
    QByteArray body;
    if (plain) {
        body = reply.text.toUtf8();
    } else {
        const QByteArray text = reply.text.toUtf8();
        QByteArray inner;
        inner.reserve(body_open.size() + text.size() + body_close.size());
        inner.append(body_open).append(text).append(body_close);
        body = session && !reply.default_keys ? m_cipher.encrypt(inner, session->key_a, session->key_b)
                                              : m_cipher.encrypt_array(inner);
    }
    QByteArray bytes;
    bytes.reserve(body_open.size() + body.size() + body_close.size() + reply_end.size());
    bytes.append(body_open).append(body).append(body_close).append(reply_end);
    return bytes;
}

QList<station_server::reply_frame> station_server::answer(QTcpSocket* socket, station_session* session,
                                                          const QString& cmd, const station_fields& text,
                                                          bool plain)
{
    // Every request is read as a structure before anything else looks at it.
    if (!text.sound()) {
        emit event("refused malformed_request");
        if (cmd == "database_log_on" || cmd == "server_log_on")
            return {{reply("log_on_failed"), true}};
        return {{error_reply(text.problem()), !session}};
    }
    if (cmd == "database_log_on" || cmd == "server_log_on")
        return log_on(socket, cmd, text, plain);
    if (!session)
        return {{error_reply("This request does not belong to a session of this station."), true}};

    if (cmd == "log_off") {
        m_sessions.remove(session->id);
        return {{reply("log_off_accepted")}};
    }
    if (cmd == "stay_alive")
        return {{reply("stay_alive_acknowleged")}};
    // A user made inactive, or whose account was, after the log-on is refused from then on.
    const QString inactive = inactive_refusal(*session);
    if (!inactive.isEmpty())
        return {{error_reply(inactive)}};
    if (cmd == "send_whole_database" || cmd == "sync_database") {
        const int pack_bytes = qMax(1024, setting_int("pack_bytes"));
        const QString form_name = setting("row_form");
        const station_row_form form = form_name == "plain"    ? station_row_form::plain
                                      : form_name == "base64" ? station_row_form::base64
                                      : form_name == "cipher" ? station_row_form::cipher
                                                              : station_row_form::mixed;
        // The client sends its sync positions and this choice inside "editor_sync_data".
        const zv_string sync_data(text.get_string("editor_sync_data"));
        const bool with_content_edit = sync_data.get_string("sync_edit_data") != "0";
        const station_viewer viewer = viewer_of(*session);
        session->download_rights = rights_now(*session);
        session->download =
            cmd == "send_whole_database"
                ? m_database.whole_download(with_content_edit, pack_bytes, form, &viewer)
                : m_database.sync_download(sync_data, with_content_edit, pack_bytes, form, &viewer);
        return {{reply("sync_request_being_prepared")},
                {reply("download_packets_available",
                       element("number_of_packs", QString::number(session->download->size())))}};
    }
    if (cmd == "send_pack") {
        const long long number = text.get_int("pack_number", -1);
        if (session->download && session->download_rights != rights_now(*session)) {
            // Prepared for the rights the user had then: none of it goes out under others.
            session->download.reset();
            return {{error_reply("The user's rights have changed since this download was prepared; it is "
                                 "prepared again when asked for.")}};
        }
        if (!session->download || number < 0 || number >= session->download->size())
            return {{error_reply("There is no package number " + text.get_string("pack_number") + ".")}};
        return {{data_package_reply(number, session->download->package(int(number)))}};
    }
    if (cmd == "missing_sync_data") {
        const station_viewer viewer = viewer_of(*session);
        QString lists;
        for (const QString& list : text.items("miss_list"))
            lists += element("miss_list", list);
        return {{reply("sync_missing_data", m_database.missing_chunks(zv_string(lists), &viewer))}};
    }
    if (cmd == "editor_c_edit_upload_part")
        return {{upload_part(*session, text)}};
    const auto handler = request_handlers().constFind(cmd);
    if (handler != request_handlers().constEnd())
        return (*handler)(*this, *session, text);
    return {{error_reply("This station does not handle the request " + cmd + ".")}};
}

QList<station_server::reply_frame> station_server::log_on(QTcpSocket* socket, const QString& cmd,
                                                          const station_fields& text, bool plain)
{
    auto refused = [](const QString& refusal) { return QList<reply_frame>{{reply(refusal), true}}; };
    if (!m_refuse_next.isEmpty()) {
        const QString refusal = m_refuse_next;
        m_refuse_next.clear();
        return refused(refusal);
    }
    if (!setting("host").isEmpty() && text.get_string("host") != setting("host"))
        return refused("host_not_found");

    const zv_string user(m_database.user_by_username(text.get_string("username")));
    // The editor keeps passwords folded (lower case, no blanks), so the one given is folded alike.
    if (user.is_empty() ||
        !station_password_matches(text.get_string("password"), user.get_string("password")))
        return refused("log_on_failed");
    if (user.get_int("status", 1) != 1)
        return refused("log_on_failed_user_inactive");
    const QString account_id = user.get_string("account_id");
    const zv_string account(m_database.record("accounts", account_id));
    if (!account_id.isEmpty() && !station_account_serves(account))
        return refused("log_on_failed_account_inactive");
    const long long user_type = user.get_int("user_type");
    // The editor is for staff; support mode is for super users only.
    if (user_type < 2 || (cmd == "server_log_on" && user_type < 5))
        return refused("log_on_failed_too_low");

    const QString user_zvid = user.get_string("zvid");
    // A user logged on elsewhere is told so there and logged off.
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->user_zvid != user_zvid) {
            ++it;
            continue;
        }
        if (it->socket && it->socket != socket && it->socket->state() == QAbstractSocket::ConnectedState)
            write_in_turn(it->socket, frame({reply("logged_on_elsewhere")}, &it.value(), it->plain));
        it = m_sessions.erase(it);
    }
    const int station_limit = setting_int("max_sessions");
    const long long account_limit = account.get_int("maximum_logged_on_users", 0);
    if ((station_limit > 0 && m_sessions.size() >= station_limit) ||
        (!account_id.isEmpty() && account_limit > 0 && logged_on_count(account_id) >= account_limit))
        return refused("log_on_failed_too_many_users");

    station_session session;
    session.id = "ses-" + QUuid::createUuid().toString(QUuid::Id128);
    session.user_zvid = user_zvid;
    session.account_id = account_id;
    session.key_a = new_session_key();
    session.key_b = new_session_key();
    session.plain = plain;
    session.support = cmd == "server_log_on";
    session.socket = socket;
    session.upload_parts.resize(upload_part_count);
    session.upload_received.fill(false, upload_part_count);

    station_viewer viewer = station_viewer_of(user.m_text);
    viewer.zvid = user_zvid;
    QString answer =
        element("user_type", QString::number(user_type)) + element("session_id", session.id) +
        element("version_number", setting("version_number")) +
        element("editor_minimum_version", setting("editor_minimum_version")) +
        element("lrs",
                setting("lrs") + (exam_summaries() ? exam_summaries()(*this, session, false) : QString())) +
        element("prs",
                setting("prs") + (exam_summaries() ? exam_summaries()(*this, session, true) : QString())) +
        element("db_oldest_sync_date", setting("db_oldest_sync_date")) +
        m_database.object_check_reply(text.get_string("obs_to_check"), &viewer);
    if (setting("restricted") == "1")
        answer += restricted_marker;
    answer += element(
        "qqverk", QString::fromLatin1(m_cipher.encrypt_array(m_cipher.convert_to_byte_array(session.key_a))));
    answer += element(
        "qqhozk", QString::fromLatin1(m_cipher.encrypt_array(m_cipher.convert_to_byte_array(session.key_b))));
    // The user's record last: its own tags must not shadow the reply's.
    answer += element("user_details", station_without_secrets("users", user.m_text));
    m_sessions.insert(session.id, session);
    m_connection_sessions.insert(socket, session.id);
    emit event("logged_on " + QString::fromLatin1(QUrl::toPercentEncoding(user.get_string("username"))));
    return {{reply("log_on_successful", answer), true}};
}

QString station_server::upload_part(station_session& session, const station_fields& text)
{
    const zv_string user(m_database.record("users", session.user_zvid));
    if (station_read_only(user))
        return error_reply("A read-only user uploads nothing.");
    // Only who may publish holds parts at all; which content the upload is for shows at its end.
    const QString writer_refusal = station_area::content_writer_refusal(*this, user);
    if (!writer_refusal.isEmpty())
        return error_reply(writer_refusal);
    const long long number = text.get_int("part_number", -1);
    if (number < 0 || number >= upload_part_count)
        return error_reply("The upload part number " + text.get_string("part_number") +
                           " is not one of 0 to 99.");
    // The parts held count against the session's bound and the bound over every session.
    const QString part = text.get_string("zv44pack");
    const qint64 replaced = session.upload_parts.at(int(number)).size();
    qint64 held_here = 0;
    for (const QString& held : qAsConst(session.upload_parts))
        held_here += held.size();
    qint64 held_all = 0;
    for (const station_session& other : qAsConst(m_sessions))
        for (const QString& held : other.upload_parts)
            held_all += held.size();
    if (held_here - replaced + part.size() > setting("upload_session_bytes").toLongLong() ||
        held_all - replaced + part.size() > setting("upload_total_bytes").toLongLong()) {
        session.upload_parts.fill(QString());
        session.upload_received.fill(false);
        emit event("refused upload_bound");
        return error_reply("The upload is larger than the station takes; nothing is kept.");
    }
    session.upload_parts[int(number)] = part;
    session.upload_received[int(number)] = true;
    // The last part ends the upload: its acknowledgement says the upload is kept, so an upload with
    // parts missing (its last part sent again after a refusal, or alone) is refused and started afresh.
    if (number == upload_part_count - 1) {
        const bool whole = !session.upload_received.contains(false);
        if (whole) {
            m_last_upload.clear();
            for (const QString& part : qAsConst(session.upload_parts))
                m_last_upload += part;
        }
        session.upload_parts.fill(QString());
        session.upload_received.fill(false);
        if (!whole)
            return error_reply("The upload is missing parts; nothing is kept.");
        const zv_string upload(m_last_upload);
        const QString name = upload.get_string("file_name");
        const QString refusal =
            upload_checks() ? upload_checks()(*this, session, name) : QStringLiteral("No upload is kept.");
        if (!refusal.isEmpty()) {
            emit event("refused upload");
            return error_reply(refusal);
        }
        // Uploads are kept within one bound over all names; a name uploaded again replaces its pack.
        const QString pack = zv_local_message::top_level_field(upload, QStringLiteral("all_pack_files"));
        if (held("uploads") / 2 - m_uploads.value(name).size() + pack.size() >
            setting("uploads_kept_bytes").toLongLong()) {
            emit event("refused uploads_full");
            return error_reply("The station holds as many uploads as it takes; nothing is kept.");
        }
        m_uploads.insert(name, pack);
        emit event("upload " + QString::number(m_last_upload.size()));
    }
    return reply("part_received", element("part_number", QString::number(number)));
}

void station_server::close_idle()
{
    const int idle = setting_int("idle_ms");
    const int guest_ms = setting_int("receive_guest_ms");
    const int log_on_ms = setting_int("guest_log_on_ms");
    m_idle_timer->setInterval(qBound(
        20,
        qMin(qMin(idle > 0 ? idle : 2000, guest_ms > 0 ? guest_ms : 2000), log_on_ms > 0 ? log_on_ms : 2000) /
            2,
        1000));
    QList<QTcpSocket*> idle_sockets;
    for (auto it = m_last_heard.constBegin(); it != m_last_heard.constEnd(); ++it)
        if (idle > 0 && it.value().hasExpired(idle) && !m_late_writes.contains(it.key()))
            idle_sockets << it.key();
    for (QTcpSocket* socket : qAsConst(idle_sockets)) {
        emit event("closed idle_connection");
        m_last_heard.remove(socket);
        socket->abort();
    }
    // A log-on comes in one go: a guest that keeps its request coming holds the guests' room.
    QList<QTcpSocket*> slow_guests;
    for (auto it = m_guest_since.constBegin(); it != m_guest_since.constEnd(); ++it)
        if (guest_ms > 0 && it.value().hasExpired(guest_ms))
            slow_guests << it.key();
    for (QTcpSocket* socket : qAsConst(slow_guests)) {
        emit event("refused slow_guest");
        m_guest_since.remove(socket);
        socket->abort();
    }
    // A guest is there to log on: whole small requests that never do so keep no connection open.
    QList<QTcpSocket*> lingering;
    for (auto it = m_guest_age.constBegin(); it != m_guest_age.constEnd(); ++it)
        if (guest_overdue(it.key()))
            lingering << it.key();
    for (QTcpSocket* socket : qAsConst(lingering))
        end_guest(socket);
}

bool station_server::guest_overdue(QTcpSocket* socket) const
{
    // While the station is frozen nobody can log on.
    const int log_on_ms = setting_int("guest_log_on_ms");
    const auto age = m_guest_age.constFind(socket);
    return log_on_ms > 0 && !m_freeze.frozen() && age != m_guest_age.constEnd() &&
           age->hasExpired(log_on_ms) && is_guest(socket);
}

void station_server::end_guest(QTcpSocket* socket)
{
    emit event("refused guest_not_logged_on");
    m_guest_age.remove(socket);
    m_buffers.remove(socket);
    m_claims.remove(socket);
    socket->abort();
}

QString station_server::inactive_refusal(const station_session& session) const
{
    const zv_string user(m_database.record("users", session.user_zvid));
    if (user.is_empty() || user.get_int("status", 1) != 1)
        return QStringLiteral("The user of this session is not active.");
    const QString account_id = user.get_string("account_id");
    const zv_string account(m_database.record("accounts", account_id));
    if (!account_id.isEmpty() && !station_account_serves(account))
        return QStringLiteral("The account of this session's user is not active or has expired.");
    // The types a log-on refuses: a candidate, and support mode below the super user.
    const long long type = user.get_int("user_type");
    if (type < 2 || (session.support && type < 5))
        return QStringLiteral("The user of this session may no longer log on with this editor.");
    return {};
}

QString station_server::rights_now(const station_session& session) const
{
    const zv_string user(m_database.record("users", session.user_zvid));
    return user.get_string("user_type") + QLatin1Char('/') + user.get_string("account_id");
}

int station_server::logged_on_count(const QString& account_id) const
{
    // By the account each user belongs to now: one moved out while logged on counts where it went.
    int count = 0;
    for (const station_session& session : m_sessions)
        if (zv_string(m_database.record("users", session.user_zvid)).get_string("account_id") == account_id)
            ++count;
    return count;
}

QString station_server::take_mode(const QString& cmd)
{
    if (m_mode_count == 0 || (!m_mode_cmd.isEmpty() && m_mode_cmd != cmd))
        return QStringLiteral("normal");
    const QString mode = m_mode;
    if (m_mode_count > 0 && --m_mode_count == 0)
        m_mode = "normal";
    return mode;
}

void station_server::deliver(QTcpSocket* socket, const QByteArray& bytes, const QString& mode)
{
    if (bytes.isEmpty() && mode == "normal")
        return;
    if (m_freeze.keep(socket, bytes, mode, true))
        return;
    if (mode == "silent")
        return;
    if (mode == "close") {
        socket->abort();
        return;
    }
    if (mode == "close_mid_reply") {
        socket->write(bytes.left(qMax(1, bytes.size() / 2)));
        socket->disconnectFromHost();
        return;
    }
    if (mode == "garbage") {
        socket->write(random_bytes(4096));
        return;
    }
    if (mode == "garbage_frame") {
        socket->write(body_open + random_bytes(3000).toBase64() + body_close + reply_end);
        return;
    }
    if (mode == "html") {
        socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/html\r\n\r\n" +
                      setting("html_page").toUtf8());
        return;
    }
    if (mode == "dribble") {
        write_later(socket, bytes, qMax(1, setting_int("dribble_bytes")), 1);
        return;
    }
    if (mode == "delay") {
        write_later(socket, bytes, bytes.size(), qMax(0, setting_int("delay_ms")));
        return;
    }
    if (mode == "flood") {
        socket->write(QByteArray(qMax(0, setting_int("flood_bytes")), 'x'));
        return;
    }
    write_in_turn(socket, bytes);
    if (setting("close_after_reply") == "1")
        socket->disconnectFromHost();
}

void station_server::write_later(QTcpSocket* socket, QByteArray bytes, int piece, int interval)
{
    // One reply at a time on a connection: a reply that comes while another is still being written
    // waits behind it instead of mixing its bytes into it.
    auto found = m_late_writes.find(socket);
    if (found != m_late_writes.end()) {
        found->bytes += bytes;
        return;
    }
    m_late_writes.insert(socket, {bytes, qMax(1, piece)});
    write_late_piece(socket, interval);
}

qint64 station_server::held_for(QTcpSocket* socket) const
{
    const auto late = m_late_writes.constFind(socket);
    return socket->bytesToWrite() + (late == m_late_writes.constEnd() ? 0 : late->bytes.size());
}

bool station_server::within_send_bound(QTcpSocket* socket, qint64 more)
{
    auto end_reader = [this](QTcpSocket* reader) {
        emit event("refused unread_replies");
        m_late_writes.remove(reader);
        m_buffers.remove(reader);
        reader->abort();
    };
    // What this connection, its session's connections together and all connections hold.
    const QString session = is_guest(socket) ? QString() : m_connection_sessions.value(socket);
    const qint64 own = held_for(socket) + more;
    qint64 session_held = own;
    for (auto it = m_connection_sessions.constBegin(); it != m_connection_sessions.constEnd(); ++it)
        if (!session.isEmpty() && it.key() != socket && it.value() == session)
            session_held += held_for(it.key());
    if (own > setting("send_held_bytes").toLongLong() ||
        session_held > setting("send_held_session_bytes").toLongLong()) {
        end_reader(socket);
        return false;
    }
    // Past the total, the connections that hold most are ended, this one too when it is among them.
    const qint64 total_bound = setting("send_held_total_bytes").toLongLong();
    for (;;) {
        qint64 total = own;
        QTcpSocket* largest = socket;
        qint64 largest_held = own;
        for (auto it = m_buffers.constBegin(); it != m_buffers.constEnd(); ++it) {
            if (it.key() == socket)
                continue;
            const qint64 held = held_for(it.key());
            total += held;
            if (held > largest_held) {
                largest = it.key();
                largest_held = held;
            }
        }
        if (total <= total_bound)
            return true;
        end_reader(largest);
        if (largest == socket)
            return false;
    }
}

void station_server::write_in_turn(QTcpSocket* socket, const QByteArray& bytes)
{
    if (m_freeze.keep(socket, bytes, QString(), false))
        return;
    if (!within_send_bound(socket, bytes.size()))
        return;
    if (m_late_writes.contains(socket))
        write_later(socket, bytes, bytes.size(), 0);
    else
        socket->write(bytes);
}

void station_server::write_late_piece(QTcpSocket* socket, int interval)
{
    QPointer<QTcpSocket> target(socket);
    QTimer::singleShot(interval, this, [this, target, socket, interval] {
        auto found = m_late_writes.find(socket);
        if (found == m_late_writes.end())
            return;
        if (!target || target->state() != QAbstractSocket::ConnectedState) {
            m_late_writes.erase(found);
            return;
        }
        target->write(found->bytes.left(found->piece));
        target->flush();
        found->bytes.remove(0, found->piece);
        if (found->bytes.isEmpty()) {
            m_late_writes.erase(found);
            return;
        }
        write_late_piece(socket, qMax(1, interval == 0 ? 1 : qMin(interval, 5)));
    });
}

void station_server::push_changes(const QString& table, const QList<station_change>& changes)
{
    if (changes.isEmpty() || setting("auto_push") != "1")
        return;
    if (m_drop_pushes > 0) {
        --m_drop_pushes;
        return;
    }
    // Each session hears the changes as its user may see them.
    for (station_session& session : m_sessions) {
        if (!session.socket || session.socket->state() != QAbstractSocket::ConnectedState ||
            !inactive_refusal(session).isEmpty())
            continue;
        const station_viewer viewer = viewer_of(session);
        const QString text =
            reply("sync_update", element("zv_data", m_database.change_package(table, changes, &viewer)));
        write_in_turn(session.socket, frame({text}, &session, session.plain));
    }
}

station_viewer station_server::viewer_of(const station_session& session) const
{
    // The user's record as it stands now: a change of type or account applies at once.
    station_viewer viewer = station_viewer_of(m_database.record("users", session.user_zvid));
    viewer.zvid = session.user_zvid;
    return viewer;
}

bool station_server::push_to(const QString& session_id, const QString& text)
{
    // Pushes follow the user's rights as they are now.
    auto found = m_sessions.find(session_id);
    if (found == m_sessions.end() || !found->socket ||
        found->socket->state() != QAbstractSocket::ConnectedState || !inactive_refusal(*found).isEmpty())
        return false;
    write_in_turn(found->socket, frame({text}, &found.value(), found->plain));
    return true;
}

void station_server::end_session(const QString& session_id, const QString& farewell)
{
    // The farewell reaches the session whatever its user's rights now.
    auto found = m_sessions.find(session_id);
    if (found != m_sessions.end() && !farewell.isEmpty() && found->socket &&
        found->socket->state() == QAbstractSocket::ConnectedState)
        write_in_turn(found->socket, frame({farewell}, &found.value(), found->plain));
    m_sessions.remove(session_id);
}

QString station_server::listen_address() const
{
    return m_server->serverAddress().toString();
}

int station_server::push_text(const QString& text)
{
    int delivered = 0;
    for (station_session& session : m_sessions) {
        if (session.socket && session.socket->state() == QAbstractSocket::ConnectedState) {
            write_in_turn(session.socket, frame({text}, &session, session.plain));
            ++delivered;
        }
    }
    if (delivered == 0) {
        // Nobody logged on: every open connection hears it under the default keys.
        const QByteArray bytes = frame({text, true}, nullptr, false);
        for (QTcpSocket* socket : m_buffers.keys()) {
            write_in_turn(socket, bytes);
            ++delivered;
        }
    }
    return delivered;
}

qint64 station_server::held(const QString& what) const
{
    if (what == "receive") {
        qint64 bytes = 0;
        for (const QByteArray& buffer : m_buffers)
            bytes += buffer.size();
        return bytes;
    }
    if (what == "log_ons")
        return m_seen_log_on_bytes;
    if (what == "change_log")
        return m_database.log_characters() * 2;
    if (what == "last_requests" || what == "uploads") {
        qint64 characters = 0;
        for (const QString& text : what == "uploads" ? m_uploads : m_last_request)
            characters += text.size();
        for (const QString& word : m_requests)
            characters += what == "uploads" ? 0 : word.size();
        return characters * 2;
    }
    if (what == "replies") {
        qint64 bytes = 0;
        for (auto it = m_buffers.constBegin(); it != m_buffers.constEnd(); ++it)
            bytes += it.key()->bytesToWrite() + m_late_writes.value(it.key()).bytes.size();
        return bytes;
    }
    if (what.startsWith("log_ons:"))
        return m_seen_log_on_user_bytes.value(what.mid(8));
    if (what.startsWith("log_ons_created_by:"))
        return m_seen_log_on_creator_bytes.value(what.mid(19));
    return -1;
}

QString station_server::control(const QStringList& words, bool& ok)
{
    ok = true;
    const QString command = words.value(0);
    const int count = words.size();
    auto fail = [&ok](const QString& why) {
        ok = false;
        return why;
    };
    auto logged = [this](const QString& table, const station_change& change) {
        if (change.log_num < 0)
            return QString();
        push_changes(table, {change});
        return QString::number(change.log_num);
    };

    if (command == "mode" && count >= 2) {
        if (!modes.contains(words.at(1)))
            return fail("unknown mode " + words.at(1));
        m_mode = words.at(1);
        m_mode_count = m_mode == "normal" ? 0 : (count >= 3 ? words.at(2).toInt() : 1);
        if (m_mode_count == 0 && m_mode != "normal")
            m_mode_count = -1;
        m_mode_cmd = words.value(3);
        return {};
    }
    if (command == "set" && count == 3) {
        if (!m_settings.contains(words.at(1)))
            return fail("unknown setting " + words.at(1));
        m_settings.insert(words.at(1), words.at(2));
        return {};
    }
    if (command == "refuse" && count == 2) {
        if (!refusals.contains(words.at(1)))
            return fail("unknown refusal " + words.at(1));
        m_refuse_next = words.at(1);
        return {};
    }
    if (command == "put" && count == 3) {
        const QString log_num = logged(words.at(1), m_database.put_record(words.at(1), words.at(2)));
        return log_num.isEmpty() ? fail("no such table, or the record has no zvid") : log_num;
    }
    if (command == "change" && count >= 5) {
        const QString log_num =
            logged(words.at(1), m_database.change_fields(words.at(1), words.at(2), words.mid(3)));
        return log_num.isEmpty() ? fail("no such record, or keys without values") : log_num;
    }
    if (command == "delete" && count == 3) {
        const QString log_num = logged(words.at(1), m_database.remove_record(words.at(1), words.at(2)));
        return log_num.isEmpty() ? fail("no such record") : log_num;
    }
    if (command == "generate_users" && count >= 2) {
        const QString account_id = count >= 3 ? words.at(2) : "ac-00000000-0000-4000-8000-000000000001";
        const QList<station_change> changes =
            m_database.generate_users(qMax(0, words.at(1).toInt()), account_id);
        push_changes("users", changes);
        return QString::number(m_database.table("users")->max);
    }
    if (command == "purge" && count == 2) {
        if (!m_database.has_table(words.at(1)))
            return fail("no such table");
        m_database.purge_log(words.at(1));
        return {};
    }
    if (command == "drop_pushes" && count == 2) {
        m_drop_pushes = qMax(0, words.at(1).toInt());
        return {};
    }
    if (command == "get" && count == 3)
        return m_database.record(words.at(1), words.at(2));
    if (command == "table_max" && count == 2) {
        const station_table* table = m_database.table(words.at(1));
        return table ? QString::number(table->max) : fail("no such table");
    }
    if (command == "send" && count == 2)
        return QString::number(push_text(words.at(1)));
    if (command == "send_raw" && count == 2) {
        for (auto it = m_buffers.constBegin(); it != m_buffers.constEnd(); ++it)
            it.key()->write(words.at(1).toUtf8());
        return QString::number(m_buffers.size());
    }
    if (command == "sessions")
        return QString::number(m_sessions.size());
    if (command == "held" && count == 2) {
        const qint64 bytes = held(words.at(1));
        return bytes < 0 ? fail("nothing of that name is held") : QString::number(bytes);
    }
    if (command == "requests")
        return m_requests.join(",");
    if (command == "last_request" && count == 2)
        return m_last_request.value(words.at(1));
    if (command == "clear_requests") {
        m_requests.clear();
        m_last_request.clear();
        return {};
    }
    if (command == "upload")
        return m_last_upload;
    if (command == "uploaded" && count == 2)
        return m_uploads.value(words.at(1));
    if (command == "request_words") {
        QStringList words_answered = built_in_words();
        words_answered << request_handlers().keys();
        words_answered.sort();
        return words_answered.join(",");
    }
    if (command == "end_sessions") {
        m_sessions.clear();
        for (auto it = m_buffers.constBegin(); it != m_buffers.constEnd(); ++it)
            it.key()->disconnectFromHost();
        return {};
    }
    const auto handler = control_handlers().constFind(command);
    if (handler != control_handlers().constEnd())
        return (*handler)(*this, words, ok);
    return fail("unknown command or wrong number of arguments: " + command);
}
