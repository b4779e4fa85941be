// The reply side of the station protocol: reassembly, session keys, dispatch, and the handlers of
// the log-on, log-off, data and push replies.
#include "zv_connect.h"

#include "zv_connect_protocol.h"
#include "zv_numbers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include <cstring>

namespace {

// Replies after which the reply deadline is not renewed: refusals, the ends of a session and the
// station's own pushes.
bool renews_deadline(e_ed_call call)
{
    switch (call) {
    case ed_log_on_failed_account_inactive:
    case ed_log_on_failed_user_inactive:
    case ed_log_on_failed:
    case ed_log_on_failed_too_low:
    case ed_log_on_failed_too_many_users:
    case ed_host_not_found:
    case ed_log_off_accepted:
    case ed_logged_on_elsewhere:
    case ed_live_result_summary_update:
    case ed_db_user_pause:
    case ed_db_force_pause_ruid:
    case ed_db_force_finish_ruid:
    case ed_db_user_log_on:
    case ed_db_user_log_off:
        return false;
    default:
        return true;
    }
}

// Replies handed to the pages unchanged, with the type they carry.
const char* page_type(e_ed_call call)
{
    switch (call) {
    case ed_db_change_data:
        return "change_history_data";
    case ed_db_user_activity_data:
        return "user_activity_data";
    case ed_db_users_created:
        return "new_users_feedback";
    case ed_db_user_groups_created:
        return "new_user_groups_feedback";
    case ed_db_accounts_created:
        return "new_accounts_feedback";
    case ed_db_content_created:
        return "new_content_feedback";
    case ed_db_individual_results:
        return "individual_results";
    case ed_new_preview_feedback:
        return "new_preview_feedback";
    case ed_new_version_feedback:
        return "new_version_feedback";
    case ed_live_result_summary_update:
        return "live_result_summary_update";
    case ed_db_user_pause:
        return "db_user_pause";
    case ed_db_force_pause_ruid:
        return "db_force_pause";
    case ed_db_force_finish_ruid:
        return "db_force_finish";
    case ed_db_user_log_on:
        return "db_user_log_on";
    case ed_db_user_log_off:
        return "db_user_log_off";
    case ed_db_amend_result:
        return "db_amend_result";
    case ed_db_cancel_resurrect_result:
        return "db_cancel_resurrect_result";
    case ed_ed_log_request:
        return "log_files";
    case ed_ed_report_request:
        return "report_file";
    default:
        return nullptr;
    }
}

// A dotted version as numbers; empty when any part is not a number.
QList<long long> version_parts(const QString& version)
{
    QList<long long> parts;
    for (const QString& part : version.split('.')) {
        bool ok = false;
        const long long value = part.trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        parts << value;
    }
    return parts;
}

// Is the editor's own version older than the station's minimum? Parts are compared as numbers, so
// "4.4.0" is newer than "4.3.500"; an unreadable minimum lets the log-on go on.
bool editor_too_old(const QString& minimum)
{
    const QList<long long> wanted = version_parts(minimum);
    const QList<long long> own = version_parts(zv_protocol::editor_version);
    if (wanted.isEmpty())
        return false;
    for (int i = 0; i < qMax(wanted.size(), own.size()); ++i) {
        const long long a = i < own.size() ? own.at(i) : 0;
        const long long b = i < wanted.size() ? wanted.at(i) : 0;
        if (a != b)
            return a < b;
    }
    return false;
}

// A web page as plain words: tags and character references dropped, white space folded, length
// limited, so it cannot turn into rich text wherever it is shown.
QString page_as_plain_text(QString page)
{
    page.remove(QRegularExpression("<[^>]*>"));
    page.remove(QRegularExpression("&#?[A-Za-z0-9]+;"));
    page.remove('<');
    page.remove('>');
    page = page.simplified();
    if (page.length() > 400)
        page = page.left(400) + "...";
    return page;
}

// What a web page says: the text between its first "<p>" and its last "</p>", or the whole page
// when either is missing or nothing lies between them.
QString page_words(const QString& page)
{
    const int first = page.indexOf("<p>");
    const int last = page.lastIndexOf("</p>");
    if (first >= 0 && last >= 0 && last > first + 3 && !page.mid(first + 3, last - first - 3).isEmpty())
        return page.mid(first + 3, last - first - 3);
    return page;
}

} // namespace

void zv_connect::socket_read()
{
    if (refuse_local("socket_read"))
        return;
    if (!m_socket || m_state == cs_deleted || m_state == cs_quit)
        return;
    // While replies already read wait for their turn, the rest stays in the socket: a station that
    // floods is held back by the connection itself, not by a buffer that grows here.
    if (m_frames_waiting)
        return;
    take_bytes(m_socket->readAll());
}

