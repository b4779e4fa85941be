// The editor's local web server for the preview: the built files served from memory to the browser on
// the loopback address, the preview attempt that the pages post their answers to, and its result page.
#include "zv_publish.h"

#include "connection_handler.h"
#include "zv_exam_calc.h"
#include "zv_local_message.h"
#include "zv_result_page.h"
#include "zv_rows.h"

#include <QDateTime>
#include <QLocale>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <limits>

#if defined(Q_OS_WIN)
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

QString now_digits()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

} // namespace

QByteArray zv_publish::built_file(const QString& path, bool* found)
{
    const int index = m_build.file_names.indexOf(path);
    const bool there = index >= 0 && index < m_build.file_data.size();
    if (found)
        *found = there;
    return there ? built_file_at(index) : QByteArray();
}

QByteArray zv_publish::built_file_at(int index)
{
    if (index < 0 || index >= m_build.file_data.size())
        return QByteArray();
    if (index < m_build.file_encoded.size() && m_build.file_encoded.at(index)) {
        m_build.file_data[index] = QByteArray::fromBase64(m_build.file_data.at(index));
        m_build.file_encoded[index] = false;
    }
    return m_build.file_data.at(index);
}

zv_publish::s_request zv_publish::read_request(const QByteArray& buffer)
{
    s_request request;
    // The request line is judged as soon as it is in, the rest once the head's empty line has come
    // (bare line feeds end lines too).
    const int line_end = buffer.indexOf('\n');
    const int crlf_end = buffer.indexOf("\r\n\r\n");
    const int lf_end = buffer.indexOf("\n\n");
    int head_end = -1;
    if (crlf_end >= 0 && (lf_end < 0 || crlf_end < lf_end))
        head_end = crlf_end + 4;
    else if (lf_end >= 0)
        head_end = lf_end + 2;
    const QByteArray line = (line_end < 0 ? buffer : buffer.left(line_end)).trimmed();
    const int blank = line.indexOf(' ');
    const QByteArray method = blank < 0 ? line : line.left(blank);
    for (const char c : method)
        if (!is_token_char(c))
            return refused(400);
    if (line_end < 0) {
        if (buffer.size() > max_head_bytes)
            return refused(431);
        return request;
    }
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || parts.at(1).isEmpty() || !parts.at(2).startsWith("HTTP/1."))
        return refused(400);
    if (method != "GET" && method != "POST") {
        static const QList<QByteArray> known{"HEAD", "PUT", "DELETE", "OPTIONS", "PATCH", "TRACE", "CONNECT"};
        return refused(known.contains(method) ? 405 : 501);
    }
    if (head_end < 0) {
        if (buffer.size() > max_head_bytes)
            return refused(431);
        return request;
    }
    if (head_end > max_head_bytes)
        return refused(431);
    request.post = method == "POST";
    request.target = parts.at(1);
    request.head_size = head_end;
    qint64 length = -1;
    for (const QByteArray& header : buffer.left(head_end).split('\n').mid(1)) {
        const int colon = header.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = header.left(colon).trimmed().toLower();
        const QByteArray value = header.mid(colon + 1).trimmed();
        if (name == "cookie") {
            for (const QByteArray& pair : value.split(';')) {
                const QByteArray cookie = pair.trimmed();
                if (cookie.startsWith(QByteArray(candidate_cookie) + '='))
                    request.candidate = cookie.mid(int(qstrlen(candidate_cookie)) + 1);
            }
        }
        if (!request.post)
            continue;
        if (name == "transfer-encoding")
            return refused(501);
        if (name == "content-length") {
            bool ok = false;
            const qint64 number = value.toLongLong(&ok);
            if (!ok || number < 0 || (length >= 0 && number != length))
                return refused(400);
            length = number;
        }
    }
    if (request.post) {
        if (length < 0)
            return refused(411);
        // Refused as soon as its length shows.
        if (length > max_form_bytes)
            return refused(413);
        request.body_size = int(length);
    }
    request.complete = buffer.size() >= request.head_size + request.body_size;
    return request;
}

bool zv_publish::is_token_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayLiteral("!#$%&'*+-.^_`|~").contains(c);
}

