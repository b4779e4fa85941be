// The requests that wait for their replies: each keeps its own deadline, renewed only by bytes of its
// own reply, so that a reply to one request never hides the silence of another. A download request
// or an upload part past its deadline is asked for again, a bounded number of times; any other
// request past its deadline makes the connection check its link.
#include "zv_connect.h"

#include "zv_connect_protocol.h"

#include <limits>

namespace {

// The requests that the connection makes of itself; a page's request is any other.
bool own_request(const QByteArray& command)
{
    static const QByteArrayList own = {"stay_alive",          "log_off",
                                       "database_log_on",     "server_log_on",
                                       "send_pack",           "missing_sync_data",
                                       "send_status_info",    "sync_database",
                                       "send_whole_database", zv_protocol::upload_part_command};
    return own.contains(command);
}

// Requests that make something new (records, screens, a version, an e-mail): sent again after a
// socket closed, one the station had already carried out would make it twice. They end alone, and
// their pages tell of it when their own time-outs pass.
bool repeatable(const QByteArray& command)
{
    static const QByteArrayList makers = {
        "editor_new_users",   "editor_new_user_groups",      "editor_new_accounts",
        "editor_new_content", "editor_c_edit_create_screen", "editor_c_edit_new_version_settings",
        "email_user_details"};
    return !makers.contains(command);
}

// Requests that make new records: one not answered may have made them all.
bool creation(const QByteArray& command)
{
    static const QByteArrayList creations = {"editor_new_users", "editor_new_user_groups",
                                             "editor_new_accounts", "editor_new_content",
                                             "editor_c_edit_create_screen"};
    return creations.contains(command);
}

// Which requests a reply answers: the command words, blank-separated; "page" for any request of a
// page; "any" for any request at all; empty for a push that answers none.
const char* answered_commands(e_ed_call call)
{
    switch (call) {
    case ed_host_not_found:
    case ed_log_on_successful:
    case ed_log_on_failed_account_inactive:
    case ed_log_on_failed_user_inactive:
    case ed_log_on_failed:
    case ed_log_on_failed_too_low:
    case ed_log_on_failed_too_many_users:
        return "database_log_on server_log_on";
    case ed_stay_alive_acknowleged:
        return "stay_alive";
    case ed_sync_missing_data:
        return "missing_sync_data";
    case ed_sync_request_being_prepared:
    case ed_download_packets_available:
        return "sync_database send_whole_database";
    case ed_data_package:
        return "send_pack";
    case ed_db_change_data:
        return "send_change_history";
    case ed_db_user_activity_data:
        return "send_user_activity";
    case ed_db_users_created:
        return "editor_new_users";
    case ed_db_user_groups_created:
        return "editor_new_user_groups";
    case ed_db_accounts_created:
        return "editor_new_accounts";
    case ed_db_content_created:
        return "editor_new_content";
    case ed_db_individual_results:
        return "editor_get_user_results";
    case ed_ed_content_download:
        return "editor_content_download";
    case ed_db_amend_result:
        return "amend_result";
    case ed_db_cancel_resurrect_result:
        return "cancel_resurrect_result";
    case ed_status_information:
        return "send_status_info";
    case ed_ed_log_request:
        return "editor_log_request";
    case ed_ed_report_request:
        return "report_request";
    case ed_part_received:
        return zv_protocol::upload_part_command;
    case ed_log_off_accepted:
        return "log_off";
    case ed_new_preview_feedback:
    case ed_new_version_feedback:
    case ed_command_received:
    case ed_db_warning:
        return "page";
    case ed_error:
        return "any";
    default:
        return "";
    }
}

bool answers(e_ed_call call, const QByteArray& command)
{
    const QByteArray words = answered_commands(call);
    if (words == "any")
        return true;
    if (words == "page")
        return !own_request(command);
    return !words.isEmpty() && words.split(' ').contains(command);
}

} // namespace

QByteArray zv_connect::command_word(const QString& msg)
{
    // Only the head of a request is read: an upload start can be many megabytes long.
    const int open = msg.indexOf(QLatin1String("<cmd>"));
    if (open < 0 || open > 4096)
        return QByteArray();
    const int close = msg.indexOf(QLatin1String("</cmd>"), open + 5);
    if (close < 0 || close - open > 200)
        return QByteArray();
    return msg.mid(open + 5, close - open - 5).toUtf8();
}

qint64 zv_connect::request_clock() const
{
    return m_request_clock.isValid() ? m_request_clock.elapsed() : 0;
}