void zv_connect::continue_frames()
{
    if (!m_frames_waiting)
        return;
    m_frames_waiting = false;
    if (!m_socket || m_state == cs_deleted || m_state == cs_quit)
        return;
    // One slice a turn: the whole replies already read first, then what waits in the socket.
    if (m_end_matcher.indexIn(m_receive_buffer, int(qMax<qint64>(0, m_end_scanned - 10))) >= 0)
        take_bytes(QByteArray());
    else
        take_bytes(m_socket->readAll());
    if (!m_frames_waiting && m_socket && m_socket->bytesAvailable() > 0) {
        m_frames_waiting = true;
        QTimer::singleShot(0, this, &zv_connect::continue_frames);
    }
}

void zv_connect::take_bytes(QByteArray incoming)
{
    if (!m_socket || m_state == cs_deleted || m_state == cs_quit)
        return;
    const qint64 old_size = m_receive_buffer.size();
    // Replies are text; a zero byte would end the decoding of everything behind it. The bytes are
    // searched first: a removal walks them far more slowly, and they hardly ever hold one.
    if (std::memchr(incoming.constData(), '\0', size_t(incoming.size())))
        incoming.replace('\0', QByteArray());
    const bool incoming_empty = incoming.isEmpty();
    if (m_reply_job || m_push_work || m_frames_waiting) {
        // A long reply is being deciphered apart, a push stored, or replies wait for their turn; what
        // comes behind them waits, in order.
        hold_behind_reply_job(std::move(incoming));
        return;
    }
    bool search = true;
    if (!incoming.isEmpty()) {
        m_last_bytes.start();
        const QByteArray edge = m_receive_tail + incoming.left(10);
        m_receive_tail = incoming.size() >= 10 ? incoming.right(10) : edge.right(10);
        if (m_state != cs_connecting && old_size + m_pending_size >= m_receive_join_bytes) {
            // A long reply still arriving stays in its pieces: growing one buffer would copy all of
            // it again, holding up the event loop between pieces. It is joined once, when it ends.
            const bool ends = m_end_matcher.indexIn(incoming) >= 0 || m_end_matcher.indexIn(edge) >= 0 ||
                              m_page_matcher.indexIn(incoming) >= 0 || m_page_matcher.indexIn(edge) >= 0;
            const qint64 last_size = incoming.size();
            m_pending_size += last_size;
            m_receive_pieces << std::move(incoming);
            search = ends;
            if (ends && hand_off_reply())
                return;
            if (ends) {
                QByteArray joined;
                joined.reserve(int(old_size + m_pending_size));
                joined += m_receive_buffer;
                m_receive_buffer = QByteArray();
                while (!m_receive_pieces.isEmpty())
                    joined += m_receive_pieces.takeFirst();
                // Only the last piece and its edge can hold what ends the reply.
                m_end_scanned = m_page_scanned = joined.size() - last_size;
                m_pending_size = 0;
                m_receive_buffer = std::move(joined);
            }
        } else {
            m_receive_buffer += incoming;
        }
    }
    if (m_state == cs_checking) {
        m_state = cs_connected;
        stop_visible_timer();
        if (m_activity_timer)
            m_activity_timer->start();
        m_display.status_text = text("connected_label");
        emit_state();
    }

    if (m_state == cs_connecting &&
        m_page_matcher.indexIn(m_receive_buffer, int(qMax<qint64>(0, old_size - 7))) >= 0) {
        show_web_page();
        return;
    }

    // Each complete reply is cut out of the buffer once, up to its own end marker, so that neither a
    // damaged reply nor a web page can run into the next one.
    int from = 0;
    QElapsedTimer slice;
    slice.start();
    const quint64 generation = m_receive_generation;
    // Where the next web page's end lies from `from` on, -1 for none up to the buffer's end, -2 not
    // known: searched again only once passed, so that thousands of replies in one buffer cost one
    // search of it, not one each.
    int page = -2;
    const int marker_size = int(qstrlen(zv_protocol::reply_end));
    const int page_size = int(qstrlen(zv_protocol::page_end));
    while (search) {
        const int marker =
            m_end_matcher.indexIn(m_receive_buffer, qMax(from, int(qMax<qint64>(0, m_end_scanned - 10))));
        if (page == -2 || (page >= 0 && page < from))
            page = m_page_matcher.indexIn(m_receive_buffer,
                                          qMax(from, int(qMax<qint64>(0, m_page_scanned - 7))));
        if (page >= 0 && (marker < 0 || page < marker)) {
            const int body = m_receive_buffer.indexOf(zv_protocol::reply_open, from);
            if (body < 0 || body > page) {
                const QByteArray web_page = m_receive_buffer.mid(from, page + page_size - from);
                from = page + page_size;
                page = -2;
                m_arriving_known = false;
                show_page_while_logged_on(web_page);
                if (m_state != cs_connected && m_state != cs_checking)
                    return;
                continue;
            }
        }
        if (marker < 0)
            break;
        QByteArray piece;
        if (from == 0 && marker + marker_size == m_receive_buffer.size()) {
            // The usual case, the buffer holds one whole reply: it is handed on without a copy.
            piece = std::move(m_receive_buffer);
            m_receive_buffer = QByteArray();
            piece.truncate(marker);
            from = 0;
        } else {
            piece = m_receive_buffer.mid(from, marker - from);
            from = marker + marker_size;
        }
        m_end_scanned = 0;
        m_page_scanned = 0;
        m_arriving_known = false;
        take_reply(std::move(piece));
        if (!m_socket || m_state == cs_deleted || m_state == cs_quit)
            return;
        if (generation != m_receive_generation)
            page = -2;
        const bool slice_over =
            from > 0 && from < m_receive_buffer.size() && slice.elapsed() >= m_frame_slice_ms;
        if (m_push_work || slice_over) {
            // The rest waits until the push is stored, or for the next turn of the event loop, and is
            // searched again then: a station that sends thousands of replies a second never holds the
            // window.
            m_receive_buffer.remove(0, from);
            m_end_scanned = 0;
            m_page_scanned = page == -1 ? m_receive_buffer.size() : 0;
            if (!m_push_work) {
                m_frames_waiting = true;
                QTimer::singleShot(0, this, &zv_connect::continue_frames);
            }
            return;
        }
    }
    if (from > 0)
        m_receive_buffer.remove(0, from);
    if (search) {
        m_end_scanned = m_receive_buffer.size();
        m_page_scanned = m_receive_buffer.size();
    }

    if (m_receive_buffer.size() + m_pending_size > m_receive_cap) {
        receive_cap_passed();
        return;
    }
    // Bytes of a reply still arriving renew the deadline of the request it answers, and only that.
    if (!incoming_empty)
        renew_arriving_request();
}

