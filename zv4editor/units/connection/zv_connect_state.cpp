// The state machine of a station connection, its timers, the progress display and the log-on
// request with its object check.
#include "zv_connect.h"

#include "zv_connect_protocol.h"

#include <QFile>

namespace {

const QStringList k_user_keys = {
    "username", "password",  "first_name", "middle_name", "last_name",      "account_id",       "studentno",
    "status",   "user_type", "extra_time", "user_groups", "linked_content", "email_results_to", "edit_rs"};
const QStringList k_usergroup_keys = {"name", "description", "account_id", "status", "linked_content"};
const QStringList k_account_keys = {
    "name",           "expiry",          "maximum_users",     "maximum_logged_on_users",
    "result_credits", "number_of_users", "number_of_results", "status"};
const QStringList k_screen_keys = {
    "content_id",      "status",          "screen_type",       "max_selections", "score_max_type",
    "max_score_limit", "min_score_limit", "results_text_list", "screen_id"};
const QStringList k_object_keys = {"otype",
                                   "zvml",
                                   "position.left",
                                   "position.top",
                                   "position.width",
                                   "position.height",
                                   "layer",
                                   "mark_if_not_selected",
                                   "object_number",
                                   "marks_array",
                                   "text_link",
                                   "name",
                                   "style",
                                   "zvml",
                                   "hidden",
                                   "image",
                                   "background_style",
                                   "local_audio",
                                   "remote_audio",
                                   "local_video",
                                   "remote_video",
                                   "mark_if_selected",
                                   "mark_if_true_selected",
                                   "mark_if_false_selected",
                                   "display_link_0",
                                   "display_link_1",
                                   "display_link_2",
                                   "display_link_3",
                                   "display_link_4",
                                   "control_link",
                                   "autostart",
                                   "locked",
                                   "mark_if_unmatched",
                                   "field_type",
                                   "fb_target",
                                   "fb_condition",
                                   "fb_mark_1",
                                   "fb_mark_2"};

QStringList content_record_keys()
{
    QStringList keys = {"name",  "description", "account_id",     "c_type",         "status",
                        "proxy", "valid_for",   "valid_for_type", "current_version"};
    const QStringList access = {"view",
                                "available",
                                "view_result",
                                "allow_results_step_through",
                                "pdf_display_results_text",
                                "pdf_results_text_detail",
                                "pdf_results_certificate",
                                "verification",
                                "verification_password",
                                "dependent"};
    for (const char* prefix : {"candidate_access.", "tutor_access.", "learning_manager_access."})
        for (const QString& key : access)
            keys << QString::fromLatin1(prefix) + key;
    keys << "pass_category.level_1"
         << "pass_category.level_2"
         << "pass_category.level_3"
         << "availability"
         << "lend_settings"
         << "availability_borrow"
         << "access_borrow"
         << "options_and_buttons_borrow"
         << "pass_categories_borrow"
         << "pass_rules_borrow"
         << "options_and_buttons"
         << "pass_rules";
    return keys;
}

constexpr quint64 k_check_limit = 1000000000ULL;
constexpr quint64 k_check_step = 99999999ULL;

} // namespace

