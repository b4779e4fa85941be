// Publishing a preview from the content editor with the real build program: the whole run from the
// menu's publish slot to the browser's start URL (the default browser's seam), for 5, 50 and 500 screens,
// the editor shown, with the longest block of its event loop (wall and main-thread processor time), the
// peak memory of the editor and the build program's own peak (run through bin/zv_bench_child, which
// hands it nothing of the editor's memory through the fork); beside the anchor of the build program's
// own run on the same build specification (started, handed the specification, until its result is in),
// so that the time beyond the anchor is the editor's part. Then the editor's preview web server: a built
// page served from memory over loopback, one request after another on a kept connection, beside a plain
// static server answering the same bytes (the anchor); and the largest form an attempt may post, taken
// and answered by the editor's server on its main thread (bound: 200 ms), beside a plain server that
// only reads the same bytes. Last, two bursts of 10,000 connections at the preview server with its bound,
// and the resident memory before and after each, beside a plain server answering the same page.
#include "zv_bench.h"
#include "zv_bench_child.h"
#include "zv_bench_preview.h"
#include "zv_bench_ratios.h"
#include "zv_edit.h"
#include "zv_encrypt.h"
#include "zv_local_message.h"
#include "zv_modal.h"
#include "zv_screen_tree.h"
#include "zv_server.h"
#include "zv_table.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString case_folder = QStringLiteral(ZV_SOURCE_DIR "/tests/build/cases/preview_all_types");
const QString build_program = QStringLiteral(ZV_BINARY_DIR "/bin/zv4build");
const int run_wait_ms = 300000;

QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString element(const QString& tag, const QString& value)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>');
}

quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The build program started through the figures helper, from the folder the editor starts it in: a
// script that the editor (or the anchor) runs in its place with the same arguments.
struct s_measured_program
{
    QTemporaryDir folder;
    QString script = folder.path() + QStringLiteral("/measured_build.sh");
    QString figures = folder.path() + QStringLiteral("/figures.txt");