zv_publish::s_request zv_publish::refused(int status)
{
    s_request request;
    request.status = status;
    return request;
}

QByteArray zv_publish::reply_head(int status, const QByteArray& type, int length, bool keep,
                                  const QByteArray& cookie) const
{
    static const QHash<int, QByteArray> reasons{{200, "OK"},
                                                {400, "Bad Request"},
                                                {404, "Not Found"},
                                                {405, "Method Not Allowed"},
                                                {408, "Request Timeout"},
                                                {409, "Conflict"},
                                                {411, "Length Required"},
                                                {413, "Payload Too Large"},
                                                {431, "Request Header Fields Too Large"},
                                                {501, "Not Implemented"},
                                                {503, "Service Unavailable"}};
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasons.value(status) + "\r\nDate: " +
        QLocale::c()
            .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
            .toLatin1() +
        " GMT\r\nServer: Zovira-Editor/4.0\r\nCache-Control: no-store\r\n";
    if (status == 405)
        head += "Allow: GET, POST\r\n";
    if (!type.isNull())
        head += "Content-type: " + type + "\r\n";
    if (!cookie.isEmpty())
        head += QByteArray("Set-Cookie: ") + candidate_cookie + '=' + cookie +
                "; Path=/; Max-Age=31536000; SameSite=Strict; HttpOnly\r\n";
    head += "Content-Length: " + QByteArray::number(length) +
            "\r\nx-frame-options: SAMEORIGIN\r\nConnection: " +
            (keep ? QByteArrayLiteral("keep-alive") : QByteArrayLiteral("close")) + "\r\n\r\n";
    return head;
}

void zv_publish::refuse_request(connection_handler* connection, int status)
{
    connection->send(reply_head(status, QByteArray(), 0, false));
    end_connection(connection);
}

void zv_publish::end_connection(connection_handler* connection)
{
    // Whatever else the peer sends is dropped. The reply goes out and the sending side closes; the
    // connection stays a moment longer, read and dropped, so that the peer that is still sending reads
    // the reply rather than a reset.
    connection->setProperty(closing_property, true);
    connection->m_buffer.clear();
    const QPointer<QTcpSocket> socket = connection->m_socket;
    if (!socket)
        return;
    socket->flush();
#if defined(Q_OS_WIN)
    ::shutdown(SOCKET(socket->socketDescriptor()), SD_SEND);
#else
    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
#endif
    QTimer::singleShot(linger_ms, socket, [socket]() {
        if (socket)
            socket->disconnectFromHost();
    });
}

void zv_publish::answer_http(connection_handler* connection)
{
    // The browser has started: its notice goes, so that no message stands over the page.
    if (m_browser_notice) {
        m_browser_notice = false;
        m_host->publish_message(QString());
    }
    const QPointer<connection_handler> guard(connection);
    // A request's time-out runs from its first bytes, head and body alike.
    if (!guard->property(since_property).isValid())
        guard->setProperty(since_property, m_clock.elapsed());
    while (guard && guard->m_socket && !guard->m_buffer.isEmpty() &&
           !guard->property(closing_property).toBool()) {
        QByteArray& buffer = guard->m_buffer;
        const s_request request = read_request(buffer);
        if (request.status != 0) {
            refuse_request(guard, request.status);
            return;
        }
        if (!request.complete)
            return;
        const QByteArray bytes = buffer.left(request.head_size + request.body_size);
        buffer.remove(0, request.head_size + request.body_size);
        answer_request(guard, request, bytes);
        // The connection's idle time starts again after each answer.
        if (guard) {
            guard->setProperty(since_property, m_clock.elapsed());
            guard->setProperty(answered_property, m_clock.elapsed());
        }
    }
}