void zv_connect::change_state(e_cs__status requested)
{
    if (refuse_local("change_state"))
        return;

    if (requested == cs_deleted || requested == cs_quit || requested == cs_disconnected) {
        if ((requested == cs_quit || requested == cs_disconnected) && m_display.downloading)
            end_download();
        m_pending_requests.clear();
        clear_receive();
        // Past the reply deadline the station has ended the session: there is nothing to log off
        // from, and the log-off's send would end the connection under this change.
        if (m_user_type > 0 && m_reply_deadline.has_passed())
            m_user_type = 0;
        if (m_user_type > 0) {
            e_cs__status waiting = cs_disconnecting;
            QString status_key = "disconnecting_label";
            QString button_key = "disconnect_label";
            if (requested == cs_deleted) {
                waiting = cs_deleting;
                status_key = button_key = "deleting_label";
            } else if (requested == cs_quit) {
                waiting = cs_quitting;
                status_key = button_key = "disconnecting_label";
            }
            if (requested == cs_disconnected)
                start_visible_timer();
            // The log-off goes out while the state still allows it.
            send("<cmd>log_off</cmd>", zv_protocol::request_timeout);
            m_state = waiting;
            if (requested != cs_disconnected)
                start_visible_timer();
            m_display.button_enabled = false;
            m_display.status_text = text(status_key);
            m_display.button_text = text(button_key);
        } else {
            m_state = requested;
            if (requested == cs_deleted) {
                m_display.status_text = text("deleted_label");
                m_display.button_text = text("deleted_label");
                m_display.button_enabled = false;
            } else if (requested == cs_quit) {
                m_display.status_text = text("disconnected_label");
                m_display.button_text = text("about_to_quit_label");
                m_display.button_enabled = false;
            } else {
                m_display.status_text = text("disconnected_label");
                m_display.button_text = text("connect_label");
                m_display.button_enabled = true;
            }
            end_connection();
        }
        emit_state();
        return;
    }

    if (requested != cs_connected) {
        log_warning("Connection Object: Unhandled switch in change_state: " +
                    QString::number(int(requested)));
        emit_state();
        return;
    }

    const QString host = address();
    if (host.length() < 4)
        return;
    // Whole addresses only: a station whose name is part of another's is not "in use".
    if (m_live_addresses.split(' ', Qt::SkipEmptyParts).contains(host)) {
        emit warning_message(text("single_connection_only_warning") + host);
        return;
    }
    if (m_state == cs_deleted || m_state == cs_quit)
        return;
    m_pending_requests.clear();
    m_open_requests.clear();
    m_creations_unanswered.clear();
    clear_receive();
    if (m_connection.get_string("password").isEmpty()) {
        emit need_log_on_details(m_connection_number);
        return;
    }
    m_state = cs_connecting;
    m_last_bytes.invalidate();
    m_host = host.toUtf8();
    m_session_keys_set = false;
    emit update_live_connections(true, host);
    const QString request = build_log_on_request();
    // The changed-object lists stay (in memory and in "id_list.zvc") until the log-on succeeds, so
    // a refused or failed log-on does not lose them.
    renew_deadline();
    send(request, zv_protocol::request_timeout);
    m_display.button_enabled = false;
    m_display.button_text = text("connect_label");
    m_display.status_text = text("connecting_label");
    start_visible_timer();
    make_connection();
    emit_state();
}

