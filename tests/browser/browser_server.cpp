// Plays the client's part for the browser test: builds a fixture content with the real bin/zv4build and
// the installation's template set, serves the built files on loopback, starts an attempt when the start
// page is asked for, and marks a posted attempt with the marking engine, answering with the result page.
// Prints "URL <address>" once it listens; every posted attempt is also printed as "POSTED <answer data>"
// and, once marked, as "FINAL <final result>"; a raised issue as "ISSUE <its data>".
//
// Usage: zv_browser_server <fixture folder> [publish kind [from to]...]. The folder holds start.txt,
// whose markers "__style_folder__", "__style_settings__" and "__results_template__" receive the
// default style and results template; each pair after the kind replaces a text of it for this run.
// "__resume__", "__review__" or "__try_again__" among them set what a start page asked for again gives;
// "__export_to__ <folder>" also writes the built files into that folder, as an export does, and prints
// "FOLDER <folder>" before the URL.
#include "build_harness.h"
#include "s_individual_result.h"
#include "zv_exam_calc.h"
#include "zv_result_page.h"
#include "zv_rows.h"
#include "zv_string.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <cstdio>

namespace {

const QString source_dir = QStringLiteral(ZV_SOURCE_DIR);

QString read_text(const QString& path)
{
    QFile file(path);
    QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

// Standard output is buffered when it goes to a pipe, so without the flush a program waiting for
// the URL line might not see it while the server runs. Callers turn line breaks in data into
// blanks to keep one message to a line.
void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QByteArray content_type(const QString& name)
{
    static const QHash<QString, QByteArray> types{{QStringLiteral("html"), "text/html; charset=utf-8"},
                                                  {QStringLiteral("css"), "text/css"},
                                                  {QStringLiteral("png"), "image/png"},
                                                  {QStringLiteral("gif"), "image/gif"},
                                                  {QStringLiteral("jpg"), "image/jpeg"},
                                                  {QStringLiteral("ico"), "image/x-icon"},
                                                  {QStringLiteral("js"), "text/javascript"}};
    // The last part after a dot decides, in small letters, so a.b.PNG counts as png. A name
    // without a dot is compared whole and normally ends as octet-stream.
    return types.value(name.section(QLatin1Char('.'), -1).toLower(), "application/octet-stream");
}

// A urlencoded form value: "+" is a blank, then the percent escapes.
QString form_value(const QByteArray& body, const QByteArray& name)
{
    // The first pair with the name wins. The name is compared as it was sent, without decoding,
    // which is enough for the plain names asked for here.
    for (const QByteArray& pair : body.split('&')) {
        const int equals = pair.indexOf('=');
        if (equals > 0 && pair.left(equals) == name) {
            QByteArray value = pair.mid(equals + 1);
            // This must come before the percent escapes are decoded, or an escaped plus would turn
            // into a blank as well: a+b%2Bc has to give "a b+c".
            value.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        }
    }
    // A missing field can't be told from one that was sent empty.
    return QString();
}

// A connection runs through accept, read, answer_get or answer_post, and respond, which closes it.
// All connections share the one m_attempt. Its internal_exam_status is 0 while answers are being
// given, 1 during marking and 3 once marked. The start page creates or resumes the attempt, posts
// store answers in it, and the end page marks it. Everything runs on the event loop's single
// thread, so no locking is needed.
class exam_server : public QObject
{
public:
    enum class after_marking
    {
        restart,
        resume,
        review,
        try_again
    };

    exam_server(QHash<QString, QByteArray> files, zv_string specification, QString title, after_marking after)
        : m_files(std::move(files)), m_texts(std::move(specification)), m_title(std::move(title)),
          m_after(after)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &exam_server::accept);
    }

    // Port 0 lets the system choose a free port, so several runs can go side by side. The address
    // is printed after listening has succeeded, so whoever reads it can connect at once.
    bool listen()
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0)) {
            return false;
        }
        say(QStringLiteral("URL http://127.0.0.1:%1/").arg(m_server.serverPort()));
        return true;
    }

