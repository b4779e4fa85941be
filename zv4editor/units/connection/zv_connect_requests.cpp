// The request side of the station protocol: framing, encipherment, queueing, reply time-outs and
// uploads in parts; and the commands that the personal database carries out itself.
#include "zv_connect.h"

#include "zv_connect_protocol.h"
#include "zv_random.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <cerrno>

void zv_connect::send(const QString msg, const int timeout)
{
    // The page whose signal asked; its reply goes to it alone where other views must not act on it.
    QObject* const asker = sender();
    if (m_database_cache.local_database) {
        send_local(msg);
        return;
    }
    if (msg.isEmpty())
        return;
    // A connection closed for quitting takes no more requests either: its deadline lies in the past
    // and would otherwise show a false "machine asleep" warning.
    if (m_state == cs_none || m_state == cs_deleted || m_state == cs_quitting || m_state == cs_quit ||
        m_state == cs_disconnected) {
        log_warning("Send called while the connection was not in an appropriate state, msg: " +
                    zv_string(msg).get_string("cmd"));
        return;
    }
    if (m_reply_deadline.has_passed() && !asked_after_absence()) {
        deadline_passed();
        return;
    }
    if (timeout == zv_protocol::upload_start_timeout) {
        if (m_upload_part >= 0) {
            log_warning("Error. Upload called when an upload has yet to complete.");
            emit upload_refused(text("upload_busy_warning") + address());
            return;
        }
        m_upload_part = 0;
        m_part_retries = 0;
        const int length = msg.length() / zv_protocol::upload_parts;
        for (int i = 0; i < zv_protocol::upload_parts - 1; ++i)
            m_upload_parts[i] = msg.mid(i * length, length);
        m_upload_parts[zv_protocol::upload_parts - 1] = msg.mid((zv_protocol::upload_parts - 1) * length);
    }

    const bool part = m_encrypted && m_session_keys_set && m_upload_part >= 0 &&
                      m_upload_part < zv_protocol::upload_parts &&
                      (timeout == zv_protocol::upload_start_timeout || msg == "next");
    const QByteArray request = frame_request(msg, timeout);
    if (!m_socket)
        return;
    const bool written = m_socket->state() == QAbstractSocket::ConnectedState;
    if (written) {
        m_socket->write(request);
        if (m_activity_timer)
            m_activity_timer->start();
    } else {
        m_pending_requests.append(request);
        make_connection();
    }
    // Every request waits for its own reply with its own time-out.
    open_request(part ? QByteArray(zv_protocol::upload_part_command) : command_word(msg),
                 timeout == zv_protocol::upload_start_timeout ? zv_protocol::upload_part_timeout : timeout,
                 request.size(), written,
                 part || timeout == zv_protocol::upload_start_timeout ? QString() : msg, asker);
}

QByteArray zv_connect::frame_request(const QString& msg, int timeout)
{
    QByteArray body;
    if (!m_encrypted) {
        body = msg.toUtf8();
    } else if (!m_session_keys_set) {
        body = m_encrypt.encrypt_string(random_prefix() + msg).toUtf8();
    } else {
        const bool part = m_upload_part >= 0 && m_upload_part < zv_protocol::upload_parts &&
                          (timeout == zv_protocol::upload_start_timeout || msg == "next");
        QByteArray plain;
        if (part) {
            plain = "<cmd>editor_c_edit_upload_part</cmd><part_number>" + QByteArray::number(m_upload_part) +
                    "</part_number><zv44pack>" + m_upload_parts[m_upload_part].toUtf8() + "</zv44pack>";
        } else {
            plain = msg.toUtf8();
        }
        body = m_encrypt.encrypt(plain, m_session_key_a, m_session_key_b);
    }

    QByteArray request;
    request.reserve(body.size() + 320);
    request += zv_protocol::request_line;
    request += "Host: " + m_host + "\r\n";
    request += zv_protocol::user_agent + m_platform + "</platform>\r\n";
    request += zv_protocol::accept_line;
    request += "Session: <session_id>" + m_session_id + "</session_id>\r\n";
    request += zv_protocol::keep_alive_line;
    request += "<zv_msg>" + body + zv_protocol::request_end;
    return request;
}

QString zv_connect::random_prefix()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const int count = int(zv_random::generate() / 21474836U) + 5;
    QString prefix;
    prefix.reserve(count);
    for (int i = 0; i < count; ++i) {
        const quint32 index = zv_random::generate() / 59652323U;
        if (index < 36)
            prefix += QLatin1Char(alphabet[index]);
    }
    return prefix;
}