    s_measured_program()
    {
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\ncd '" + QFileInfo(build_program).absolutePath().toUtf8() + "' && exec '" +
                   zv_bench_child_program().toUtf8() + "' '" + figures.toUtf8() + "' ./zv4build \"$@\"\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    // The peak of the run that ended last, once the helper has written it; 0 where none came.
    double peak_mib() const
    {
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(figures) && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return zv_bench_read_child(figures).peak_mib;
    }
};

s_measured_program& measured_program()
{
    static s_measured_program made;
    return made;
}

// Runs the event loop until done() holds or the wait is over; whether it holds.
bool wait_until(const std::function<bool()>& done, int wait_ms = run_wait_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < wait_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// The case's screens of every kind as a content of the given number of screens: its preparation screen
// first, its end screen last, and copies of its two question screens between them, each copy with
// screen and object ids of its own.
struct s_content
{
    QStringList screens;
    QString record;
};

s_content content_of(int count)
{
    const zv_string start(read_text(case_folder + "/start.txt"));
    QHash<QString, QString> by_zvid;
    for (const QString& screen :
         start.get_string("zv_all_files").split(QStringLiteral("zvv66qk"), Qt::SkipEmptyParts))
        if (!screen.trimmed().isEmpty())
            by_zvid.insert(zv_string(screen).get_string("zvid"), screen);
    s_content content;
    QStringList order{QStringLiteral("sp")};
    content.screens << by_zvid.value("sp");
    for (int i = 0; i < count - 2; ++i) {
        const bool first = i % 2 == 0;
        QString screen = by_zvid.value(first ? "sq1" : "sq2");
        const QString objects = first ? "zv_object-1-" : "zv_object-2-";
        screen.replace(objects, QStringLiteral("zv_object-%1x%2-").arg(first ? 1 : 2).arg(i));
        screen.replace(element("zvid", first ? "sq1" : "sq2"), element("zvid", QStringLiteral("q%1").arg(i)));
        content.screens << screen;
        order << QStringLiteral("q%1").arg(i);
    }
    content.screens << by_zvid.value("sq3");
    order << QStringLiteral("sq3");
    zv_string record(start.get_string("zv_content_record"));
    record.set("screen_list", order.join(','));
    content.record = record.m_text;
    return content;
}

// A content of the given number of screens as the editor stores them: each of 30 text objects of
// styled text, between the case's preparation and end screens, its ids its own.
s_content text_content_of(int count)
{
    const s_content kinds = content_of(2);
    s_content content;
    content.screens << kinds.screens.first();
    QStringList order{QStringLiteral("sp")};
    for (int i = 0; i < count - 2; ++i) {
        const QString zvid = QStringLiteral("t%1").arg(i);
        content.screens << element("zvid", zvid) + element("screen_id", QStringLiteral("Screen %1").arg(i)) +
                               element("object_list", zv_bench_text_objects(i));
        order << zvid;
    }
    content.screens << kinds.screens.last();
    order << QStringLiteral("sq3");
    zv_string record(kinds.record);
    record.set("screen_list", order.join(','));
    content.record = record.m_text;
    return content;
}

// An editor logged on to a personal database that shows the content, with the case's style, the real
// build program and a preview port of its own. The page's save handshake is played: nothing to save.
struct s_publishing
{
    QTemporaryDir home;
    QTemporaryDir folder;
    QTemporaryDir style;
    std::unique_ptr<zv_table> table;
    std::unique_ptr<zv_edit> editor;
    QByteArray specification;

    // The resident memory once the content is open and shown, before any publish.
    double open_mib = 0;

    s_publishing(int screens, bool text_screens)
    {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        QDir().mkpath(home.path() + "/data/Zovira/logs");
        // Screens of text take the style a new personal database starts with, and its background.
        const QString style_source =
            text_screens ? QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/styles/zovira_default")
                         : case_folder + "/style";
        for (const QString& name : QDir(style_source).entryList(QDir::Files))
            QFile::copy(style_source + "/" + name, style.path() + "/" + name);
        const s_content content = text_screens ? text_content_of(screens) : content_of(screens);
        table = std::make_unique<zv_table>(nullptr, folder.path() + "/content_edit", 100, "screen", enc_plain,
                                           false);
        for (const QString& screen : content.screens)
            table->amend_record(screen + element("content_id", "c-1") + element("status", "1"));
        static zv_string texts;
        if (texts.m_text.isEmpty())
            texts.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt"));
        editor = std::make_unique<zv_edit>(
            nullptr, "<application_title>Bench</application_title>" + texts.m_text, QString());
        editor->update_live_controls(false);
        // Shown, as the user publishes from it.
        editor->resize(1130, 870);
        editor->show();
        const zv_string start(read_text(case_folder + "/start.txt"));
        editor->update_settings(user_super_user,
                                element("zvid", "u-1") + element("first_name", "Ada") +
                                    element("last_name", "Bench") + element("username", "ada"),
                                element("db_path", folder.path() + "/") +
                                    element("date_format_long_day", "yyyy-MM-dd") +
                                    start.get_string("database_settings"),
                                table.get(), {QStringLiteral("zv_special_template"), QStringLiteral("c-1")});
        editor->m_publish->m_build_program = build_program;
        editor->m_texts.set("local_preview_port", QString::number(free_port()));
        editor->m_style.style_folder = style.path() + "/";
        editor->m_style.style_settings.load_file(style.path() + "/style.txt");
        editor->display_versions_and_questions(content.record);
        // A large content opens a slice a turn.
        wait_until([this]() { return !editor->filling(); });
        editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0));
        zv_edit* shown = editor.get();
        QObject::connect(shown, &zv_edit::check_for_content_save, shown,
                         [shown]() { QTimer::singleShot(0, shown, [shown]() { shown->publish(); }); });
        wait_until([]() { return false; }, 500);
        open_mib = zv_bench_memory_mib("VmRSS:");
        // What the message line says goes to the error stream: a refused run shows why.
        QObject::connect(shown, &zv_edit::msg_display, shown, [](const QString& text) {
            if (!text.isEmpty())
                qWarning("message line: %s", qPrintable(text));
        });
    }