// Where the last "<zv_msg>" before `end` starts, or -1. A body holds no '<', so searching backwards for
// that character passes over one of many megabytes at memory speed.
int zv_connect::last_open_before(const QByteArray& piece, int end)
{
    const char* data = piece.constData();
    const int open_size = int(qstrlen(zv_protocol::reply_open));
    int at = end;
    while (at > 0) {
        const void* found = memrchr(data, '<', size_t(at));
        if (!found)
            return -1;
        at = int(static_cast<const char*>(found) - data);
        if (piece.size() - at >= open_size &&
            memcmp(data + at, zv_protocol::reply_open, size_t(open_size)) == 0)
            return at;
    }
    return -1;
}

bool zv_connect::take_reply(QByteArray piece)
{
    // The body is the last one opened before the close: the broken-off rest of an earlier reply in
    // front of it is dropped with the text before the body.
    const int close = piece.lastIndexOf(zv_protocol::reply_close);
    const int open = last_open_before(piece, close < 0 ? piece.size() : close);
    if (open >= 0 && open != piece.indexOf(zv_protocol::reply_open))
        note_fault("broken_rest");
    if (open < 0 || close < open) {
        piece.clear();
        reply_without_body();
        return false;
    }
    // The body is cut out in place: a reply of many megabytes is not copied again.
    piece.truncate(close);
    piece.remove(0, open + int(qstrlen(zv_protocol::reply_open)));

    QString reply_text;
    if (m_encrypted && !m_session_keys_set) {
        zv_string reply(
            zv_string(m_encrypt.decrypt_to_string(std::move(piece))).get_string(zv_protocol::reply_tag));
        piece.clear();
        m_session_key_a = m_encrypt.convert_key(
            m_encrypt.decrypt_to_array(reply.get_from_list(zv_protocol::session_key_a_tag).toUtf8()));
        m_session_key_b = m_encrypt.convert_key(
            m_encrypt.decrypt_to_array(reply.get_from_list(zv_protocol::session_key_b_tag).toUtf8()));
        m_session_keys_set = true;
        reply_text = std::move(reply.m_text);
    } else if (m_encrypted) {
        reply_text = session_reply_text(m_encrypt, std::move(piece), m_session_key_a, m_session_key_b);
    } else {
        reply_text = QString::fromUtf8(piece);
        piece.clear();
    }
    return take_reply_text(std::move(reply_text));
}

bool zv_connect::take_reply_text(QString reply_text)
{
    return reply_handled(handle_reply(zv_string(std::move(reply_text))));
}

bool zv_connect::reply_handled(bool recognised)
{
    if (!recognised && m_display.downloading && m_state == cs_connected)
        download_reply_lost("An unreadable reply arrived during a download.");
    else if (!recognised && upload_part_open() && m_state == cs_connected)
        upload_part_lost("An unreadable reply arrived during an upload.");
    return recognised;
}

void zv_connect::reply_without_body()
{
    const bool first = note_fault("damaged_reply");
    if (m_display.downloading)
        download_reply_lost("A damaged reply arrived during a download.");
    else if (upload_part_open())
        upload_part_lost("A damaged reply arrived during an upload.");
    else if (first)
        emit warning_message(name() + " - " + text("damaged_reply_warning") + address());
}