private:
    void accept()
    {
        // One newConnection signal can stand for several waiting connections, so the loop takes
        // them until none is left. Each socket deletes itself once it is disconnected.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // May be called several times for one request, as the bytes can arrive in pieces. It collects
    // them and returns until the head and the announced body are complete, then answers once.
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int head_end = buffer.indexOf("\r\n\r\n");
        if (head_end < 0) {
            return;
        }
        const QList<QByteArray> lines = buffer.left(head_end).split('\n');
        qint64 length = 0;
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("content-length:")) {
                // The 15 characters skipped are the header's name with its colon. Without this
                // header, as in a usual GET, length stays 0 and the request is complete at the
                // blank line.
                length = line.mid(15).trimmed().toLongLong();
            }
        }
        // The 4 bytes are the line breaks that end the head. With head_end at 100 and a length of
        // 20, the request is complete from 124 bytes on.
        if (buffer.size() < head_end + 4 + length) {
            return;
        }
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        const QByteArray body = buffer.mid(head_end + 4, int(length));
        // From here on the reference buffer is no longer valid. The request line and the body were
        // copied out above, so they can still be used.
        m_buffers.remove(socket);
        const QByteArray method = request.value(0);
        // The query is cut off before decoding, so an escaped question mark stays part of the
        // name. Calling value() instead of indexing gives empty parts for a malformed request
        // line, which then ends in a 404 or 405 and not in a crash.
        QString path = QUrl::fromPercentEncoding(request.value(1).split('?').value(0));
        if (path == QLatin1String("/")) {
            path = QStringLiteral("/index.html");
        }
        if (method == "POST") {
            // A post's own path plays no part: the field cmd names the page that is wanted next,
            // and zvdata holds the answers.
            answer_post(socket, form_value(body, "cmd"), form_value(body, "zvdata"));
        } else if (method == "GET") {
            // /index.html?fresh gives the name index.html, without its slash, and true for fresh.
            answer_get(socket, path.mid(1), request.value(1).split('?').value(1) == "fresh");
        } else {
            respond(socket, 405, "text/plain", "method not allowed");
        }
    }

    // Only a built file's own name is served: nothing is read from the disk.
    // "?fresh" on the start page begins a new attempt whatever the last one left.
    void answer_get(QTcpSocket* socket, const QString& name, bool fresh)
    {
        if (!m_files.contains(name) || name == QLatin1String("screens_info") ||
            name == QLatin1String("control_data.zvc")) {
            respond(socket, 404, "text/plain", "not found");
            return;
        }
        // A copy is filled in, so the stored page keeps its markers for the next request.
        QByteArray data = m_files.value(name);
        if (name.endsWith(QLatin1String(".html"))) {
            // A page published to a station carries the title's marker for the station to fill.
            data.replace("__title__", m_title.toHtmlEscaped().toUtf8());
        }
        if (name == QLatin1String("index.html")) {
            if (fresh) {
                // An attempt without posted answers can't be resumed, so emptying it makes
                // start_attempt begin a new one in every mode.
                m_attempt = s_individual_result();
            }
            data = start_attempt(QString::fromUtf8(data)).toUtf8();
        } else if (name == QLatin1String("end_exam.html")) {
            // Asking for the end page with GET shows the attempt as it stands and marks nothing.
            // The marking happens in answer_post.
            data = result_page().toUtf8();
        }
        respond(socket, 200, content_type(name), data);
    }

    QString start_attempt(QString page)
    {
        // With no answers posted yet, or in restart mode, a new attempt begins. In resume mode an
        // attempt with status 0 goes on, but one with status 3 gives way to a new one. Review and
        // try_again take up the old attempt whatever its status.
        if (m_after != after_marking::restart && !m_attempt.result.is_empty() &&
            (m_attempt.internal_exam_status == 0 || m_after != after_marking::resume)) {
            return resumed_attempt(page);
        }
        m_attempt = s_individual_result();
        // select_screens works on the attempt, so the screen information goes in first. The screen
        // list that the page needs is read after that call.
        m_attempt.screens_info = zv_string(QString::fromUtf8(m_files.value(QStringLiteral("screens_info"))));
        zv_exam_calc engine(nullptr);
        engine.select_screens(m_attempt);
        m_attempt.internal_exam_status = 0;
        // The 14 digits, from the year down to the second with hours up to 23, make a number that
        // grows with time and fits into 64 bits.
        m_attempt.start_time =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toLongLong();
        page.replace(QLatin1String("__screen_number_list__"), m_attempt.screen_number_list);
        // A new attempt has nothing to resume, so these markers become empty. Left alone they
        // would reach the browser as literal text.
        for (const char* marker :
             {"__user_display_name__", "__exam_status__", "__try_again_screen_number_list__",
              "__screen_scores__", "__t_record__", "__qalist__", "__pre_screen_answers__",
              "__screen_confidence__", "__screen_times__", "__screen_position__", "__extratime__",
              "__view_result__"}) {
            page.replace(QLatin1String(marker), QString());
        }
        return page;
    }

    // The start page of an attempt under way, its markers filled from the answers last posted; once
    // the attempt is marked, the page to step through it or to try its failed screens again.
    QString resumed_attempt(QString page)
    {
        // Both flags are settled before the status may change below. An unmarked attempt gives
        // neither, so the page gets its saved answers with an empty view and exam status.
        const bool marked = m_attempt.internal_exam_status == 3;
        const bool again = marked && m_after == after_marking::try_again;
        page.replace(QLatin1String("__view_result__"), marked && !again ? QStringLiteral("1") : QString());
        page.replace(QLatin1String("__exam_status__"), again ? QStringLiteral("2") : QString());
        page.replace(QLatin1String("__try_again_screen_number_list__"),
                     again ? QLatin1Char('[') + m_attempt.failed_screen_list + QLatin1Char(']') : QString());
        // Status 0 opens the attempt again: answer_post doesn't store or mark answers while it is
        // 3. The earlier answers stay until the next post replaces them.
        if (again) {
            m_attempt.internal_exam_status = 0;
        }
        const zv_string saved = m_attempt.result;
        // An entry with nullptr takes the attempt's own screen list, and the others take the named
        // field from the answers last posted.
        const QList<QPair<const char*, const char*>> values{{"__screen_number_list__", nullptr},
                                                            {"__qalist__", "qalist"},
                                                            {"__pre_screen_answers__", "palist"},
                                                            {"__screen_times__", "screen_times"},
                                                            {"__screen_confidence__", "screen_confidence"},
                                                            {"__screen_position__", "screen_position"},
                                                            {"__extratime__", "extratime"},
                                                            {"__t_record__", "t_record"}};
        for (const auto& value : values) {
            page.replace(QLatin1String(value.first), value.second
                                                         ? saved.get_string(QLatin1String(value.second))
                                                         : m_attempt.screen_number_list);
        }
        for (const char* marker : {"__user_display_name__", "__screen_scores__"}) {
            page.replace(QLatin1String(marker), QString());
        }
        return page;
    }

    void answer_post(QTcpSocket* socket, const QString& cmd, const QString& zvdata)
    {
        if (cmd == QLatin1String("raise_issue.html")) {
            // A copy is changed because replace works in place and zvdata is const. The attempt
            // itself isn't touched by a raised issue.
            say(QStringLiteral("ISSUE ") + QString(zvdata).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            respond(socket, 200, "text/plain", "ok");
            return;
        }
        // Every post gives its answers to the attempt; only the end page marks it.
        if (cmd != QLatin1String("end_exam.html")) {
            // Checked before anything is stored, so a post for an unknown page leaves the saved
            // answers as they were.
            if (!m_files.contains(cmd) || cmd == QLatin1String("screens_info")) {
                respond(socket, 404, "text/plain", "not found");
                return;
            }
            // Once the attempt is marked, stepping through its pages still posts. Those answers
            // are dropped, so the marked ones stay, and the page is served all the same.
            if (m_attempt.internal_exam_status != 3) {
                m_attempt.result = zv_string(zvdata);
                say(QStringLiteral("SAVED ") + cmd);
            }
            respond(socket, 200, content_type(cmd), m_files.value(cmd));
            return;
        }
        // Posting the end page again, for instance by reloading it, skips the marking and shows
        // the result already worked out.
        if (m_attempt.internal_exam_status != 3) {
            m_attempt.internal_exam_status = 1;
            m_attempt.result = zv_string(zvdata);
            say(QStringLiteral("POSTED ") + QString(zvdata).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            m_attempt.end_time =
                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toLongLong();
            m_attempt.user_display_name = QStringLiteral("Test Candidate");
            m_attempt.finish_type = 1;
            zv_exam_calc engine(nullptr);
            s_user_details user;
            user.first_name = QStringLiteral("Test");
            user.last_name = QStringLiteral("Candidate");
            const bool timed_out = m_attempt.result.get_int(QStringLiteral("timed_out")) == 1;
            engine.calc_result(timed_out, m_attempt, user);
            // These are the three texts that result_page joins. They are translated once here,
            // after the marking, so building the page again doesn't translate them a second time.
            engine.translate_text(m_attempt.results_text_preparation, m_attempt);
            engine.translate_text(m_attempt.results_text_passed, m_attempt);
            engine.translate_text(m_attempt.results_text_failed, m_attempt);
            m_attempt.internal_exam_status = 3;
            // A copy again: result_page still reads the fields of final_result, so its line breaks
            // must stay.
            QString final_result = m_attempt.final_result.m_text;
            say(QStringLiteral("FINAL ") + final_result.replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
        respond(socket, 200, content_type(QStringLiteral("end_exam.html")), result_page().toUtf8());
    }

    // Puts the group in front of the key, so passed_screens is looked up as
    // ob_results_text.passed_screens.
    QString text(const char* key) const
    {
        return m_texts.get_string(QStringLiteral("ob_results_text.") + QLatin1String(key));
    }

    // The built end page's template filled with the attempt's marks, as the client does it.
    QString result_page() const
    {
        const zv_string end_page(QString::fromUtf8(m_files.value(QStringLiteral("end_exam.html"))));
        QString page = end_page.get_string(QStringLiteral("zv_main_page"));
        // An end page without a zv_main_page field is taken as a whole to be the template.
        if (page.isEmpty()) {
            page = end_page.m_text;
        }
        const zv_string& result = m_attempt.final_result;
        QString note = result.get_string(QStringLiteral("custom_result_note"));
        note.replace(QLatin1String("zvsep62marker"), QLatin1String("<br/>"));
        const QString row_template = end_page.get_string(QStringLiteral("zv_category_template"));
        QString rows;
        const zv_string categories(result.get_string(QStringLiteral("categories")));
        // Kept outside the loop so that every round passes on the place where the list reading
        // stands. The loop ends at the first empty category or after 100, and doesn't start when
        // the page has no row template.
        long long position = 0;
        for (int i = 0; i < 100 && !row_template.isEmpty(); ++i) {
            const zv_string category(categories.get_from_list(position, QStringLiteral("category")));
            if (category.is_empty()) {
                break;
            }
            QString row = row_template;
            for (const char* key :
                 {"cat_name", "cat_score", "cat_max", "cat_min", "cat_percent", "cat_text"}) {
                row.replace(QStringLiteral("__%1__").arg(QLatin1String(key)),
                            category.get_string(QLatin1String(key)));
            }
            rows += row;
        }
        QString warning;
        const QStringList pieces =
            result.get_string(QStringLiteral("warning")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) {
            const QString open = QStringLiteral("<p><b style=\"color: #ff0000;\">");
            // The join closes one paragraph and opens the next, and the outer parts supply the
            // first opening and the last closing. Two warning lines give two red paragraphs. With
            // none, warning stays empty and the page gets no empty paragraph.
            warning = open + pieces.join(QStringLiteral("</b></p>\n") + open) + QStringLiteral("</b></p>\n");
        }
        QString results = m_attempt.results_text_preparation;
        // The two headings are needed when there is something under both of them. Without failed
        // screens the passed text stands alone.
        if (!m_attempt.results_text_failed.isEmpty()) {
            results += QStringLiteral("\n<h2>") + text("passed_screens") + QStringLiteral("</h2>\n") +
                       m_attempt.results_text_passed + QStringLiteral("<h2>") + text("failed_screens") +
                       QStringLiteral("</h2>\n") + m_attempt.results_text_failed;
        } else {
            results += QLatin1Char('\n') + m_attempt.results_text_passed;
        }
        // The order counts, because each step searches the page with the earlier values already in
        // it. The results text comes near the end, so markers that happen to stand in it meet the
        // __try_again__ step but not the ones before.
        const QList<QPair<QString, QString>> steps{
            {QStringLiteral("__title__"), m_title},
            {QStringLiteral("__result_description__"),
             result.get_string(QStringLiteral("result_description"))},
            {QStringLiteral("__pass__"), result.get_string(QStringLiteral("pass"))},
            {QStringLiteral("__custom_result_note__"), note},
            {QStringLiteral("__overall_score__"), result.get_string(QStringLiteral("total"))},
            {QStringLiteral("__overall_max__"), result.get_string(QStringLiteral("max"))},
            {QStringLiteral("__overall_min__"), result.get_string(QStringLiteral("min"))},
            {QStringLiteral("__percent_str__"), result.get_string(QStringLiteral("percent_str"))},
            {QStringLiteral("__user_display_name__"), m_attempt.user_display_name},
            {QStringLiteral("__version_number__"), result.get_string(QStringLiteral("content_version"))},
            {QStringLiteral("__started__"), QString::number(m_attempt.start_time)},
            {QStringLiteral("__ended__"), QString::number(m_attempt.end_time)},
            {QStringLiteral("__category_scores__"), rows},
            {QStringLiteral("__warning__"), warning},
            {QStringLiteral("__results_text__"), results},
            {QStringLiteral("__try_again__"), QString()}};
        for (const auto& step : steps) {
            page.replace(step.first, step.second);
        }
        zv_result_page::put_result_texts(page, m_texts);
        return page;
    }

    // The length is counted in bytes, as the data is already encoded. Nothing may be cached, since
    // the start page and the end page change with the attempt under the same address. Any status
    // besides 200 and 404 gets the reason text of 405.
    void respond(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& data)
    {
        const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Method Not Allowed";
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type +
                      "\r\nContent-Length: " + QByteArray::number(data.size()) +
                      "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + data);
        // Closes after the pending bytes are written, so the answer isn't cut short. The
        // disconnected signal then deletes the socket.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    // Holds the bytes of requests that aren't complete yet, one entry for each socket. read takes
    // the entry out before it answers.
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QString, QByteArray> m_files;
    zv_string m_texts;
    QString m_title;
    s_individual_result m_attempt;
    // What a start page asked for again gives: a new attempt, the attempt under way ("__resume__"),
    // and once it is marked its review ("__review__") or a try again of its failed screens
    // ("__try_again__").
    after_marking m_after = after_marking::restart;
};

} // namespace

int main(int argc, char** argv)
{
    // Started by node: it ends with the test however the test ends.
    zv_end_with_parent();
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        say(QStringLiteral("ERROR usage: zv_browser_server <fixture folder>"));
        return 2;
    }
    // Made absolute before the working folder changes below, or a relative argument would be
    // looked up from the program folder.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The cipher files of the installation are found from the program folder.
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    const QString style_folder = source_dir + QStringLiteral("/resources/pdb/styles/zovira_default/");
    QString results_template =
        read_text(source_dir + QStringLiteral("/resources/results/results_template_t1.txt"));
    // Done before the template goes into start, so that just the template's line breaks become the
    // marker and those of start.txt stay.
    results_template.replace(QLatin1Char('\n'), QLatin1String("zv44return67"));
    QString start = read_text(folder + QStringLiteral("/start.txt"));
    start.replace(QLatin1String("__style_folder__"), style_folder);
    start.replace(QLatin1String("__style_settings__"), read_text(style_folder + QStringLiteral("style.txt")));
    start.replace(QLatin1String("__results_template__"), results_template);
    auto after = exam_server::after_marking::restart;
    QString export_folder;
    // Options begin after the program name, the folder and the publish kind. An export takes two
    // places, a mode one, and anything else is a pair. With "a b __resume__" the first round
    // replaces a by b and skips ahead, and the next sees the mode. A last text without a partner
    // is ignored. The pairs work after the style and template are in, so they can change those
    // too.
    for (int i = 3; i < argc; ++i) {
        if (qstrcmp(argv[i], "__export_to__") == 0 && i + 1 < argc) {
            export_folder = QDir(QString::fromLocal8Bit(argv[++i])).absolutePath();
        } else if (qstrcmp(argv[i], "__resume__") == 0) {
            after = exam_server::after_marking::resume;
        } else if (qstrcmp(argv[i], "__review__") == 0) {
            after = exam_server::after_marking::review;
        } else if (qstrcmp(argv[i], "__try_again__") == 0) {
            after = exam_server::after_marking::try_again;
        } else if (i + 1 < argc) {
            start.replace(QString::fromUtf8(argv[i]), QString::fromUtf8(argv[i + 1]));
            ++i;
        }
    }
    if (argc > 2) {
        // Works when start still holds kind 3 at this point. A kind of 5 turns the field into 5,
        // and a text that isn't a number gives 0.
        start.replace(
            QStringLiteral("<publish_type>3</publish_type>"),
            QStringLiteral("<publish_type>%1</publish_type>").arg(QString::fromLocal8Bit(argv[2]).toInt()));
    }

    QHash<QString, QByteArray> files;
    {
        // The inner block ends the build harness before the server starts, so just the built files
        // live on.
        build_harness editor(source_dir + QStringLiteral("/resources/build"));
        editor.start();
        if (!editor.wait_for(QStringLiteral("build_ready"), 30000)) {
            say(QStringLiteral("ERROR the build program did not start"));
            return 1;
        }
        // Sent once the build program has reported that it is ready. The build itself gets up to
        // two minutes, against 30 seconds for the start.
        editor.send(QStringLiteral("<cmd>start</cmd>") + start);
        if (!editor.wait_for(QStringLiteral("build_finished"), 120000)) {
            say(QStringLiteral("ERROR no build_finished: ") + editor.commands().join(QLatin1Char(',')) +
                QLatin1Char(' ') + editor.log_text());
            return 1;
        }
        for (const auto& file : build_harness::files_of(*editor.last(QStringLiteral("build_finished")))) {
            files.insert(file.first, file.second);
        }
        // The program is given up to 20 seconds to end before the log is read, so that messages
        // from closing down are in it too. Critical entries are printed on one line but don't stop
        // the run.
        editor.send(QStringLiteral("<cmd>close_down</cmd>"));
        editor.wait_exit(20000);
        const QString log = editor.log_text();
        if (log.contains(QLatin1String("Critical")) || log.contains(QLatin1String("Fatal"))) {
            say(QStringLiteral("LOG ") + log.simplified());
        }
    }
    // The client serves the installation's icon beside the built files.
    QFile icon(QStringLiteral("../Resources/resources/favicon.ico"));
    if (icon.open(QIODevice::ReadOnly)) {
        files.insert(QStringLiteral("favicon.ico"), icon.readAll());
    }
    if (!export_folder.isEmpty()) {
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            const QString path = export_folder + QLatin1Char('/') + file.key();
            // A built file's name may contain folders, and QSaveFile doesn't create them.
            QDir().mkpath(QFileInfo(path).absolutePath());
            // Each file replaced whole: a candidate may have the folder open while it is exported again.
            QSaveFile out(path);
            // A file counts as written when it opens, takes all its bytes and is committed. Until
            // the commit an older file of that name stays in place. The first failure ends the
            // program, and the files exported before it remain.
            if (!out.open(QIODevice::WriteOnly) || out.write(file.value()) != file.value().size() ||
                !out.commit()) {
                say(QStringLiteral("ERROR cannot write ") + path);
                return 1;
            }
        }
        say(QStringLiteral("FOLDER ") + export_folder);
    }
    // Read after all replacements, so the title and the texts are those of this run. Double quotes
    // are taken out of the title.
    const zv_string start_fields(start);
    QString title = start_fields.get_string(QStringLiteral("zv_content_record.name"));
    title.remove(QLatin1Char('"'));
    exam_server server(files, zv_string(start_fields.get_string(QStringLiteral("specification"))), title,
                       after);
    // The address is announced before the event loop runs. A connection made in between waits in
    // the system's queue until exec starts handling it.
    if (!server.listen()) {
        say(QStringLiteral("ERROR cannot listen on loopback"));
        return 1;
    }
    return app.exec();
}