void zv_connect::send_local(const QString& msg)
{
    const zv_string request(msg);
    const QString command = request.get_string("cmd");
    if (command == "editor_c_edit_change")
        local_change_blocks(request, "content_edit", "c_edit",
                            "Edit content called with inadequate zvid of zvdata ");
    else if (command == "editor_content_change")
        local_change_blocks(request, "content_records", "content",
                            "editor_content_change called with inadequate zvid of zvdata ");
    else if (command == "editor_c_edit_create_screen")
        local_new_screen(request);
    else if (command == "editor_new_content")
        local_new_content(request);
    else
        log_warning("command in send for local database was not handled: " + command);
}

void zv_connect::local_change_blocks(const zv_string& request, const QString& table_name,
                                     const QString& block_prefix, const char* bad_block_entry)
{
    zv_table* table = *table_pointer(table_name);
    if (!table)
        return;
    // What a station refuses is refused here too, the whole request at once: a screen keeps its zvid
    // and its content. The empty batch gives the sender its changes back.
    if (table_name == QLatin1String("content_edit")) {
        for (int n = 0; n < 50000; ++n) {
            const QString block_text = request.get_string(block_prefix + QString::number(n));
            if (block_text.isEmpty())
                break;
            const QString list = zv_string(block_text).get_string("change_list");
            if (list.contains("<tag>zvid</tag>") || list.contains("<tag>content_id</tag>")) {
                refuse_locally(table_name, "A screen keeps its zvid and its content.");
                return;
            }
        }
    }
    QStringList entries;
    for (int n = 0; n < 50000; ++n) {
        const QString block_text = request.get_string(block_prefix + QString::number(n));
        if (block_text.isEmpty())
            break;
        const zv_string block(block_text);
        const QString zvid = block.get_string("zvid");
        const zv_string change_data(block.get_string("change_data"));
        const zv_string change_list(block.get_string("change_list"));
        if (zvid.length() < 4 || change_data.m_text.length() <= 5) {
            log_warning(QString::fromLatin1(bad_block_entry) + zvid);
            continue;
        }
        zv_string record(table->get_record(zvid));
        // A change for a record that is not held would store a stub under a new zvid.
        if (record.is_empty()) {
            log_warning("Change for a record that the local table does not hold was skipped: " + zvid);
            continue;
        }
        QStringList tags;
        long long position = 0;
        for (int i = 0; i < 500; ++i) {
            const QString tag = change_list.get_from_list(position, "tag");
            if (tag.isEmpty())
                break;
            tags << tag;
        }
        if (tags.isEmpty())
            continue;
        QStringList values;
        for (const QString& tag : qAsConst(tags))
            values << change_data.get_string(tag);
        for (int i = 0; i < tags.size(); ++i)
            record.set(tags.at(i), values.at(i));
        // A change that did not reach the disk is refused whole, as a station refuses a save: the sender
        // keeps every change of the request and sends it again (what was stored before it is stored again,
        // unchanged).
        if (table->amend_record(record.m_text).isEmpty()) {
            refuse_locally(table_name, store_failure(table));
            return;
        }
        // Built from its parts: a value that holds the words change_list or change_data stays as it is.
        entries << "<zvid>" + zvid + "</zvid><tags_changed>" + change_list.m_text +
                       "</tags_changed><data_changed>" + change_data.m_text + "</data_changed>";
    }
    // One batch per request, as a station answers one save.
    if (!entries.isEmpty()) {
        QStringList tables;
        for (int i = 0; i < entries.size(); ++i)
            tables << table_name;
        emit data_change_signal(tables, entries);
    }
}

void zv_connect::local_new_screen(const zv_string& request)
{
    if (!m_content_edit)
        return;
    const QString screen = request.get_string("new_screen_data");
    if (screen.isEmpty())
        return;
    // A new screen never takes the place of another content's screen.
    const zv_string held(m_content_edit->get_record(zv_string(screen).get_string("zvid")));
    if (!held.is_empty() && held.get_string("content_id") != zv_string(screen).get_string("content_id")) {
        refuse_locally("content_edit", "The new screen's zvid names a screen of other content.");
        return;
    }
    const QString zvid = m_content_edit->amend_record(screen);
    if (zvid.isEmpty()) {
        refuse_locally("content_edit", store_failure(m_content_edit));
        return;
    }
    emit data_change_signal(QStringList{"content_edit"},
                            QStringList{"<zvid>" + zvid +
                                        "</zvid><tags_changed><tag>create</tag></tags_changed>"
                                        "<data_changed>" +
                                        screen + "</data_changed>"});
}