bool zv_connect::note_fault(const char* kind)
{
    if (!m_fault_timer) {
        m_fault_timer = new QTimer(this);
        m_fault_timer->setSingleShot(true);
        connect(m_fault_timer, &QTimer::timeout, this, &zv_connect::log_fault_runs);
    }
    m_fault_timer->start(m_fault_quiet_ms);
    return ++m_fault_runs[QByteArray(kind)] == 1;
}

void zv_connect::log_fault_runs()
{
    if (m_fault_timer)
        m_fault_timer->stop();
    for (auto run = m_fault_runs.constBegin(); run != m_fault_runs.constEnd(); ++run) {
        const QString count = QString::number(run.value());
        if (run.key() == "damaged_reply")
            log_warning(count + " replies from the station without a closed body element were dropped.");
        else
            log_warning(count + " broken-off rests of replies from the station were dropped.");
    }
    m_fault_runs.clear();
}

QString zv_connect::session_reply_text(const zv_encrypt& cipher, QByteArray body,
                                       const QList<unsigned char>& key_a, const QList<unsigned char>& key_b)
{
    QByteArray plain = cipher.decrypt(std::move(body), key_a, key_b);
    const int zero = plain.indexOf('\0');
    if (zero >= 0)
        plain.truncate(zero);
    // The value of the first "zv_msg" element, found in the bytes: only the value is decoded.
    const int open_size = int(qstrlen(zv_protocol::reply_open));
    const int begin = plain.indexOf(zv_protocol::reply_open);
    const int end = begin < 0 ? -1 : plain.indexOf(zv_protocol::reply_close, begin + open_size);
    if (end < 0)
        return QString();
    return QString::fromUtf8(plain.constData() + begin + open_size, end - begin - open_size);
}

void zv_connect::receive_cap_passed()
{
    clear_receive();
    log_warning("The station sent more data than a reply may hold; the data was dropped.");
    const QString warning = name() + ": " + text("connection_problem_warning") + address();
    m_user_type = 0;
    change_state(cs_disconnected);
    emit warning_message(warning);
}

void zv_connect::clear_receive()
{
    m_receive_buffer.clear();
    m_receive_pieces.clear();
    m_pending_size = 0;
    m_receive_tail.clear();
    m_end_scanned = 0;
    m_page_scanned = 0;
    m_arriving_known = false;
    // A long reply still being deciphered apart, or a push still being stored, belonged to what is
    // cleared: the reply's result is dropped, and the push's rest comes again with the next sync.
    m_reply_job.reset();
    m_push_work.reset();
    m_frames_waiting = false;
    ++m_receive_generation;
}

void zv_connect::show_page_while_logged_on(const QByteArray& page)
{
    // A proxy's error page answers the request in place of the station: the request is lost, and
    // the user is told what the page says.
    log_warning("A web page arrived in place of a station reply.");
    emit warning_message(name() + " - " + page_as_plain_text(page_words(QString::fromUtf8(page))));
    if (m_display.downloading)
        download_reply_lost("A web page arrived in place of a download package.");
    else if (upload_part_open())
        upload_part_lost("A web page arrived in place of an upload acknowledgement.");
}

void zv_connect::show_web_page()
{
    const QString kept = page_words(QString::fromUtf8(m_receive_buffer));
    clear_receive();
    stop_visible_timer();
    if (m_activity_timer)
        m_activity_timer->stop();
    change_state(cs_disconnected);
    emit warning_message(name() + " - " + page_as_plain_text(kept));
}

void zv_connect::renew_deadline()
{
    m_reply_deadline = zv_deadline::in_ms(qint64(zv_protocol::reply_deadline_seconds) * 1000);
    m_asked_after_absence = false;
}

bool zv_connect::asked_after_absence()
{
    const qint64 now = zv_clock::now_ms();
    // zv_clock counts a suspend, and a stopped program's timers fire late: three ticks missed.
    const qint64 away_ms = m_last_tick_ms > 0 ? now - m_last_tick_ms : 0;
    m_last_tick_ms = now;
    if (away_ms <= 3 * qint64(zv_protocol::sleep_check_ms) || m_asked_after_absence ||
        m_state != cs_connected)
        return false;
    m_asked_after_absence = true;
    m_connection.log_event(sev_info,
                           "The computer slept or the program was stopped for " +
                               QString::number(away_ms / 1000) +
                               " s: what the station sent meanwhile is read and the station asked once more.",
                           event_editor);
    m_reply_deadline = zv_deadline::in_ms(zv_protocol::request_timeout);
    socket_read();
    if (m_state == cs_connected && m_asked_after_absence)
        send("<cmd>stay_alive</cmd>", zv_protocol::request_timeout);
    return true;
}

