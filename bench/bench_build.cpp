// The whole bin/zv4build process building 5, 50 and 500 screens with 20 objects each, started as the
// editor starts it, from its start to the build_finished message on a listening editor: its own processor
// time, its wall time and its peak memory (peak_per_built: the peak over the size of the built files),
// beside the anchor of `cp -r` alone of the same built files as they lie on disk (no shell, the removal of
// the copy outside the figure). Both run through bin/zv_bench_child, which reports the child's own
// processor time and peak. Ratios and growth follow the figures. ZV_BENCH_SMOKE=1 runs 5 screens only.
#include "zv_bench_child.h"
#include "zv_bench_ratios.h"
#include "zv_local_message.h"
#include "zv_main_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

const int objects_per_screen = 20;
const QString build_program = QStringLiteral(ZV_BINARY_DIR "/bin/zv4build");

QString object(int screen, int n)
{
    const QString id = QStringLiteral("zv_object-%1-%2").arg(screen).arg(n);
    QString data;
    switch (n % 5) {
    case 0:
        data = QStringLiteral("<otype>1</otype><zvml>0<zvs>0<zvs>Question %1 of screen %2</zvml>")
                   .arg(n)
                   .arg(screen);
        break;
    case 1:
        data = QStringLiteral("<otype>4</otype><mark_if_selected>100</mark_if_selected>");
        break;
    case 2:
        data = QStringLiteral(
            "<otype>7</otype><marks_array>Red<q3m>0<z6v>Blue<q3m>100<z6v>Green<q3m>50</marks_array>");
        break;
    case 3:
        data = QStringLiteral(
            "<otype>8</otype><field_type>1</field_type><marks_array>Paris<q3m>100</marks_array>");
        break;
    default:
        data = QStringLiteral("<otype>2</otype><name>box</name>");
        break;
    }
    return QLatin1Char('<') + id + QLatin1Char('>') + data +
           QStringLiteral("<position><left>%1</left><top>%2</top></position>").arg(n * 10).arg(n * 20) +
           QStringLiteral("</") + id + QLatin1Char('>');
}

QString start_of(int screens)
{
    QStringList files;
    QStringList list;
    for (int s = 0; s < screens; ++s) {
        QString objects;
        for (int n = 0; n < objects_per_screen; ++n) {
            objects += object(s, n);
        }
        files.append(
            QStringLiteral("<zvid>s%1</zvid><screen_id>Screen %1</screen_id><object_list>%2</object_list>")
                .arg(s)
                .arg(objects));
        list.append(QStringLiteral("s%1").arg(s));
    }
    return QStringLiteral("<cmd>start</cmd><zv_all_files>") + files.join(QStringLiteral("zvv66qk")) +
           QStringLiteral("</zv_all_files><zv_content_record><name>Bench</name><screen_list>") +
           list.join(QLatin1Char(',')) +
           QStringLiteral("</screen_list></zv_content_record><publish_type>3</publish_type>");
}

QByteArray frame_of(int screens)
{
    zv_encrypt cipher;
    cipher.initialize();
    return zv_local_message::frame(cipher.encrypt_string(start_of(screens)).toUtf8());
}

// The built files of a build in process, written as they lie on disk under `folder`; their size.
qint64 write_built_files(int screens, const QString& folder)
{
    QTcpServer editor;
    editor.listen(QHostAddress::LocalHost, 0);
    zv_main_app app(editor.serverPort());
    app.msg_received(frame_of(screens));
    qint64 bytes = 0;
    for (int i = 0; i < app.built_file_names.size(); ++i) {
        const QString path = folder + QLatin1Char('/') + app.built_file_names.at(i);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(app.built_file_data.at(i));
        bytes += app.built_file_data.at(i).size();
    }
    return bytes;
}

struct s_run
{
    bool ok = false;
    double wall_ms = 0;
    s_child_figures child;
};