void zv_publish::answer_request(connection_handler* connection, const s_request& request,
                                const QByteArray& bytes)
{
    QString path;
    bool result_page_wanted = false;
    bool try_again = false;
    const QString asked = QUrl::fromPercentEncoding(request.target);
    const bool attempt_page = request.post || asked == QLatin1String("/") ||
                              asked == QLatin1String("/index.html") ||
                              asked == QLatin1String("/end_exam.html");
    if (attempt_page && held_elsewhere(request)) {
        // A browser told apart keeps its name: what it posts later is refused as another's.
        const QByteArray page = held_page();
        const QByteArray name =
            request.candidate.isEmpty() ? QUuid::createUuid().toByteArray(QUuid::Id128) : QByteArray();
        connection->send(reply_head(409, "text/html; charset=utf-8", page.size(), true, name) + page);
        return;
    }
    // An attempt begun before this server ran (the editor was restarted while the page stayed open)
    // belongs to the browser that brings it.
    if (m_attempt_owner.isEmpty() && request.post)
        m_attempt_owner = request.candidate;
    QByteArray new_cookie;
    if (!request.post) {
        // Percent escapes are decoded (style files may have blanks in their names); the name is then
        // only looked up among the built files, never on the disk.
        path = asked;
        if (path == QLatin1String("/"))
            path = QStringLiteral("/index.html");
        // Until the attempt is marked there is no result to show: the attempt goes on instead.
        result_page_wanted = path == QLatin1String("/end_exam.html");
        if (result_page_wanted && m_individual_result.internal_exam_status < 2) {
            path = QStringLiteral("/index.html");
            result_page_wanted = false;
        }
    } else {
        QByteArray text = bytes;
        const int zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        const zv_string form(zv_string().process_form(QString::fromUtf8(text)));
        const QString command = form.get_string(QStringLiteral("cmd"));
        path = QLatin1Char('/') + command;
        s_individual_result& attempt = m_individual_result;
        // The end of an attempt begun before this server ran (the editor was restarted while the page
        // stayed open): the attempt is set up as its start page would have, then marked.
        if (command == QLatin1String("end_exam.html") && attempt.screens_info.is_empty() &&
            attempt.internal_exam_status == 0)
            start_attempt();
        if (attempt.internal_exam_status == 2 && command == QLatin1String("try_again.html")) {
            // The failed screens are sat again, their answers marked with the others at the next end.
            attempt.try_again_screen_number_list = attempt.failed_screen_list;
            path = QStringLiteral("/index.html");
            try_again = true;
        } else if (attempt.internal_exam_status == 2 && command == QLatin1String("keep_result.html")) {
            keep_first_result();
            path = QStringLiteral("/end_exam.html");
            result_page_wanted = true;
        } else {
            take_answers(form);
            // Answers that come again once the attempt is marked (a second tab, a page sent again) are
            // answered with the result of the marked attempt, never with its bare template.
            if (path == QLatin1String("/end_exam.html"))
                result_page_wanted = end_attempt(form, true) || attempt.internal_exam_status == 3;
        }
    }

    bool found = false;
    QByteArray body;
    // The published screen data and the control data hold the answers: never served.
    if (path != QLatin1String("/screens_info") && path != QLatin1String("/control_data.zvc"))
        body = built_file(path, &found);
    if (!found && path != QLatin1String("/favicon.ico"))
        log_missing(path);
    if (path == QLatin1String("/index.html")) {
        if (try_again) {
            body = try_again_page(QString::fromUtf8(body)).toUtf8();
        } else if (m_individual_result.internal_exam_status == 1 &&
                   !m_individual_result.screen_number_list.isEmpty()) {
            // A reload of the running attempt, or another tab on it, keeps its screens and answers.
            body = running_attempt_page(QString::fromUtf8(body)).toUtf8();
        } else {
            const QString list = start_attempt();
            if (!list.isNull()) {
                body.replace("__screen_number_list__", list.toUtf8());
                // The new attempt is this browser's; one that brings no cookie of ours gets one.
                m_attempt_owner = request.candidate;
                if (m_attempt_owner.isEmpty())
                    m_attempt_owner = new_cookie = QUuid::createUuid().toByteArray(QUuid::Id128);
                m_attempt_id = QUuid::createUuid().toString(QUuid::Id128);
            }
        }
        body.replace("__attempt_id__", m_attempt_id.toUtf8());
    }
    if (result_page_wanted && found)
        body = result_page(QString::fromUtf8(body)).toUtf8();

    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QByteArray type = dot >= 0 ? m_build.mime_types.value(path.mid(dot)) : QByteArray();
    connection->send(reply_head(found ? 200 : 404, type.isNull() ? QByteArrayLiteral("") : type, body.size(),
                                true, new_cookie) +
                     body);
}