    bool idle() const
    {
        return !editor->m_publish->m_build.build_process && !editor->m_publish->m_build.progress_dialog;
    }
};

// What the browser seam saw: the start URL, and when.
struct s_browser
{
    QUrl url;
    QElapsedTimer clock;
    qint64 at = -1;
};

s_browser& browser()
{
    static s_browser seen;
    return seen;
}

void answer_everything()
{
    zv_modal::set_handler([](const s_modal_request& request) {
        s_modal_answer answer;
        answer.button = QMessageBox::Yes;
        if (request.kind == modal_open_url) {
            browser().at = browser().clock.nsecsElapsed();
            browser().url = request.url;
            answer.opened = true;
        }
        return answer;
    });
}

// By the number of screens, negative for screens of text objects.
std::map<int, std::unique_ptr<s_publishing>>& publishings()
{
    static std::map<int, std::unique_ptr<s_publishing>> made;
    return made;
}

// The first frame the editor sent to the build program, caught by a relay between the two that a
// script puts there by handing the build program the relay's port.
QByteArray catch_specification(s_publishing& p, const QString& script_folder)
{
    QTcpServer relay;
    relay.listen(QHostAddress::LocalHost, 0);
    const QString script = script_folder + "/relayed_build.sh";
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\ncd '" + QFileInfo(build_program).absolutePath().toUtf8() +
               "' && exec ./zv4build " + QByteArray::number(relay.serverPort()) + " \"$2\"\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    QByteArray sent;
    QObject::connect(&relay, &QTcpServer::newConnection, [&]() {
        QTcpSocket* program = relay.nextPendingConnection();
        auto* editor_side = new QTcpSocket(program);
        editor_side->connectToHost(QHostAddress::LocalHost, p.editor->m_publish->m_build.port);
        QObject::connect(program, &QTcpSocket::readyRead,
                         [program, editor_side]() { editor_side->write(program->readAll()); });
        QObject::connect(editor_side, &QTcpSocket::readyRead, [program, editor_side, &sent]() {
            const QByteArray bytes = editor_side->readAll();
            sent += bytes;
            program->write(bytes);
        });
    });
    p.editor->m_publish->m_build_program = script;
    browser().at = -1;
    browser().clock.start();
    p.editor->publish_slot(QString(), pub_preview_content);
    wait_until([&]() { return browser().at >= 0 && p.idle(); });
    p.editor->m_publish->m_build_program = build_program;
    const int end = sent.indexOf(zv_local_message::end_marker.toUtf8());
    return end < 0 ? QByteArray() : sent.left(end + zv_local_message::end_marker.size());
}

// ZV_BENCH_BUILT_FOLDER keeps the specification the editor sent, deciphered, beside the built files.
void keep_specification(int screens, const QByteArray& frame)
{
    const QString kept = qEnvironmentVariable("ZV_BENCH_BUILT_FOLDER");
    if (kept.isEmpty())
        return;
    zv_encrypt cipher;
    cipher.initialize();
    const int open = frame.indexOf("<zv_message>") + 12;
    QDir().mkpath(kept + QStringLiteral("/%1").arg(screens));
    QFile file(kept + QStringLiteral("/%1/specification.txt").arg(screens));
    if (file.open(QIODevice::WriteOnly))
        file.write(cipher.decrypt_to_string(frame.mid(open, frame.indexOf("</zv_message>") - open)).toUtf8());
}

s_publishing& publishing(int screens)
{
    auto& made = publishings();
    if (!made.count(screens)) {
        answer_everything();
        made[screens] = std::make_unique<s_publishing>(std::abs(screens), screens < 0);
        QTemporaryDir scripts;
        made[screens]->specification = catch_specification(*made[screens], scripts.path());
        keep_specification(screens, made[screens]->specification);
    }
    return *made[screens];
}