// Runs `program` through the figures helper until it ends; `until_ms`, where set, gives the wall time's
// end (a moment the caller notes while the event loop runs), else the program's end counts.
s_run run_child(const QString& program, const QStringList& arguments, const QString& folder,
                const std::function<void(QElapsedTimer&, qint64&)>& started = nullptr)
{
    const QString figures = folder + QStringLiteral("/figures.txt");
    QProcess process;
    process.setWorkingDirectory(QFileInfo(build_program).absolutePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZV_BUILD_TOKEN"), QStringLiteral("bench"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    qint64 end = -1;
    if (started)
        started(clock, end);
    clock.start();
    process.start(zv_bench_child_program(), zv_bench_child_arguments(figures, program, arguments));
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 120000)
        process.waitForFinished(1) || (QCoreApplication::processEvents(), false);
    if (end < 0)
        end = clock.nsecsElapsed();
    s_run run;
    run.wall_ms = double(end) / 1e6;
    run.child = zv_bench_read_child(figures);
    run.ok = run.child.ok && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

// The editor's end of the link: hands the start message on build_ready, notes when build_finished is in
// (the wall time's end) and answers it with close_down, as the editor does.
struct s_editor
{
    QTcpServer server;
    QByteArray start;
    QByteArray received;
    zv_encrypt cipher;
    QElapsedTimer* clock = nullptr;
    qint64* finished_at = nullptr;

    explicit s_editor(const QByteArray& start_frame) : start(start_frame)
    {
        cipher.initialize();
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this]() {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket]() { read(socket); });
        });
    }

    void read(QTcpSocket* socket)
    {
        const QByteArray end = zv_local_message::end_marker.toUtf8();
        received += socket->readAll();
        for (int at = received.indexOf(end); at >= 0; at = received.indexOf(end)) {
            const qint64 arrived = clock->nsecsElapsed();
            const QByteArray frame = received.left(at + end.size());
            received.remove(0, at + end.size());
            const int open = frame.indexOf("<zv_message>") + 12;
            const QString command =
                zv_string(cipher.decrypt_to_string(frame.mid(open, frame.indexOf("</zv_message>") - open)))
                    .get_string(QStringLiteral("cmd"));
            if (command == QLatin1String("build_ready")) {
                socket->write(start);
            } else if (command == QLatin1String("build_finished") ||
                       command == QLatin1String("build_failed")) {
                *finished_at = command == QLatin1String("build_finished") ? arrived : -2;
                socket->write(zv_local_message::frame(cipher.encrypt_array("<cmd>close_down</cmd>")));
            }
        }
    }
};

std::map<int, qint64>& built_bytes()
{
    static std::map<int, qint64> bytes;
    return bytes;
}

void build_process(benchmark::State& state, bool cpu)
{
    const int screens = int(state.range(0));
    QTemporaryDir folder;
    s_editor editor(frame_of(screens));
    const QStringList arguments{QString::number(editor.server.serverPort()), folder.path() + "/logs/"};
    double peak = 0;
    for (auto _ : state) {
        qint64 finished_at = -1;
        const s_run run =
            run_child(build_program, arguments, folder.path(), [&](QElapsedTimer& clock, qint64&) {
                editor.clock = &clock;
                editor.finished_at = &finished_at;
            });
        if (!run.ok || finished_at < 0) {
            state.SkipWithError("the build program gave no result");
            break;
        }
        state.SetIterationTime((cpu ? run.child.cpu_ms() : double(finished_at) / 1e6) / 1000.0);
        peak = std::max(peak, run.child.peak_mib);
    }
    if (!built_bytes().count(screens)) {
        QTemporaryDir site;
        built_bytes()[screens] = write_built_files(screens, site.path());
    }
    const double built_mib = double(built_bytes()[screens]) / (1024.0 * 1024.0);
    state.counters["screens"] = screens;
    state.counters["peak_MiB"] = peak;
    state.counters["built_MiB"] = built_mib;
    state.counters["peak_per_built"] = built_mib > 0 ? peak / built_mib : 0;
}

// The anchor: cp -r of the same built files, started directly.
void copy_floor(benchmark::State& state, bool cpu)
{
    const int screens = int(state.range(0));
    QTemporaryDir folder;
    const QString site = folder.path() + QStringLiteral("/site");
    const QString copy = folder.path() + QStringLiteral("/copy");
    built_bytes()[screens] = write_built_files(screens, site);
    for (auto _ : state) {
        const s_run run = run_child(QStringLiteral("cp"), {QStringLiteral("-r"), site, copy}, folder.path());
        if (!run.ok) {
            state.SkipWithError("cp failed");
            break;
        }
        state.SetIterationTime((cpu ? run.child.cpu_ms() : run.wall_ms) / 1000.0);
        state.PauseTiming();
        QDir(copy).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["screens"] = screens;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    for (const bool cpu : {true, false}) {
        const std::string how = cpu ? "_cpu" : "_wall";
        for (int64_t screens : zv_bench_sizes({5, 50, 500})) {
            benchmark::RegisterBenchmark(("build_process" + how).c_str(),
                                         [cpu](benchmark::State& state) { build_process(state, cpu); })
                ->Arg(screens)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("copy" + how).c_str(),
                                         [cpu](benchmark::State& state) { copy_floor(state, cpu); })
                ->Arg(screens)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"build_process_cpu", "copy_cpu"}, {"build_process_wall", "copy_wall"}});
}