bool zv_publish::held_elsewhere(const s_request& request) const
{
    // From its first answers until it is finished, the attempt is its browser's; before, another start
    // page begins it again. A post without any cookie of ours comes from no browser that was told
    // apart (a page of a restarted editor, a local client): it is taken.
    const int status = m_individual_result.internal_exam_status;
    if (m_attempt_owner.isEmpty() || request.candidate == m_attempt_owner)
        return false;
    if (status == 3 || (status == 0 && !request.post))
        return false;
    return !(request.post && request.candidate.isEmpty());
}

QByteArray zv_publish::held_page() const
{
    const QString text = texts().get_string(QStringLiteral("publish.preview_held"));
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><p id=\"zv_preview_held\">%1</p></body></html>\n")
        .arg(text.toHtmlEscaped())
        .toUtf8();
}

void zv_publish::take_answers(const zv_string& form)
{
    s_individual_result& attempt = m_individual_result;
    if (attempt.internal_exam_status == 3)
        return;
    if (attempt.internal_exam_status == 0)
        attempt.internal_exam_status = 1;
    attempt.result = zv_string(form.get_string(QStringLiteral("zvdata")));
}

void zv_publish::keep_first_result()
{
    // The attempt ends with the result it had when the second try was offered.
    s_individual_result& attempt = m_individual_result;
    attempt.final_result = attempt.try_again_original_final_result;
    attempt.result = attempt.try_again_original_result;
    attempt.results_text_preparation = attempt.try_again_original_results_text_preparation;
    attempt.results_text_failed = attempt.try_again_original_results_text_failed;
    attempt.results_text_passed = attempt.try_again_original_results_text_passed;
    attempt.failed_screen_list = attempt.try_again_original_failed_screen_list;
    zv_exam_calc engine(nullptr);
    engine.translate_text(attempt.results_text_preparation, attempt);
    engine.translate_text(attempt.results_text_passed, attempt);
    engine.translate_text(attempt.results_text_failed, attempt);
    attempt.internal_exam_status = 3;
}

QString zv_publish::try_again_page(QString page) const
{
    // The start page of the same attempt, told to sit the failed screens again with the answers given.
    const s_individual_result& attempt = m_individual_result;
    const QList<QPair<QString, QString>> values{
        {QStringLiteral("exam_status"), QStringLiteral("2")},
        {QStringLiteral("try_again_screen_number_list"),
         QLatin1Char('[') + attempt.try_again_screen_number_list + QLatin1Char(']')},
        {QStringLiteral("qalist"), attempt.result.get_string(QStringLiteral("qalist"))},
        {QStringLiteral("pre_screen_answers"), attempt.result.get_string(QStringLiteral("palist"))},
        {QStringLiteral("screen_confidence"), attempt.result.get_string(QStringLiteral("screen_confidence"))},
        {QStringLiteral("screen_number_list"), attempt.screen_number_list}};
    page = with_attempt_values(page, values);
    page.replace(QLatin1String("__screen_number_list__"), script_text(attempt.screen_number_list));
    return page;
}

QString zv_publish::running_attempt_page(QString page) const
{
    const s_individual_result& attempt = m_individual_result;
    const zv_string& saved = attempt.result;
    QList<QPair<QString, QString>> values{{QStringLiteral("screen_number_list"), attempt.screen_number_list}};
    // The start page's keys and the posted data's tags they come from.
    static const char* const keys[][2] = {{"qalist", "qalist"},
                                          {"pre_screen_answers", "palist"},
                                          {"screen_times", "screen_times"},
                                          {"screen_confidence", "screen_confidence"},
                                          {"screen_position", "screen_position"},
                                          {"extratime", "extratime"},
                                          {"t_record", "t_record"}};
    for (const auto& key : keys)
        values.append({QLatin1String(key[0]), saved.get_string(QLatin1String(key[1]))});
    page = with_attempt_values(page, values);
    page.replace(QLatin1String("__screen_number_list__"), script_text(attempt.screen_number_list));
    return page;
}