bool zv_connect::handle_reply(zv_string reply)
{
    const QString command = reply.get_from_list("cmd");
    return dispatch_reply(command, std::move(reply));
}

bool zv_connect::dispatch_reply(const QString& command, zv_string reply)
{
    const auto found = m_command_table.constFind(command);
    const e_ed_call call = found == m_command_table.constEnd() ? ed_empty : found.value();
    if (call == ed_empty) {
        if (m_reply_deadline.has_passed() && !asked_after_absence())
            deadline_passed();
        return false;
    }
    // A part or a package answers its request only when its number is the one asked for.
    m_answered_asker = nullptr;
    m_answered_command =
        call == ed_part_received || call == ed_data_package ? QByteArray() : answer_open_request(call);

    if (const char* type = page_type(call)) {
        page_reply(QString::fromLatin1(type), reply.m_text);
    } else {
        switch (call) {
        case ed_log_on_successful:
            on_log_on_successful(reply);
            return true; // renews the deadline itself, unless the editor is refused as too old
        case ed_log_on_failed_account_inactive:
        case ed_log_on_failed_user_inactive:
        case ed_log_on_failed:
        case ed_log_on_failed_too_low:
        case ed_log_on_failed_too_many_users:
            on_log_on_failed(call);
            break;
        case ed_stay_alive_acknowleged:
        case ed_command_received:
            break;
        case ed_host_not_found:
        case ed_log_off_accepted:
        case ed_logged_on_elsewhere:
            on_log_off(call);
            break;
        case ed_error:
            on_error(reply);
            break;
        case ed_sync_update:
            take_package(reply.get_string("zv_data"), false);
            break;
        case ed_sync_missing_data:
            release_held_items(reply);
            break;
        case ed_sync_request_being_prepared:
            on_sync_request_being_prepared();
            break;
        case ed_download_packets_available:
            on_download_packets_available(reply);
            break;
        case ed_data_package:
            on_data_package(reply);
            break;
        case ed_ed_content_download:
            on_content_download(reply);
            break;
        case ed_status_information:
            m_server_status.station_status = reply.m_text;
            emit data_available_signal("status_information", reply.m_text);
            break;
        case ed_part_received:
            on_part_received(reply);
            break;
        case ed_db_warning:
            on_db_warning(reply);
            break;
        default:
            break;
        }
    }
    if (renews_deadline(call))
        renew_deadline();
    return true;
}

void zv_connect::deadline_passed()
{
    m_user_type = 0;
    // Bytes that kept arriving show a station too slow to finish its reply, not a sleeping machine.
    const bool slow = m_last_bytes.isValid() && m_last_bytes.elapsed() < zv_protocol::recent_bytes_ms &&
                      (!m_receive_buffer.isEmpty() || m_pending_size > 0);
    change_state(cs_disconnected);
    emit warning_message(name() + " - " + text(slow ? "slow_reply_warning" : "machine_asleep_warning") +
                         address());
    if (!slow)
        emit log_on_again_offered();
}

QString zv_connect::sync_request(const QString& command)
{
    QString edit = m_connection.get_string("sync_edit_data");
    if (edit.isEmpty())
        edit = "2";
    return "<cmd>" + command + "</cmd><editor_sync_data>" + m_database_cache.cache.m_text +
           "<sync_edit_data>" + edit + "</sync_edit_data></editor_sync_data>";
}

