// The reply side of the station protocol: reassembly, session keys, dispatch, and the handlers of
// the log-on, log-off, data and push replies.
#include "zv_connect.h"

#include "zv_connect_protocol.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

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

} // namespace

void zv_connect::socket_read()
{
    if (refuse_local("socket_read"))
        return;
    if (!m_socket || m_state == cs_deleted || m_state == cs_quit)
        return;
    const qint64 old_size = m_receive_buffer.size();
    QByteArray incoming = m_socket->readAll();
    // Replies are text; a zero byte would end the decoding of everything behind it.
    incoming.replace('\0', QByteArray());
    m_receive_buffer += incoming;
    if (m_call_timer)
        m_call_timer->stop();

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

    const int found = m_end_matcher.indexIn(m_receive_buffer, int(qMax<qint64>(0, m_end_scanned - 10)));
    if (found < 0) {
        m_end_scanned = m_receive_buffer.size();
        if (m_receive_buffer.size() > m_receive_cap) {
            m_receive_buffer.clear();
            m_end_scanned = 0;
            log_warning("The station sent more data than a reply may hold; the data was dropped.");
            const QString warning = name() + ": " + text("connection_problem_warning") + address();
            m_user_type = 0;
            change_state(cs_disconnected);
            emit warning_message(warning);
        }
        return;
    }
    const QStringList bodies =
        zv_string().process_message_queue(m_receive_buffer, zv_protocol::reply_end, zv_protocol::reply_tag);
    m_end_scanned = m_receive_buffer.size();
    for (const QString& body : bodies) {
        zv_string reply(body);
        if (m_encrypted && !m_session_keys_set) {
            reply = zv_string(
                zv_string(m_encrypt.decrypt_to_string(body.toUtf8())).get_string(zv_protocol::reply_tag));
            m_session_key_a = m_encrypt.convert_key(
                m_encrypt.decrypt_to_array(reply.get_from_list(zv_protocol::session_key_a_tag).toUtf8()));
            m_session_key_b = m_encrypt.convert_key(
                m_encrypt.decrypt_to_array(reply.get_from_list(zv_protocol::session_key_b_tag).toUtf8()));
            m_session_keys_set = true;
        } else if (m_encrypted) {
            QByteArray plain = m_encrypt.decrypt(body.toUtf8(), m_session_key_a, m_session_key_b);
            const int zero = plain.indexOf('\0');
            if (zero >= 0)
                plain.truncate(zero);
            reply = zv_string(zv_string(QString::fromUtf8(plain)).get_string(zv_protocol::reply_tag));
        }
        handle_reply(reply);
    }
}

void zv_connect::show_web_page()
{
    const QString page = QString::fromUtf8(m_receive_buffer);
    QString kept = page;
    const int first = page.indexOf("<p>");
    const int last = page.lastIndexOf("</p>");
    if (first >= 0 && last >= 0 && last > first + 3 && !page.mid(first + 3, last - first - 3).isEmpty())
        kept = page.mid(first + 3, last - first - 3);
    m_receive_buffer.clear();
    m_end_scanned = 0;
    stop_visible_timer();
    if (m_activity_timer)
        m_activity_timer->stop();
    change_state(cs_disconnected);
    emit warning_message(name() + " - " + page_as_plain_text(kept));
}

void zv_connect::renew_deadline()
{
    m_reply_deadline = QDateTime::currentDateTime().addSecs(zv_protocol::reply_deadline_seconds);
}

void zv_connect::handle_reply(zv_string reply)
{
    const QString command = reply.get_from_list("cmd");
    const auto found = m_command_table.constFind(command);
    const e_ed_call call = found == m_command_table.constEnd() ? ed_empty : found.value();
    if (call == ed_empty) {
        if (!m_reply_deadline.isValid() || m_reply_deadline < QDateTime::currentDateTime()) {
            m_user_type = 0;
            change_state(cs_disconnected);
            emit warning_message(name() + " - " + text("machine_asleep_warning") + address());
        }
        return;
    }

    if (const char* type = page_type(call)) {
        emit data_available_signal(QString::fromLatin1(type), reply.m_text);
    } else {
        switch (call) {
        case ed_log_on_successful:
            on_log_on_successful(reply);
            return; // renews the deadline itself, unless the editor is refused as too old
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
            process_download_package(reply.get_string("zv_data"));
            request_missing_sync_data();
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
    m_user_type = int(reply.get_int("user_type", 0));
    m_user_details = zv_string(reply.get_string("user_details"));
    m_session_id = reply.get_string("session_id").toUtf8();

    get_database_path();
    s_database_cache& cache = m_database_cache;
    zv_string file;
    file.load_file(cache.db_folder + zv_protocol::settings_file);
    cache.db_settings = zv_string(m_encrypt.decrypt_to_string(file.m_text.toUtf8()));
    file.load_file(cache.db_folder + zv_protocol::cache_file);
    cache.cache = zv_string(m_encrypt.decrypt_to_string(file.m_text.toUtf8()));
    cache.sync_states = get_sync_state(cache.cache.m_text);
    cache.db_settings.set("server_version_number", reply.get_string("version_number"));
    cache.db_name = cache.db_settings.get_string("db_name");
    cache.service_name = cache.db_settings.get_string("service_name");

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
    if (oldest.length() == 14 && cache.cache.get_int("last_sync", 0) < oldest.toLongLong()) {
        cache.db_settings = zv_string();
        clear_cache();
    }

    if (cache.db_settings.m_text.length() < 200) {
        send(sync_request("send_whole_database"), 60000);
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
        send(sync_request("sync_database"), 40000);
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
    if (m_display.downloading) {
        fail_download("The station replied with an error during a download.", message);
    } else {
        log_warning("The station replied with an error.");
        emit warning_message(message);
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
    m_upload_part = int(reply.get_int("part_number", -2)) + 1;
    emit upload_change(m_upload_part);
    if (m_upload_part >= zv_protocol::upload_parts) {
        m_upload_part = -1;
        emit data_available_signal("upload_complete", "");
    } else if (m_upload_part >= 0) {
        send("next", zv_protocol::upload_part_timeout);
    }
}

void zv_connect::on_db_warning(zv_string& reply)
{
    emit warning_message(text("warning_label") + " " + reply.get_string("explanation") + " - " + address());
    // A refused save of any notified table lets its page take its save buttons back.
    QString notified = reply.get_string("notify");
    if (notified == QLatin1String("content"))
        notified = QStringLiteral("content_records");
    if (!notified.isEmpty())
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
    send("<cmd>send_pack</cmd><pack_number>" + QString::number(m_display.pack_number) + "</pack_number>",
         zv_protocol::request_timeout);
}

void zv_connect::on_download_packets_available(zv_string& reply)
{
    m_display.number_of_packs = reply.get_int("number_of_packs", 0);
    if (m_display.number_of_packs <= 0) {
        m_display.number_of_packs = 0;
        end_download();
        send("<cmd>send_status_info</cmd>", zv_protocol::request_timeout);
        return;
    }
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
    if (process_download_package(reply.get_string("zv_data")))
        ++display.pack_number;
    if (display.pack_number >= display.number_of_packs || !display.downloading) {
        end_download();
        send("<cmd>send_status_info</cmd>", zv_protocol::request_timeout);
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