QString zv_publish::with_attempt_values(QString page, const QList<QPair<QString, QString>>& values)
{
    for (const auto& value : values) {
        const QString key = value.first + QStringLiteral(": \"");
        // The key itself, not the end of a longer one.
        int at = page.indexOf(key);
        while (at > 0 && (page.at(at - 1).isLetterOrNumber() || page.at(at - 1) == QLatin1Char('_')))
            at = page.indexOf(key, at + 1);
        if (at < 0)
            continue;
        const int from = at + key.size();
        const int to = page.indexOf(QLatin1Char('"'), from);
        if (to < 0)
            continue;
        page.replace(from, to - from, script_text(value.second));
    }
    return page;
}

QString zv_publish::script_text(const QString& value)
{
    // Inside a double-quoted script string: nothing of it ends the string or the script.
    QString text;
    text.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            text += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('<'))
            text += QStringLiteral("\\u003c");
        else if (c == QLatin1Char('\n'))
            text += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            text += QStringLiteral("\\r");
        else
            text += c;
    }
    return text;
}

void zv_publish::log_missing(const QString& path)
{
    // Any local program can ask for any path: a logged one is cut short, and a line that comes again
    // is counted rather than written again.
    QString shown = path.left(logged_path_chars);
    if (path.size() > logged_path_chars)
        shown += QStringLiteral("... (%1 characters)").arg(path.size());
    const QString line = QStringLiteral("Build asked for a file it did not possess: ") + shown;
    if (line == m_last_logged) {
        ++m_repeated;
        return;
    }
    log_repeats();
    m_last_logged = line;
    zv_string().log_event(sev_warning, line, event_editor);
}

void zv_publish::log_repeats()
{
    if (m_repeated > 0)
        zv_string().log_event(sev_warning, QStringLiteral("%1 more times: ").arg(m_repeated) + m_last_logged,
                              event_editor);
    m_repeated = 0;
}

void zv_publish::sweep_connections()
{
    // An idle connection, or one whose request does not complete, is closed after the time-out; the
    // build program's own connection stays.
    const qint64 now = m_clock.elapsed();
    for (connection_handler* connection :
         findChildren<connection_handler*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (connection == m_build.build_peer || connection->property(closing_property).toBool())
            continue;
        const QVariant since = connection->property(since_property);
        if (!since.isValid()) {
            connection->setProperty(since_property, now);
            continue;
        }
        if (now - since.toLongLong() < m_http_time_out_ms)
            continue;
        const QByteArray head = zv_local_message::frame_head();
        const QByteArray& buffer = connection->m_buffer;
        if (!buffer.isEmpty() && !buffer.startsWith(head) && !head.startsWith(buffer))
            connection->send(reply_head(408, QByteArray(), 0, false));
        end_connection(connection);
    }
    log_repeats();
}

bool zv_publish::let_idle_connection_go()
{
    // At the bound a held connection that has not brought a whole request goes for the new one, so that
    // slow peers (or a local program that trickles a head or a body on purpose) never lock the preview
    // out until the time-out: first the one whose request has waited longest since its first bytes (a
    // request is answered as soon as it is whole, so one that waits is still coming in), then the
    // oldest that has sent nothing and never had an answer, then the one idle longest since its last
    // answer. One whose answer is still going out stays. A new peer's request is read after the peers
    // already waiting: it is the last to go, however fast others come and go.
    connection_handler* waiting = nullptr;
    connection_handler* unanswered = nullptr;
    connection_handler* idle = nullptr;
    qint64 waiting_since = std::numeric_limits<qint64>::max();
    qint64 idle_since = std::numeric_limits<qint64>::max();
    for (connection_handler* connection :
         findChildren<connection_handler*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (connection == m_build.build_peer || connection->property(closing_property).toBool() ||
            !connection->m_socket || connection->m_socket->bytesToWrite() > 0)
            continue;
        if (!connection->m_buffer.isEmpty()) {
            const qint64 since = connection->property(since_property).toLongLong();
            if (since < waiting_since) {
                waiting = connection;
                waiting_since = since;
            }
            continue;
        }
        const QVariant answered = connection->property(answered_property);
        if (!answered.isValid()) {
            // Children stay in the order they came.
            if (!unanswered)
                unanswered = connection;
            continue;
        }
        if (answered.toLongLong() < idle_since) {
            idle = connection;
            idle_since = answered.toLongLong();
        }
    }
    connection_handler* going = waiting ? waiting : (unanswered ? unanswered : idle);
    if (!going)
        return false;
    going->setProperty(closing_property, true);
    going->m_buffer.clear();
    going->m_socket->abort();
    return true;
}