// From the menu's publish slot to the browser's start URL, the build program's run inside it.
void publish_preview(benchmark::State& state)
{
    s_publishing& p = publishing(int(state.range(0)));
    zv_bench_progress_watch progress;
    double editor_peak = 0;
    double editor_growth = 0;
    double program_peak = 0;
    p.editor->m_publish->m_build_program = measured_program().script;
    zv_bench_tick_gaps gaps;
    for (auto _ : state) {
        answer_everything();
        zv_bench_reset_peak();
        const double resident = zv_bench_memory_mib("VmRSS:");
        browser().at = -1;
        browser().clock.start();
        gaps.start();
        progress.start();
        p.editor->publish_slot(QString(), pub_preview_content);
        const bool started = wait_until([]() { return browser().at >= 0; });
        gaps.stop();
        progress.stop();
        if (!started) {
            state.SkipWithError("no browser start");
            break;
        }
        state.SetIterationTime(double(browser().at) / 1e9);
        editor_peak = qMax(editor_peak, zv_bench_peak_mib());
        editor_growth = qMax(editor_growth, zv_bench_peak_mib() - resident);
        // The build program ends on the close-down that came before the browser's start.
        wait_until([&p]() { return p.idle(); });
        program_peak = qMax(program_peak, measured_program().peak_mib());
    }
    p.editor->m_publish->m_build_program = build_program;
    gaps.report(state);
    state.counters["progress_still_ms"] = progress.longest_ms;

    // What the runs leave held: the objects let go after each run are deleted at the loop's next turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["editor_after_MiB"] = zv_bench_memory_mib("VmRSS:");
    state.counters["heap_after_MiB"] = zv_bench_heap_mib();
    if (browser().url != QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(p.editor->m_publish->m_build.port)))
        state.SkipWithError("the browser was sent elsewhere");
    // The editor's process (the benchmark's other sizes included) and what one run adds to it.
    state.counters["editor_peak_MiB"] = editor_peak;
    state.counters["editor_run_MiB"] = editor_growth;
    state.counters["program_peak_MiB"] = program_peak;
    state.counters["content_open_MiB"] = p.open_mib;
    // ZV_BENCH_BUILT_FOLDER keeps the built files, so that two builds of the editor can be compared.
    const QString kept = qEnvironmentVariable("ZV_BENCH_BUILT_FOLDER");
    qint64 bytes = 0;
    for (int i = 0; i < p.editor->m_publish->m_build.file_data.size(); ++i) {
        const QByteArray built = p.editor->m_publish->built_file_at(i);
        bytes += built.size();
        if (kept.isEmpty())
            continue;
        const QString path = kept + QStringLiteral("/%1/").arg(state.range(0)) +
                             p.editor->m_publish->m_build.file_names.value(i);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(built);
    }
    state.counters["built_KiB"] = double(bytes) / 1024.0;
    // Repetitions fit the complexity over the sizes too; the text screens' size is passed negated.
    state.SetComplexityN(qAbs(state.range(0)));
}

// The anchor: the build program alone, started as the editor starts it, handed the same specification,
// until its result is in.
void build_alone(benchmark::State& state)
{
    s_publishing& p = publishing(int(state.range(0)));
    if (p.specification.isEmpty()) {
        state.SkipWithError("no specification caught");
        return;
    }
    zv_encrypt cipher;
    cipher.initialize();
    const QByteArray end = zv_local_message::end_marker.toUtf8();
    double program_peak = 0;
    for (auto _ : state) {
        QTcpServer host;
        host.listen(QHostAddress::LocalHost, 0);
        QElapsedTimer clock;
        qint64 finished_at = -1;
        QByteArray received;
        QTcpSocket* program_socket = nullptr;
        QObject::connect(&host, &QTcpServer::newConnection, [&]() {
            program_socket = host.nextPendingConnection();
            QObject::connect(program_socket, &QTcpSocket::readyRead, [&]() {
                received += program_socket->readAll();
                for (int at = received.indexOf(end); at >= 0; at = received.indexOf(end)) {
                    const qint64 arrived = clock.nsecsElapsed();
                    const QByteArray frame = received.left(at + end.size());
                    received.remove(0, at + end.size());
                    const int open = frame.indexOf("<zv_message>") + 12;
                    const zv_string body(
                        cipher.decrypt_to_string(frame.mid(open, frame.indexOf("</zv_message>") - open)));
                    const QString command = body.get_string("cmd");
                    if (command == QLatin1String("build_ready")) {
                        program_socket->write(p.specification);
                    } else if (command == QLatin1String("build_finished") ||
                               command == QLatin1String("build_failed")) {
                        finished_at = command == QLatin1String("build_finished") ? arrived : -2;
                        program_socket->write(
                            zv_local_message::frame(cipher.encrypt_array("<cmd>close_down</cmd>")));
                    }
                }
            });
        });
        QProcess program;
        program.setWorkingDirectory(QFileInfo(build_program).absolutePath());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZV_BUILD_TOKEN"), QStringLiteral("bench"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        clock.start();
        program.start(measured_program().script,
                      {QString::number(host.serverPort()), p.home.path() + "/data/Zovira/logs/"});
        if (!wait_until([&]() { return finished_at != -1; }) || finished_at < 0) {
            state.SkipWithError("the build program gave no result");
            break;
        }
        state.SetIterationTime(double(finished_at) / 1e9);
        wait_until([&program]() { return program.state() == QProcess::NotRunning; });
        program_peak = qMax(program_peak, measured_program().peak_mib());
    }
    state.counters["program_peak_MiB"] = program_peak;
    state.counters["content_open_MiB"] = p.open_mib;
    state.SetComplexityN(qAbs(state.range(0)));
}