void zv_connect::refuse_locally(const QString& table_name, const QString& explanation)
{
    // The sender's own message says that its changes wait again; a page that names no reason of its own
    // hears it as a station's warning.
    log_warning("The personal database refused a request: " + explanation);
    if (table_name == QLatin1String("content_edit")) {
        emit data_change_signal(
            QStringList{table_name},
            QStringList{"<explanation>" + zv_string::stored_text(explanation) + "</explanation>"});
    } else {
        emit warning_message(name() + " - " + explanation);
        emit data_change_signal(QStringList{table_name}, QStringList());
    }
}

QString zv_connect::store_failure(zv_table* table) const
{
    const int error = table->last_write_error();
    QString key = QStringLiteral("local_store_failed_warning");
    if (error == ENOSPC || error == EDQUOT)
        key = QStringLiteral("local_store_full_warning");
    else if (error == EROFS || error == EACCES || error == EPERM)
        key = QStringLiteral("local_store_read_only_warning");
    return text(key) + QDir::toNativeSeparators(table->folder());
}

void zv_connect::local_new_content(const zv_string& request)
{
    if (!m_content_edit || !m_content_records)
        return;
    zv_string content(request.get_string("new_content"));
    zv_string screen(content.get_from_list("first_zv_screen"));
    // As a station does: new content is inactive until a version is published, and its name and content
    // id are unique among the records held.
    QSet<QString> names;
    QSet<QString> cuids;
    for (qint64 row = 0; row < m_content_records->m_row_count; ++row) {
        const zv_string held(m_content_records->get_record_at(row));
        if (held.is_empty())
            continue;
        names.insert(held.get_string("name").toLower());
        cuids.insert(held.get_string("cuid"));
    }
    const QString base = content.get_string("name").simplified();
    QString name = base;
    for (int n = 2; names.contains(name.toLower()); ++n)
        name = base + " " + QString::number(n);
    content.set("name", name);
    if (content.m_text.contains("<cuid>")) {
        static const QRegularExpression form(QStringLiteral("^[a-z0-9]{1,6}$"));
        QString cuid = content.get_string("cuid");
        while (!form.match(cuid).hasMatch() || cuids.contains(cuid))
            cuid = QUuid::createUuid().toString(QUuid::Id128).left(6);
        content.set("cuid", cuid);
    }
    content.set("status", "0");
    const QString content_zvid = m_content_records->amend_record(content.m_text);
    if (content_zvid.isEmpty()) {
        refuse_locally("content_records", store_failure(m_content_records));
        return;
    }
    if (!content.m_text.contains("<zvid>"))
        content.m_text.prepend("\n<zvid>" + content_zvid + "</zvid>\n");

    const auto entry = [](const QString& zvid, const QString& record) {
        return "<zvid>" + zvid + "</zvid><tags_changed><tag>create</tag></tags_changed><data_changed>" +
               record + "</data_changed>";
    };
    QString screen_entry;
    if (!screen.is_empty()) {
        screen.m_text += "<content_id>" + content_zvid + "</content_id>";
        const QString screen_zvid = m_content_edit->amend_record(screen.m_text);
        if (screen_zvid.isEmpty()) {
            // The content is stored: it stays, without its first screen, and the user hears why.
            log_warning("The personal database stored new content without its first screen.");
            emit warning_message(this->name() + " - " + store_failure(m_content_edit));
        } else {
            if (!screen.m_text.contains("<zvid>"))
                screen.m_text.prepend("\n<zvid>" + screen_zvid + "</zvid>\n");
            content.set("screen_list", screen_zvid);
            if (m_content_records->amend_record(content.m_text).isEmpty()) {
                emit warning_message(this->name() + " - " + store_failure(m_content_records));
                content.set("screen_list", QString());
            }
            screen_entry = entry(screen_zvid, screen.m_text);
        }
    }
    const QString content_entry = entry(content_zvid, content.m_text);
    emit data_change_signal(QStringList{"content_records"}, QStringList{content_entry});
    if (!screen_entry.isEmpty())
        emit data_change_signal(QStringList{"content_edit"}, QStringList{screen_entry});
    emit data_available_signal("new_content_feedback", content_entry);
}