QString zv_publish::start_attempt()
{
    bool found = false;
    const QByteArray info = built_file(QStringLiteral("/screens_info"), &found);
    if (!found || info.isEmpty()) {
        zv_string().log_event(sev_warning,
                              QStringLiteral("Build asked for a file it did not possess: screens_info"),
                              event_editor);
        return QString();
    }
    m_individual_result.screens_info = zv_string(QString::fromUtf8(info));
    zv_exam_calc engine(nullptr);
    engine.select_screens(m_individual_result);
    m_individual_result.try_again_screen_number_list.clear();
    m_individual_result.internal_exam_status = 0;
    return m_individual_result.screen_number_list.isNull() ? QStringLiteral("")
                                                           : m_individual_result.screen_number_list;
}

bool zv_publish::end_attempt(const zv_string&, bool)
{
    s_individual_result& attempt = m_individual_result;
    if (attempt.internal_exam_status > 2)
        return false;
    attempt.end_time = now_digits().toLongLong();
    const QString first = m_host->publish_rights().get_string(QStringLiteral("first_name"));
    const QString last = m_host->publish_rights().get_string(QStringLiteral("last_name"));
    attempt.user_display_name = first + QLatin1Char(' ') + last;
    attempt.content_record = record();
    attempt.finish_type = 1;
    s_user_details user;
    user.first_name = first;
    user.last_name = last;
    zv_exam_calc engine(nullptr);
    engine.calc_result(false, attempt, user);
    engine.translate_text(attempt.results_text_preparation, attempt);
    engine.translate_text(attempt.results_text_passed, attempt);
    engine.translate_text(attempt.results_text_failed, attempt);
    return true;
}