QString zv_connect::build_log_on_request()
{
    QString user = m_connection.get_string("username");
    QString command = "database_log_on";
    if (user.contains("(w)")) {
        user = user.remove("(w)").trimmed();
        command = "server_log_on";
    }
    // Folded as the users page stored it, so that the blank typed at the log-on does not matter.
    QString request = "<cmd>" + command + "</cmd><username>" + user + "</username><password>" +
                      zv_string::folded_password(m_connection.get_string("password")) + "</password><host>" +
                      address() + "</host>";

    const QStringList& zvids = m_database_cache.changed_object_zvid_list;
    const QStringList& records = m_database_cache.changed_object_list;
    if (!records.isEmpty() && zvids.size() == records.size()) {
        static const QStringList content_keys = content_record_keys();
        QString check = "<obs_to_check>";
        for (int i = 0; i < zvids.size() && i < zv_protocol::changed_objects_kept; ++i) {
            const QStringList parts = zvids.at(i).split('-');
            if (parts.size() < 2)
                continue;
            const QString& prefix = parts.first();
            const QString& record = records.at(i);
            const QStringList* keys = nullptr;
            QString letter;
            if (prefix == "u") {
                letter = "u";
                keys = &k_user_keys;
            } else if (prefix == "ug") {
                letter = "g";
                keys = &k_usergroup_keys;
            } else if (prefix == "c") {
                letter = "c";
                keys = &content_keys;
            } else if (prefix == "screen") {
                letter = "s";
                keys = &k_screen_keys;
            } else if (prefix == "ac") {
                letter = "a";
                keys = &k_account_keys;
            } else {
                continue;
            }
            check += "<ob><t>" + letter + "</t><zvid>" + zvids.at(i) + "</zvid><size>" +
                     QString::number(record.length()) + "</size><total>" +
                     get_calculated_size(record, *keys) + "</total>";
            if (letter == "s")
                check += "<s_total>" + get_screen_data_size(record, k_object_keys) + "</s_total>";
            check += "</ob>";
        }
        request += check + "</obs_to_check>";
    }
    // Read back as UTF-8 up to the first zero byte, as the station reads it.
    const QByteArray bytes = request.toUtf8();
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

QString zv_connect::get_calculated_size(QString record, QStringList keys)
{
    const zv_string source(record);
    quint64 h = 1;
    for (const QString& key : keys) {
        for (const char c : source.get_string(key).toUtf8()) {
            const unsigned char b = static_cast<unsigned char>(c);
            if (b < 1 || b > 127)
                continue;
            h *= b;
            if (h > k_check_limit)
                h -= ((h - k_check_limit - 1) / k_check_step + 1) * k_check_step;
        }
    }
    return QString::number(h);
}

QString zv_connect::get_screen_data_size(QString record, QStringList tags)
{
    const zv_string source(record);
    quint64 h = 1;
    for (const QString& tag : tags) {
        long long position = 0;
        for (int found = 0; found < 100; ++found) {
            const QString element = source.get_from_list(position, tag);
            if (element.isEmpty())
                break;
            for (const char c : element.toUtf8()) {
                const unsigned char b = static_cast<unsigned char>(c);
                if (b < 1 || b > 127)
                    continue;
                h += b;
                if (h > k_check_limit)
                    h -= ((h - k_check_limit - 1) / k_check_step + 1) * k_check_step;
            }
        }
    }
    return QString::number(h);
}

void zv_connect::start_visible_timer()
{
    if (refuse_local("start_visible_timer"))
        return;
    m_visible_ticks = 0;
    if (m_visible_timer)
        m_visible_timer->start();
}

void zv_connect::stop_visible_timer()
{
    if (refuse_local("stop_visible_timer"))
        return;
    m_visible_ticks = 0;
    if (m_visible_timer)
        m_visible_timer->stop();
    emit time_out_pulse(0);
}

void zv_connect::end_download()
{
    if (refuse_local("end_download"))
        return;
    create_table("all");
    m_display.downloading = false;
    m_display.status_text = text("connected_label");
    emit_state();
    emit time_out_pulse(0);
    m_progress_text.clear();
    emit text_pulse(m_progress_text);
}

void zv_connect::visible_timer_slot()
{
    if (refuse_local("visible_timer_slot"))
        return;
    // The bar stays full while a page's request still has time.
    m_visible_ticks = qMin(m_visible_ticks + 1, zv_protocol::wait_ticks);
    emit time_out_pulse(m_visible_ticks);
    if (m_visible_ticks < zv_protocol::wait_ticks)
        return;
    if (m_state == cs_checking && page_request_in_time())
        return;
    // Said before the requests are cleared with the connection.
    const QString lost_contact = lost_contact_text();
    stop_visible_timer();

    QString key;
    switch (m_state) {
    case cs_deleting:
        m_state = cs_deleted;
        key = "failed_to_disconnect_for_delete_warning";
        break;
    case cs_quitting:
        m_state = cs_quit;
        key = "failed_to_disconnect_for_quit_warning";
        break;
    case cs_disconnecting:
        m_state = cs_disconnected;
        key = "failed_to_disconnect_warning";
        break;
    case cs_connecting:
        m_state = cs_disconnected;
        key = "failed_to_connect_warning";
        break;
    case cs_checking:
        m_user_type = 0;
        change_state(cs_disconnected);
        key = "lost_contact_warning";
        break;
    default:
        log_warning("Unhandled switch in visible_timer_slot: " + QString::number(int(m_state)));
        emit_state();
        return;
    }
    emit warning_message(name() + " - " + (key == "lost_contact_warning" ? lost_contact : text(key)) + " " +
                         address());
    m_display.button_enabled = true;
    m_display.button_text = text("connect_label");
    m_display.status_text = text("disconnected_label");
    end_connection();
    emit_state();
}

void zv_connect::sleep_timer_slot()
{
    if (!m_reply_deadline.has_passed()) {
        m_last_tick_ms = zv_clock::now_ms();
        return;
    }
    if (!asked_after_absence())
        deadline_passed();
}

void zv_connect::activity_timer_slot()
{
    if (refuse_local("activity_timer_slot"))
        return;
    if (m_state != cs_connected) {
        log_warning(
            "activity_timer_slot called although the state is not connected and hence the stay alive call "
            "will not be made. m_state: " +
            QString::number(int(m_state)) + " ");
        if (m_activity_timer)
            m_activity_timer->stop();
        return;
    }
    if (m_user_type == 0 || !m_activity_timer)
        return;
    const qint64 threshold = zv_clock::now_ms() - qint64(zv_protocol::stall_seconds) * 1000;
    bool stalled = false;
    for (const s_sync_state& state : qAsConst(m_database_cache.sync_states)) {
        for (const s_sync_queue_item& item : state.queue) {
            if (item.created <= threshold) {
                stalled = true;
                break;
            }
        }
        if (stalled)
            break;
    }
    if (stalled)
        emit warning_message(name() + " - " + text("sync_problem_warning"));
    send("<cmd>stay_alive</cmd>", zv_protocol::request_timeout);
}

void zv_connect::update_live_result_info()
{
    // The same text as at log-on, so the home page reads one layer of "<lrs>" and "<prs>".
    emit data_available_signal("live_result_info",
                               m_server_status.live_summary + m_server_status.paused_summary);
    emit data_available_signal("status_information", m_server_status.station_status);
}