QByteArray page(int kib)
{
    return QByteArray(kib * 1024, 'x');
}

// Sends one GET and waits until the reply's body is in.
bool fetch(QTcpSocket& socket, const QByteArray& request)
{
    socket.write(request);
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bytes += socket.readAll();
        const int end = bytes.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        const int at = bytes.indexOf("Content-Length: ");
        const int length = bytes.mid(at + 16, bytes.indexOf("\r\n", at) - at - 16).toInt();
        if (bytes.size() >= end + 4 + length)
            return true;
    }
    return false;
}

// The measured loop: the page asked for again and again on one kept connection.
void measure(benchmark::State& state, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.waitForConnected(5000);
    const QByteArray request = "GET /page.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (auto _ : state)
        if (!fetch(socket, request))
            state.SkipWithError("no reply");
    state.SetBytesProcessed(state.iterations() * state.range(0) * 1024);
}

void serve_from_editor(benchmark::State& state)
{
    zv_edit editor(nullptr, QStringLiteral("<application_title>Bench</application_title>"), QString());
    editor.m_publish->m_build.file_names = QStringList{QStringLiteral("/page.html")};
    editor.m_publish->m_build.file_data = QList<QByteArray>{page(int(state.range(0)))};
    auto* server = new zv_server(editor.m_publish);
    server->listen(QHostAddress::LocalHost, 0);
    server->m_wait_for_end = false;
    measure(state, server->serverPort());
}

void serve_static(benchmark::State& state)
{
    const QByteArray body = page(int(state.range(0)));
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [&]() {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [peer, &body]() {
            static QByteArray pending;
            pending += peer->readAll();
            if (!pending.contains("\r\n\r\n"))
                return;
            pending.clear();
            peer->write("HTTP/1.1 200 OK\r\nContent-type: text/html\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body);
        });
    });
    measure(state, server.serverPort());
}

// The largest form the editor takes, posted again and again on one kept connection.
QByteArray largest_form()
{
    const QByteArray start = "cmd=page.html&zvend=1&zvdata=";
    const QByteArray body = start + QByteArray(zv_publish::max_form_bytes - start.size(), 'a');
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

void measure_post(benchmark::State& state, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.waitForConnected(5000);
    const QByteArray request = largest_form();
    for (auto _ : state)
        if (!fetch(socket, request))
            state.SkipWithError("no reply");
    state.counters["bound_ms"] = 200;
    state.SetBytesProcessed(state.iterations() * request.size());
}

void post_largest_form(benchmark::State& state)
{
    zv_edit editor(nullptr, QStringLiteral("<application_title>Bench</application_title>"), QString());
    editor.m_publish->m_build.file_names = QStringList{QStringLiteral("/page.html")};
    editor.m_publish->m_build.file_data = QList<QByteArray>{page(1)};
    auto* server = new zv_server(editor.m_publish);
    server->listen(QHostAddress::LocalHost, 0);
    server->m_wait_for_end = false;
    measure_post(state, server->serverPort());
}

void post_static(benchmark::State& state)
{
    const int size = largest_form().size();
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    qint64 pending = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&]() {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [peer, &pending, size]() {
            pending += peer->readAll().size();
            if (pending < size)
                return;
            pending = 0;
            peer->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: keep-alive\r\n\r\n");
        });
    });
    measure_post(state, server.serverPort());
}