void zv_connect::on_log_on_successful(zv_string& reply)
{
    stop_visible_timer();
    m_state = cs_connected;
    m_display.button_enabled = true;
    m_display.button_text = text("disconnect_label");
    m_display.status_text = text("connected_label");
    m_user_type = zv_numbers::clamp_to_int(reply.get_int("user_type", 0));
    m_user_details = zv_string(reply.get_string("user_details"));
    m_session_id = reply.get_string("session_id").toUtf8();
    m_sync_mark = QDateTime();

    get_database_path();
    s_database_cache& cache = m_database_cache;
    zv_string file;
    file.load_file(cache.db_folder + zv_protocol::settings_file);
    cache.db_settings = zv_string(m_encrypt.decrypt_to_string(file.m_text.toUtf8()));
    file.load_file(cache.db_folder + zv_protocol::cache_file);
    cache.cache = zv_string(m_encrypt.decrypt_to_string(file.m_text.toUtf8()));
    cache.sync_states = get_sync_state(cache.cache.m_text);
    cache.db_settings.set("server_version_number", reply.get_string("version_number"));
    cache.db_name = cache.db_settings.get_own_string("db_name");
    cache.service_name = cache.db_settings.get_own_string("service_name");

    if (editor_too_old(reply.get_string("editor_minimum_version"))) {
        stop_visible_timer();
        if (m_activity_timer)
            m_activity_timer->stop();
        change_state(cs_disconnected);
        emit warning_message(name() + " - " + text("editor_too_old_warning"));
        return;
    }

    // The object check went to the station with the log-on; the lists start afresh now.
    cache.changed_object_list.clear();
    cache.changed_object_zvid_list.clear();
    if (!cache.db_folder.isEmpty())
        QFile::remove(cache.db_folder + zv_protocol::id_list_file);

    m_server_status.live_summary = "<lrs>" + reply.get_string("lrs") + "</lrs>";
    m_server_status.paused_summary = "<prs>" + reply.get_string("prs") + "</prs>";
    if (reply.m_text.contains("zv35restricted"))
        m_server_status.live_summary.prepend("zv35restricted");
    emit data_available_signal("live_result_info",
                               m_server_status.live_summary + m_server_status.paused_summary);

    m_display.downloading = true;
    emit_state();

    const QString oldest = reply.get_string("db_oldest_sync_date");
    // The copy holds what its user might see: another user on the same folder starts from a whole
    // download of its own, and a copy that names no user is taken as another user's.
    const bool other_user =
        !cache.cache.is_empty() && cache.cache.get_string("copy_user") != m_user_details.get_string("zvid");
    if (other_user || (oldest.length() == 14 && cache.cache.get_int("last_sync", 0) < oldest.toLongLong())) {
        cache.db_settings = zv_string();
        clear_cache();
    }

    m_resyncs = 0;
    m_resync_after_download = false;
    m_failed_packs = 0;
    m_lost_replies = 0;
    if (cache.db_settings.m_text.length() < 200) {
        send_download_request(sync_request("send_whole_database"), 60000);
    } else {
        create_table("all");
        long long position = 0;
        for (int i = 0; i < 10; ++i) {
            const zv_string ob(reply.get_from_list(position, "ob"));
            if (ob.is_empty())
                break;
            const QString zvid = ob.get_string("zvid");
            log_warning("Object retrieved from database because of mismatch: " + zvid.left(120));
            if (zvid.isEmpty() || zvid.contains('.'))
                continue;
            const QString record = reply.get_string(zvid);
            if (record.isEmpty())
                continue;
            const QString kind = ob.get_string("t");
            zv_table* table = nullptr;
            if (kind == "u")
                table = m_users;
            else if (kind == "g")
                table = m_usergroups;
            else if (kind == "c")
                table = m_content_records;
            else if (kind == "s")
                table = m_content_edit;
            else if (kind == "a")
                table = m_accounts;
            if (table)
                table->amend_record(record);
        }
        send_download_request(sync_request("sync_database"), 40000);
    }
    renew_deadline();
}

void zv_connect::on_log_on_failed(e_ed_call call)
{
    stop_visible_timer();
    if (m_activity_timer)
        m_activity_timer->stop();
    change_state(cs_disconnected);
    if (call != ed_log_on_failed_too_many_users)
        emit need_log_on_details(m_connection_number);
    QString key;
    switch (call) {
    case ed_log_on_failed_account_inactive:
        key = "account_inactive_warning";
        break;
    case ed_log_on_failed_user_inactive:
        key = "user_account_inactive";
        break;
    case ed_log_on_failed:
        key = "username_not_recognized_warning";
        break;
    case ed_log_on_failed_too_low:
        key = "log_on_too_low_warning";
        break;
    default:
        key = "log_on_too_many_users_warning";
        break;
    }
    emit warning_message(name() + " - " + text(key) + address());
}

void zv_connect::on_log_off(e_ed_call call)
{
    m_user_details = zv_string();
    m_user_type = 0;
    if (m_state == cs_disconnecting) {
        end_connection();
        change_state(cs_disconnected);
    } else if (m_state == cs_quitting) {
        end_connection();
        change_state(cs_quit);
    } else if (m_state == cs_deleting) {
        end_connection();
        change_state(cs_deleted);
    } else {
        m_state = cs_disconnecting;
        emit connection_update();
        end_connection();
        change_state(cs_disconnected);
        if (call == ed_host_not_found)
            emit warning_message(name() + " - " + text("host_not_found"));
        else if (call == ed_logged_on_elsewhere)
            emit warning_message(name() + " - " + text("logged_on_elsewhere"));
        else
            log_warning(
                "A log off accepted command was received from the server. A log off had not been requested.");
    }
    if (m_activity_timer)
        m_activity_timer->stop();
}

void zv_connect::on_error(zv_string& reply)
{
    const QString message = text("error_label") + " " + reply.get_string("explanation") + " - " + address();
    // The explanation is the station's own text and stays out of the log.
    if (m_state == cs_connecting) {
        // The station refused the log-on with an error: the attempt is over, not left waiting.
        log_warning("The station replied with an error to the log-on.");
        stop_visible_timer();
        change_state(cs_disconnected);
        emit warning_message(message);
    } else if (m_display.downloading) {
        fail_download("The station replied with an error during a download.", message);
    } else {
        log_warning("The station replied with an error.");
        emit warning_message(message);
        if (m_answered_command == zv_protocol::upload_part_command && m_upload_part >= 0) {
            // Should the part be refused every time, the upload ends as refused, for the first reason.
            if (m_upload_refusal.isEmpty())
                m_upload_refusal = reply.get_string("explanation");
            upload_part_lost("The station answered an upload part with an error.");
        }
    }
}