QString zv_publish::result_page(QString end_page)
{
    const s_individual_result& attempt = m_individual_result;
    const zv_string end(end_page);
    QString page = end.get_string(QStringLiteral("zv_main_page"));
    if (page.isEmpty())
        page = end_page;
    const QString row_template = end.get_string(QStringLiteral("zv_category_template"));
    const zv_string& result = attempt.final_result;
    const bool try_again = attempt.internal_exam_status == 2;
    auto text = [this](const char* key) {
        return texts().get_string(QStringLiteral("ob_results_text.") + QLatin1String(key));
    };
    auto date = [this](long long digits) {
        const QDateTime time =
            QDateTime::fromString(QString::number(digits), QStringLiteral("yyyyMMddhhmmss"));
        // In the page's own language, whatever the language of the machine that builds it.
        return digits == 0 || !time.isValid()
                   ? QString()
                   : QLocale(QLocale::English)
                         .toString(time, m_host->publish_settings().get_string(
                                             QStringLiteral("date_format_long_no_day")));
    };

    // Names are typed by users: shown as text, whether they arrive stored or plain.
    auto html = [](const QString& value) { return zv_string::stored_text(zv_string::typed_text(value)); };

    QString rows;
    if (!row_template.isEmpty()) {
        const zv_string categories(result.get_string(QStringLiteral("categories")));
        long long position = 0;
        for (int i = 0; i < 100; ++i) {
            const zv_string category(categories.get_from_list(position, QStringLiteral("category")));
            if (category.is_empty())
                break;
            QString row = row_template;
            row.replace(QLatin1String("__cat_name__"), html(category.get_string(QStringLiteral("cat_name"))));
            for (const char* key : {"cat_score", "cat_max", "cat_min", "cat_percent", "cat_text"})
                row.replace(QStringLiteral("__") + QLatin1String(key) + QStringLiteral("__"),
                            category.get_string(QLatin1String(key)));
            rows += row;
        }
    }
    // A content without categories shows no table of them.
    const QLatin1String open_tag("<zv_categories>"), close_tag("</zv_categories>");
    const int open = page.indexOf(open_tag);
    const int close = page.indexOf(close_tag, qMax(open, 0));
    if (rows.isEmpty() && open >= 0 && close > open) {
        page.remove(open, close + close_tag.size() - open);
    } else {
        page.remove(open_tag);
        page.remove(close_tag);
    }
    QString warning;
    const QString warning_text = result.get_string(QStringLiteral("warning"));
    if (!warning_text.isEmpty()) {
        const QString open = QStringLiteral("<p><b style=\"color: #ff0000;\">");
        warning = open +
                  warning_text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                      .join(QStringLiteral("</b></p>\n") + open) +
                  QStringLiteral("</b></p>\n");
    }
    QString results = attempt.results_text_preparation;
    if (!attempt.results_text_failed.isEmpty()) {
        // A heading stands over a list only: with nothing answered right there is none to head.
        results += QLatin1Char('\n');
        if (!attempt.results_text_passed.trimmed().isEmpty())
            results += QStringLiteral("<h2>") + text("passed_screens") + QStringLiteral("</h2>\n") +
                       attempt.results_text_passed;
        results += QStringLiteral("<h2>") + text("failed_screens") + QStringLiteral("</h2>\n") +
                   attempt.results_text_failed;
    } else
        results += QLatin1Char('\n') + attempt.results_text_passed;
    QString note = result.get_string(QStringLiteral("custom_result_note"));
    note.replace(QLatin1String("zvsep62marker"), QLatin1String("<br/>"));

    const QList<QPair<QString, QString>> steps{
        {QStringLiteral("__title__"), html(record().get_string(QStringLiteral("name")))},
        {QStringLiteral("__result_description__"), result.get_string(QStringLiteral("result_description"))},
        {QStringLiteral("__pass__"), result.get_string(QStringLiteral("pass"))},
        {QStringLiteral("__custom_result_note__"), try_again ? QString() : note},
        {QStringLiteral("__overall_score__"), result.get_string(QStringLiteral("total"))},
        {QStringLiteral("__overall_max__"), result.get_string(QStringLiteral("max"))},
        {QStringLiteral("__overall_min__"), result.get_string(QStringLiteral("min"))},
        {QStringLiteral("__percent_str__"), result.get_string(QStringLiteral("percent_str"))},
        {QStringLiteral("__user_display_name__"),
         html(m_host->publish_rights().get_string(QStringLiteral("first_name")) + QLatin1Char(' ') +
              m_host->publish_rights().get_string(QStringLiteral("last_name")))},
        {QStringLiteral("__version_number__"), result.get_string(QStringLiteral("content_version"))},
        {QStringLiteral("__started__"), date(attempt.start_time)},
        {QStringLiteral("__ended__"), date(attempt.end_time)},
        {QStringLiteral("__category_scores__"), rows},
        {QStringLiteral("__warning__"), warning},
        {QStringLiteral("__results_text__"), results},
        {QStringLiteral("__try_again__"),
         try_again ? attempt.screens_info.get_string(QStringLiteral("try_again_button_template"))
                   : QString()}};
    for (const auto& step : steps)
        page.replace(step.first, step.second);
    if (try_again) {
        page.replace(QLatin1String("__try_again_list__"), attempt.failed_screen_list);
        for (const char* key : {"try_again_title", "try_again_text", "try_again_button_text",
                                "keep_result_button_text", "keep_result_confirmation"})
            page.replace(QStringLiteral("__") + QLatin1String(key) + QStringLiteral("__"), text(key));
    }
    zv_result_page::put_result_texts(page, texts());
    // An answer line that no question text names begins with its screen's heading, as text.
    static const QString name_lines = QStringLiteral(
        "<script>document.querySelectorAll('.zv_screen_result').forEach(function (section) {\n"
        "    var heading = section.querySelector('h3');\n"
        "    if (!heading) return;\n"
        "    section.querySelectorAll('.zv_answer').forEach(function (line) {\n"
        "        var first = line.firstChild;\n"
        "        if (first && first.nodeType === 3 && /^\\s/.test(first.data))\n"
        "            line.insertBefore(document.createTextNode(heading.textContent.trim()), first);\n"
        "    });\n"
        "});</script>\n");
    const int body_end = page.lastIndexOf(QLatin1String("</body>"));
    if (body_end >= 0)
        page.insert(body_end, name_lines);
    return page;
}