void zv_connect::open_request(const QByteArray& command, int timeout, qint64 size, bool written,
                              const QString& text, QObject* asker)
{
    if (!m_request_clock.isValid())
        m_request_clock.start();
    s_open_request request;
    request.command = command;
    request.timeout = m_timeout_cap > 0 ? qMin(timeout, m_timeout_cap) : timeout;
    request.due = request_clock() + request.timeout;
    request.size = size;
    request.text = text;
    request.asker = asker;
    if (written) {
        m_bytes_queued += size;
        request.written_end = m_bytes_queued;
    }
    m_open_requests.append(request);
    arm_call_timer();
}

// While a page's request waits for its reply, the status says so at once; it says "Logged on" again
// when the last one is answered. Other statuses (checking, downloading) are left as they are.
void zv_connect::show_waiting()
{
    if (m_state != cs_connected || m_display.downloading)
        return;
    bool waiting = false;
    for (const s_open_request& request : qAsConst(m_open_requests))
        waiting = waiting || !own_request(request.command);
    const QString connected = text("connected_label");
    const QString busy = text("waiting_for_answer_label");
    const QString wanted = waiting ? busy : connected;
    if ((m_display.status_text == connected || m_display.status_text == busy) &&
        m_display.status_text != wanted) {
        m_display.status_text = wanted;
        emit connection_update();
    }
}

void zv_connect::arm_call_timer()
{
    show_waiting();
    if (!m_call_timer)
        return;
    if (m_open_requests.isEmpty()) {
        m_call_timer->stop();
        return;
    }
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const s_open_request& request : qAsConst(m_open_requests))
        earliest = qMin(earliest, request.due);
    m_call_timer->start(int(qBound<qint64>(0, earliest - request_clock(), std::numeric_limits<int>::max())));
}

int zv_connect::find_open_request(e_ed_call call) const
{
    for (int i = 0; i < m_open_requests.size(); ++i)
        if (answers(call, m_open_requests.at(i).command))
            return i;
    return -1;
}

QByteArray zv_connect::answer_open_request(e_ed_call call)
{
    const int found = find_open_request(call);
    m_answered_asker = nullptr;
    if (found < 0) {
        // A creation's late answer: the station said what it made after all.
        const QByteArrayList words = QByteArray(answered_commands(call)).split(' ');
        for (int i = 0; i < m_creations_unanswered.size(); ++i) {
            if (words.contains(m_creations_unanswered.at(i))) {
                m_creations_unanswered.removeAt(i);
                break;
            }
        }
        return QByteArray();
    }
    QByteArray command = m_open_requests.at(found).command;
    // The station carries a connection's requests out in order: once a later creation of the kind is
    // answered, an earlier one that was not is no longer being made.
    if (creation(command))
        m_creations_unanswered.removeAll(command);
    m_answered_asker = m_open_requests.at(found).asker;
    if (call == ed_sync_request_being_prepared) {
        // The station is preparing the download: its announcement is still to come.
        s_open_request& request = m_open_requests[found];
        request.due = request_clock() + request.timeout;
    } else {
        m_open_requests.removeAt(found);
    }
    arm_call_timer();
    return command;
}

void zv_connect::drop_open_requests(const QByteArray& command)
{
    for (int i = m_open_requests.size() - 1; i >= 0; --i)
        if (m_open_requests.at(i).command == command)
            m_open_requests.removeAt(i);
    arm_call_timer();
}

// Reads ahead the start of the reply still arriving (the cipher works position by position, so its
// first bytes decipher on their own) to learn which request it answers.
e_ed_call zv_connect::arriving_call()
{
    if (m_arriving_known)
        return m_arriving_call;
    // A reply's body begins behind a short head; bytes without one within this reach are no reply.
    const int reach = 64 * 1024;
    const int open = m_receive_buffer.left(reach).indexOf(zv_protocol::reply_open);
    if (open < 0) {
        m_arriving_known = m_receive_buffer.size() >= reach;
        m_arriving_call = ed_empty;
        return ed_empty;
    }
    const int start = open + int(qstrlen(zv_protocol::reply_open));
    QByteArray head = m_receive_buffer.mid(start, zv_protocol::reply_peek_bytes);
    QByteArray plain;
    if (!m_encrypted) {
        plain = head;
    } else {
        const int end = head.indexOf('<');
        const bool whole_body = end >= 0;
        if (whole_body)
            head.truncate(end);
        // Whole groups of the outer and the inner Base64 only.
        head.truncate(head.size() / 16 * 16);
        if (head.size() < zv_protocol::reply_peek_bytes && !whole_body)
            return ed_empty; // more of the body is still to come
        plain = m_session_keys_set ? m_encrypt.decrypt(head, m_session_key_a, m_session_key_b)
                                   : m_encrypt.decrypt_to_array(head);
    }
    m_arriving_known = true;
    m_arriving_call = ed_empty;
    const int cmd = plain.indexOf("<cmd>");
    const int cmd_end = cmd < 0 ? -1 : plain.indexOf("</cmd>", cmd);
    if (cmd_end > cmd)
        m_arriving_call =
            m_command_table.value(QString::fromUtf8(plain.mid(cmd + 5, cmd_end - cmd - 5)), ed_empty);
    return m_arriving_call;
}