// One wave after another of `count` connections, 500 open at once, each asking for the page and read
// until its reply's head (200) or its refusal (503) or its close; run in a child process of its own,
// with plain sockets, so that the clients' memory is not the server's. Returns how many got an answer.
int client_bursts(quint16 port, int count)
{
    static const char request[] = "GET /page.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int answered = 0;
    for (int done = 0; done < count;) {
        const int wave = qMin(500, count - done);
        std::vector<pollfd> sockets(static_cast<size_t>(wave));
        std::vector<std::string> got(static_cast<size_t>(wave));
        for (pollfd& socket : sockets) {
            socket.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            socket.events = POLLOUT;
        }
        int open = wave;
        const auto close_at = [&](size_t i) {
            ::close(sockets[i].fd);
            sockets[i].fd = -1;
            --open;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (open > 0 && std::chrono::steady_clock::now() < deadline) {
            if (::poll(sockets.data(), sockets.size(), 100) <= 0)
                continue;
            for (size_t i = 0; i < sockets.size(); ++i) {
                pollfd& socket = sockets[i];
                if (socket.fd < 0 || socket.revents == 0)
                    continue;
                if (socket.events == POLLOUT) {
                    if (::send(socket.fd, request, sizeof request - 1, MSG_NOSIGNAL) < 0 && errno != EAGAIN)
                        close_at(i);
                    socket.events = POLLIN;
                    continue;
                }
                char buffer[4096];
                const ssize_t read = ::recv(socket.fd, buffer, sizeof buffer, 0);
                if (read > 0)
                    got[i].append(buffer, size_t(read));
                const bool whole =
                    (got[i].rfind("HTTP/1.1 200", 0) == 0 && got[i].find("\r\n\r\n") != std::string::npos) ||
                    got[i].rfind("HTTP/1.1 503", 0) == 0;
                if (whole || read == 0 || (read < 0 && errno != EAGAIN))
                    close_at(i);
            }
        }
        for (size_t i = 0; i < sockets.size(); ++i) {
            answered += got[i].rfind("HTTP/1.1 ", 0) == 0;
            if (sockets[i].fd >= 0)
                ::close(sockets[i].fd);
        }
        done += wave;
    }
    return answered;
}

// A burst from a child process while this one's event loop serves it; the server lets the closed
// connections go in its own turns of the event loop afterwards.
int burst(quint16 port, int count)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const int answered = client_bursts(port, count);
        const bool written = ::write(channel[1], &answered, sizeof answered) == sizeof answered;
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    int answered = 0;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) != child)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (::read(channel[0], &answered, sizeof answered) != sizeof answered)
            answered = 0;
    }
    ::close(channel[0]);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return answered;
}

// The resident memory (all, and anonymous) and the heap in use of the server's process (the clients run
// in another) before and after two bursts of 10,000 connections at the editor's preview server (its
// bound and refusal as the preview sets them), beside a plain server answering the same page (the
// anchor); "answered" counts the connections that got a reply.
void measure_bursts(benchmark::State& state, quint16 port)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        const double before = zv_bench_memory_mib("VmRSS:");
        const double anon_before = zv_bench_memory_mib("RssAnon:");
        const double heap_before = zv_bench_heap_mib();
        const int first = burst(port, count);
        const double after_one = zv_bench_memory_mib("VmRSS:");
        const double heap_one = zv_bench_heap_mib();
        const int second = burst(port, count);
        const double after_two = zv_bench_memory_mib("VmRSS:");
        state.counters["rss_before_mib"] = before;
        state.counters["rss_after_one_mib"] = after_one;
        state.counters["rss_after_two_mib"] = after_two;
        // Of the resident memory, what is not the program's and libraries' pages read from their files.
        state.counters["anon_before_mib"] = anon_before;
        state.counters["anon_after_two_mib"] = zv_bench_memory_mib("RssAnon:");
        // What the server's own trim left for a trim of the whole heap to give back.
        malloc_trim(0);
        state.counters["anon_trimmed_mib"] = zv_bench_memory_mib("RssAnon:");
        state.counters["heap_before_mib"] = heap_before;
        state.counters["heap_after_one_mib"] = heap_one;
        state.counters["heap_after_two_mib"] = zv_bench_heap_mib();
        state.counters["answered"] = first + second;
        state.counters["connections"] = 2.0 * count;
    }
}