void zv_connect::on_content_download(zv_string& reply)
{
    const QString file_name = reply.get_string("ctnt_file");
    const QString folder = m_database_cache.db_folder + "zvcontent/";
    if (!is_single_name(file_name) || m_database_cache.db_folder.isEmpty()) {
        log_warning("download for content version failed.");
        return;
    }
    const QByteArray package = reply.get_bytes("package");
    const auto write = [&]() {
        QSaveFile file(folder + file_name + ".zvef");
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(package);
        return file.commit();
    };
    if (!write()) {
        if (!QDir().mkpath(folder))
            return;
        if (!write()) {
            log_warning("download for content version failed.");
            return;
        }
    }
    emit data_available_signal("content_download", reply.m_text);
}

void zv_connect::on_part_received(zv_string& reply)
{
    // Only the acknowledgement of the part just sent moves the upload on; any other number, a
    // hostile one included, is refused.
    const qint64 part = reply.get_int("part_number", -1);
    if (m_upload_part < 0 || part != m_upload_part) {
        log_warning("An upload acknowledgement for an unexpected part was refused: " +
                    reply.get_string("part_number").left(24));
        return;
    }
    drop_open_requests(zv_protocol::upload_part_command);
    m_part_retries = 0;
    m_upload_refusal.clear();
    m_upload_part = int(part) + 1;
    emit upload_change(m_upload_part);
    if (m_upload_part >= zv_protocol::upload_parts) {
        m_upload_part = -1;
        for (QString& text : m_upload_parts)
            text.clear();
        emit data_available_signal("upload_complete", "");
    } else {
        send("next", zv_protocol::upload_part_timeout);
    }
}

void zv_connect::page_reply(const QString& type, const QString& text)
{
    // Every view of the connection has these pages: the outcome of a creation or the reason for a
    // refused save told in each would be one box per view, standing over the asking view's question.
    static const QStringList askers_alone = {
        QStringLiteral("new_users_feedback"), QStringLiteral("new_user_groups_feedback"),
        QStringLiteral("new_accounts_feedback"), QStringLiteral("save_refused")};
    if (m_answered_asker && askers_alone.contains(type) &&
        QMetaObject::invokeMethod(m_answered_asker, "data_available_slot", Qt::DirectConnection,
                                  Q_ARG(QString, type), Q_ARG(QString, text))) {
        emit asker_reply_signal(type, text);
        return;
    }
    emit data_available_signal(type, text);
}

void zv_connect::on_db_warning(zv_string& reply)
{
    QString notified = reply.get_string("notify");
    // The records pages say why in their own question about the refused save; the rest is warned of here.
    static const QStringList asking = {QStringLiteral("users"), QStringLiteral("usergroups"),
                                       QStringLiteral("accounts")};
    // The request it answers goes with it: a creation's refusal is not a save's.
    if (asking.contains(notified))
        page_reply(QStringLiteral("save_refused"), reply.m_text + QStringLiteral("<answered_command>") +
                                                       QString::fromUtf8(m_answered_command) +
                                                       QStringLiteral("</answered_command>"));
    else
        emit warning_message(text("warning_label") + " " + reply.get_string("explanation") + " - " +
                             address());
    // A refused save of any notified table lets its page take its save buttons back.
    if (notified == QLatin1String("content"))
        notified = QStringLiteral("content_records");
    // The screen editor names the station's reason beside the refused screen.
    if (notified == QLatin1String("content_edit"))
        emit data_change_signal(QStringList{notified},
                                QStringList{"<explanation>" +
                                            zv_string::stored_text(reply.get_string("explanation")) +
                                            "</explanation>"});
    else if (!notified.isEmpty())
        emit data_change_signal(QStringList{notified}, QStringList());
}

void zv_connect::on_sync_request_being_prepared()
{
    m_display.pack_number = 0;
    m_failed_packs = 0;
    m_display.status_text = text("preparing_label");
    m_progress_text = text("preparing_advice");
    emit text_pulse(m_progress_text);
    emit_state();
}

void zv_connect::send_pack_request()
{
    send_download_request("<cmd>send_pack</cmd><pack_number>" + QString::number(m_display.pack_number) +
                              "</pack_number>",
                          zv_protocol::request_timeout);
}

void zv_connect::send_download_request(const QString& msg, int timeout)
{
    m_download_request = msg;
    m_download_timeout = timeout;
    send(msg, timeout);
}