void zv_connect::renew_arriving_request()
{
    if (m_receive_buffer.isEmpty() || m_open_requests.isEmpty())
        return;
    const e_ed_call call = arriving_call();
    if (call == ed_empty)
        return;
    const int found = find_open_request(call);
    if (found < 0)
        return;
    s_open_request& request = m_open_requests[found];
    // The reply has its request's time-out for the whole of its arrival, however often its bytes come,
    // and more only for bytes that come at a useful rate; never more than the reply deadline.
    const qint64 now = request_clock();
    if (request.arrival_start < 0)
        request.arrival_start = now;
    const qint64 received = m_receive_buffer.size() + m_pending_size;
    request.due =
        qMin(request.arrival_start + request.timeout + received / zv_protocol::reply_floor_bytes_per_ms,
             request.arrival_start + qint64(zv_protocol::reply_deadline_seconds) * 1000);
    arm_call_timer();
}

bool zv_connect::upload_part_open() const
{
    if (m_upload_part < 0)
        return false;
    for (const s_open_request& request : m_open_requests)
        if (request.command == zv_protocol::upload_part_command)
            return true;
    return false;
}

void zv_connect::upload_part_lost(const QString& log_text)
{
    if (m_upload_part < 0)
        return;
    log_warning(log_text);
    drop_open_requests(zv_protocol::upload_part_command);
    if (++m_part_retries >= zv_protocol::upload_retries) {
        if (!m_upload_refusal.isEmpty()) {
            log_warning("An upload was refused: the station answered a part with an error every time.");
            const QString reason = text("upload_refused_warning") + m_upload_refusal + " - " + address();
            reset_upload(reason);
            emit warning_message(name() + " - " + reason);
            return;
        }
        log_warning("An upload broke off: the station did not acknowledge a part.");
        reset_upload();
        emit warning_message(name() + " - " + text("upload_failed_warning") + address());
        return;
    }
    // "next" sends the part not yet acknowledged.
    send("next", zv_protocol::upload_part_timeout);
}

void zv_connect::expire_open_requests(const QByteArray& command)
{
    bool found = false;
    for (s_open_request& request : m_open_requests) {
        if (request.command == command) {
            request.due = qMin(request.due, request_clock());
            found = true;
        }
    }
    if (found)
        call_timer_slot();
}

void zv_connect::call_timer_slot()
{
    if (refuse_local("call_timer_slot"))
        return;
    if (!m_call_timer)
        return;
    m_call_timer->stop();
    if (m_open_requests.isEmpty())
        return;
    // The timer fires when the earliest deadline passes; that request is due even should the slot
    // run a moment early.
    int earliest = 0;
    for (int i = 1; i < m_open_requests.size(); ++i)
        if (m_open_requests.at(i).due < m_open_requests.at(earliest).due)
            earliest = i;
    const qint64 now = request_clock();
    QList<s_open_request> overdue;
    for (int i = m_open_requests.size() - 1; i >= 0; --i)
        if (i == earliest || m_open_requests.at(i).due <= now)
            overdue.prepend(m_open_requests.takeAt(i));
    for (const s_open_request& request : qAsConst(overdue))
        request_overdue(request);
    arm_call_timer();
}