void preview_bursts(benchmark::State& state)
{
    zv_edit editor(nullptr, QStringLiteral("<application_title>Bench</application_title>"), QString());
    editor.m_publish->m_build.file_names = QStringList{QStringLiteral("/page.html")};
    editor.m_publish->m_build.file_data = QList<QByteArray>{page(16)};
    auto* server = new zv_server(editor.m_publish);
    server->listen_loopback(0);
    server->m_wait_for_end = false;
    server->m_connection_cap = zv_publish::max_connections;
    server->m_refusal = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    measure_bursts(state, server->serverPort());
}

void static_bursts(benchmark::State& state)
{
    const QByteArray body = page(16);
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [&]() {
        while (QTcpSocket* peer = server.nextPendingConnection()) {
            QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QTcpSocket::readyRead, [peer, &body]() {
                if (!peer->readAll().contains("\r\n\r\n"))
                    return;
                peer->write("HTTP/1.1 200 OK\r\nContent-type: text/html\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                peer->disconnectFromHost();
            });
        }
    });
    measure_bursts(state, server.serverPort());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    for (int64_t screens : zv_bench_sizes({5, 50, 500})) {
        benchmark::RegisterBenchmark("publish_preview", publish_preview)
            ->Arg(screens)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
        benchmark::RegisterBenchmark("build_alone", build_alone)
            ->Arg(screens)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
    }
    for (int64_t kib : zv_bench_sizes({16, 256, 2048})) {
        benchmark::RegisterBenchmark("serve_from_editor", serve_from_editor)
            ->Arg(kib)
            ->Unit(benchmark::kMicrosecond)
            ->Complexity(benchmark::oN);
        benchmark::RegisterBenchmark("serve_static", serve_static)
            ->Arg(kib)
            ->Unit(benchmark::kMicrosecond)
            ->Complexity(benchmark::oN);
    }
    const int64_t connections = zv_bench_smoke() ? 600 : 10000;
    benchmark::RegisterBenchmark("preview_bursts", preview_bursts)
        ->Arg(connections)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("static_bursts", static_bursts)
        ->Arg(connections)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("post_largest_form", post_largest_form)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("post_static", post_static)->Unit(benchmark::kMillisecond);
    // The editor's own screens of text at a large content's size: 30 text objects a screen, the
    // default style with its background picture scaled to the screen.
    // ZV_BENCH_TEXT_SCREENS sets another size (20,000 shows that a large content's preview ends).
    const int64_t text_screens = qEnvironmentVariableIsSet("ZV_BENCH_TEXT_SCREENS")
                                     ? qEnvironmentVariableIntValue("ZV_BENCH_TEXT_SCREENS")
                                 : zv_bench_smoke() ? 50
                                                    : 2000;
    benchmark::RegisterBenchmark("publish_preview_text", publish_preview)
        ->Arg(-text_screens)
        ->Iterations(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("build_alone_text", build_alone)
        ->Arg(-text_screens)
        ->Iterations(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const int result = zv_bench_run_with_ratios(argc, argv,
                                                {{"publish_preview", "build_alone"},
                                                 {"publish_preview_text", "build_alone_text"},
                                                 {"serve_from_editor", "serve_static"},
                                                 {"post_largest_form", "post_static"},
                                                 {"preview_bursts", "static_bursts"}},
                                                {{"publish_preview", "build_alone"}});
    publishings().clear();
    zv_modal::set_handler(nullptr);
    return result;
}