void zv_connect::download_reply_lost(const QString& log_text)
{
    if (!m_display.downloading || (m_state != cs_connected && m_state != cs_checking) ||
        m_download_request.isEmpty())
        return;
    log_warning(log_text);
    drop_open_requests(command_word(m_download_request));
    if (++m_lost_replies >= zv_protocol::download_retries) {
        fail_download(text("download_failed_warning"),
                      name() + " - " + text("download_failed_advice") + " " + address());
        return;
    }
    // A fresh socket where a reply broke off, so that its rest cannot run into the one asked for
    // now; a request that was never answered is asked for again on the same socket, where the
    // other requests still wait for their replies.
    if (!m_receive_buffer.isEmpty() || m_pending_size > 0 || !m_socket ||
        m_socket->state() != QAbstractSocket::ConnectedState)
        renew_socket();
    send(m_download_request, m_download_timeout);
}

void zv_connect::start_resync()
{
    if (++m_resyncs > zv_protocol::resyncs_per_log_on) {
        log_warning("The station kept sending changes far ahead of the local tables; no further "
                    "resynchronisation in this log-on.");
        emit warning_message(name() + " - " + text("sync_problem_warning"));
        return;
    }
    // A download of its own: every package of it is asked for, not just the first.
    m_display.downloading = true;
    m_display.pack_number = 0;
    m_failed_packs = 0;
    m_lost_replies = 0;
    emit_state();
    send_download_request(sync_request("sync_database"), 40000);
}

void zv_connect::finish_download()
{
    end_download();
    m_download_request.clear();
    if (m_resync_after_download) {
        m_resync_after_download = false;
        start_resync();
        if (m_display.downloading)
            return;
    }
    tell_lost_replies();
    send("<cmd>send_status_info</cmd>", zv_protocol::request_timeout);
}

void zv_connect::on_download_packets_available(zv_string& reply)
{
    m_display.number_of_packs = reply.get_int("number_of_packs", 0);
    if (m_display.number_of_packs > zv_protocol::max_packs) {
        m_display.number_of_packs = 0;
        fail_download("The station announced more packages than a download may hold: " +
                          reply.get_string("number_of_packs").left(24),
                      name() + " - " + text("download_failed_advice") + " " + address());
        return;
    }
    if (m_display.number_of_packs <= 0) {
        m_display.number_of_packs = 0;
        finish_download();
        return;
    }
    m_last_block_written.clear();
    m_download_clock.start();
    m_display.status_text = text("downloading_label");
    emit_state();
    if (m_state == cs_connected) {
        send_pack_request();
        m_progress_text = text("downloading_advice");
        emit text_pulse(m_progress_text);
    }
}

void zv_connect::on_data_package(zv_string& reply)
{
    s_connect_display& display = m_display;
    const long long number = reply.get_int("pack_number", -1);
    const QString shown = name() + " - " + text("download_failed_advice") + " " + address();
    if (number >= 0 && number < display.pack_number) {
        // A late copy of a package already applied, sent again after its deadline: the package
        // now asked for is still to come.
        log_warning("A package that was already applied arrived again: " + QString::number(number));
        return;
    }
    answer_open_request(ed_data_package);
    if (number != display.pack_number) {
        if (m_failed_packs < 5) {
            if (display.downloading)
                send_pack_request();
            log_warning("The wrong number package was sent. Number received:" + QString::number(number) +
                        ", Number wanted: " + QString::number(display.pack_number));
            ++m_failed_packs;
        } else {
            fail_download(text("wrong_package_warning") + QString::number(number) + " " +
                              text("wrong_package_n_text") + " " + QString::number(display.pack_number),
                          shown);
        }
        return;
    }
    // Stored a slice at a time, as a push is; the download goes on once the package is stored.
    take_package(reply.get_string("zv_data"), true);
}

void zv_connect::data_package_stored(bool stored)
{
    s_connect_display& display = m_display;
    const QString shown = name() + " - " + text("download_failed_advice") + " " + address();
    if (stored) {
        ++display.pack_number;
        m_lost_replies = 0;
    }
    if (display.pack_number >= display.number_of_packs || !display.downloading) {
        finish_download();
        return;
    }
    if (m_failed_packs >= 5) {
        fail_download(text("download_failed_warning"), shown);
        return;
    }
    send_pack_request();
    const int progress = display.number_of_packs < 1
                             ? 0
                             : int(display.pack_number * zv_protocol::wait_ticks / display.number_of_packs);
    emit time_out_pulse(progress);
    m_progress_text = text("downloading_advice");
    if (display.pack_number > 0) {
        const qint64 per_pack =
            m_download_clock.isValid() ? m_download_clock.elapsed() / display.pack_number : 0;
        const qint64 seconds = (display.number_of_packs - display.pack_number) * per_pack / 1000;
        m_progress_text += QString("%1:%2:%3 ")
                               .arg(seconds / 3600)
                               .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                               .arg(seconds % 60, 2, 10, QLatin1Char('0')) +
                           text("download_packs_remaining");
    }
    emit text_pulse(m_progress_text);
}