void zv_connect::request_overdue(const s_open_request& request)
{
    const bool linked = (m_state == cs_connected || m_state == cs_checking) && m_user_type != 0;
    if (!linked)
        return;
    if (creation(request.command))
        m_creations_unanswered << request.command;
    if (request.arrival_start >= 0 && (!m_receive_buffer.isEmpty() || m_pending_size > 0)) {
        arrival_overdue(request);
        return;
    }
    // A transfer asks for its lost reply again, a bounded number of times, while other requests
    // go on being answered.
    if (m_display.downloading && !m_download_request.isEmpty() &&
        request.command == command_word(m_download_request)) {
        download_reply_lost("The station did not answer a download request in time.");
        return;
    }
    if (request.command == zv_protocol::upload_part_command) {
        upload_part_lost("The station did not acknowledge an upload part in time.");
        return;
    }
    if (m_state != cs_connected)
        return;
    m_state = cs_checking;
    start_visible_timer();
    m_display.status_text = text("checking_connection_label");
    emit_state();
    // A keep-alive tells a dead link from one ignored request: its answer brings the connection back,
    // and the ignored request has ended alone, its page telling of it in its own time.
    send("<cmd>stay_alive</cmd>", zv_protocol::request_timeout);
}

// The reply was still arriving when the time for its arrival ran out: it is cut off with its socket,
// so that the replies behind it can come on a new one.
void zv_connect::arrival_overdue(const s_open_request& request)
{
    log_warning("A reply from the station had not finished arriving in its time and was dropped: " +
                QString::fromUtf8(request.command.left(60)));
    if (m_display.downloading && !m_download_request.isEmpty() &&
        request.command == command_word(m_download_request)) {
        download_reply_lost("The station did not finish a download reply in time.");
        return;
    }
    renew_socket();
    if (request.command == zv_protocol::upload_part_command) {
        upload_part_lost("The station did not finish an upload acknowledgement in time.");
        return;
    }
    emit warning_message(name() + " - " + text("unfinished_reply_warning") + address());
}

void zv_connect::renew_socket()
{
    const QByteArray download = m_display.downloading ? command_word(m_download_request) : QByteArray();
    QList<s_open_request> waiting;
    for (int i = m_open_requests.size() - 1; i >= 0; --i) {
        const s_open_request& request = m_open_requests.at(i);
        if (request.written_end >= 0 && request.command != zv_protocol::upload_part_command &&
            (download.isEmpty() || request.command != download))
            waiting.prepend(m_open_requests.takeAt(i));
    }
    create_new_socket();
    bool lost_maker = false;
    for (const s_open_request& request : qAsConst(waiting)) {
        if (request.resent || request.text.isEmpty() || !repeatable(request.command)) {
            log_warning("A request whose reply was lost with its socket is not sent again: " +
                        QString::fromUtf8(request.command.left(60)));
            if (creation(request.command))
                m_creations_unanswered << request.command;
            if (!repeatable(request.command) && request.asker) {
                m_lost_replies_to_tell.append({request.command, request.asker});
                lost_maker = true;
            }
            continue;
        }
        const int before = m_open_requests.size();
        send(request.text, request.timeout);
        if (m_open_requests.size() > before)
            m_open_requests.last().resent = true;
    }
    if (!m_pending_requests.isEmpty() && m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
        make_connection();
    arm_call_timer();
    if (lost_maker)
        read_log_for_lost_replies();
}

void zv_connect::read_log_for_lost_replies()
{
    // The pushes of what the station made went with the socket too: without reading the log the
    // client would hear of them only when a later push showed the gap.
    if (m_display.downloading) {
        m_resync_after_download = true;
        return;
    }
    if (m_state == cs_connected || m_state == cs_checking)
        start_resync();
    if (!m_display.downloading)
        tell_lost_replies();
}

void zv_connect::tell_lost_replies()
{
    const QList<s_lost_reply> lost = m_lost_replies_to_tell;
    m_lost_replies_to_tell.clear();
    for (const s_lost_reply& reply : lost) {
        // The log read since tells what the station made: the creation is no longer unanswered.
        m_creations_unanswered.removeOne(reply.command);
        if (reply.asker)
            emit reply_lost_signal(QString::fromUtf8(reply.command), reply.asker);
    }
}

bool zv_connect::page_request_in_time() const
{
    const qint64 now = request_clock();
    for (const s_open_request& request : m_open_requests)
        if (!own_request(request.command) && request.due > now)
            return true;
    return false;
}

QString zv_connect::lost_contact_text() const
{
    bool unanswered = !m_creations_unanswered.isEmpty();
    for (const s_open_request& request : m_open_requests)
        unanswered = unanswered || creation(request.command);
    return text(unanswered ? "lost_contact_creation_warning" : "lost_contact_warning");
}
