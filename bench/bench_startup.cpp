// Start-up of the real client to its painted main window on the personal database, beside the anchor: a
// minimal Qt Widgets program (bench_floor_window) that shows a main window. Both are timed from the process
// start to the end of their first main window's first paint, which a preloaded library reports
// (zv_bench_first_paint); the ratio follows the figures.
#include "zv_bench_ratios.h"
#include "zv_string.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <string>

namespace {

quint16 free_port()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// A throw-away installation of the client with ports and a home folder of its own.
struct s_installation
{
    QTemporaryDir root;
    quint16 port = 0;

    s_installation()
    {
        // The data and the modules loaded at run time (lib/), as an installation holds them.
        for (const QString& folder : {QStringLiteral("/Resources/"), QStringLiteral("/lib/")}) {
            const QString source = QStringLiteral(ZV_BINARY_DIR) + folder;
            QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                const QString target = root.path() + folder + path.mid(source.size());
                QDir().mkpath(QFileInfo(target).path());
                QFile::copy(path, target);
            }
        }
        QDir().mkpath(root.path() + QStringLiteral("/bin"));
        QFile::copy(QStringLiteral(ZV_BINARY_DIR "/bin/zv4editor"),
                    root.path() + QStringLiteral("/bin/zv4editor"));
        port = free_port();
        zv_string(QStringLiteral(
                      "<local_server_port>%1</local_server_port><local_preview_port>%2</local_preview_port>")
                      .arg(port)
                      .arg(port + 1))
            .save_file(root.path() + QStringLiteral("/Resources/ports.txt"));
        QDir::setCurrent(root.path() + QStringLiteral("/bin"));
    }
};

// The figures of a start to the painted window; wall_ms < 0 when it never painted.
struct s_start
{
    double wall_ms = -1;
    double cpu_ms = 0;   // the process's processor time, all its threads
    double peak_mib = 0; // its peak resident memory
};

// What /proc says of a running process: its processor time (all its threads) and peak memory.
void read_process(qint64 pid, s_start& start)
{
    // Each thread's time on a processor in ns, the first figure of its schedstat (finer than stat's ticks).
    QDirIterator threads(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    qint64 ns = 0;
    while (threads.hasNext()) {
        QFile schedstat(threads.next() + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            ns += schedstat.readAll().split(' ').first().toLongLong();
    }
    start.cpu_ms = double(ns) / 1e6;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                start.peak_mib = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
}

// Starts the program with the first-paint library preloaded and measures it until its first main
// window has painted.
s_start time_to_paint(const QString& program, const QString& home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("LD_PRELOAD"),
                       QStringLiteral(ZV_BINARY_DIR "/bench/bin/libzv_bench_first_paint.so"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, QStringList());
    s_start start;
    QByteArray said;
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(100))
            continue;
        said += process.readAllStandardOutput();
        if (said.contains("zv_first_paint\n")) {
            start.wall_ms = double(clock.nsecsElapsed()) / 1e6;
            read_process(process.processId(), start);
            break;
        }
    }
    process.kill();
    process.waitForFinished();
    return start;
}

// The wall time as the figure, or (`cpu`) the process's processor time.
void run(benchmark::State& state, bool editor, bool cpu)
{
    s_installation installation;
    const QString home = installation.root.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    const QString program = editor ? installation.root.path() + QStringLiteral("/bin/zv4editor")
                                   : QStringLiteral(ZV_BINARY_DIR "/bench/bin/bench_floor_window");
    // The first start makes the personal database; the figures are of the starts after it.
    time_to_paint(program, home);
    // A start that fails (a loaded machine) is tried again, and counted, rather than voiding the figure.
    int failed = 0;
    double peak = 0;
    for (auto _ : state) {
        s_start start;
        for (int attempt = 0; attempt < 3 && start.wall_ms < 0; ++attempt) {
            start = time_to_paint(program, home);
            failed += start.wall_ms < 0 ? 1 : 0;
        }
        if (start.wall_ms < 0) {
            state.SkipWithError("the program painted no window");
            break;
        }
        state.SetIterationTime((cpu ? start.cpu_ms : start.wall_ms) / 1000.0);
        peak = std::max(peak, start.peak_mib);
    }
    state.counters["failed_starts"] = failed;
    state.counters["peak_MiB"] = peak;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int iterations = zv_bench_smoke() ? 1 : 10;
    for (const bool cpu : {false, true}) {
        const std::string how = cpu ? "_cpu" : "";
        for (const bool editor : {false, true})
            benchmark::RegisterBenchmark(((editor ? "editor_startup" : "floor_window") + how).c_str(),
                                         [editor, cpu](benchmark::State& state) { run(state, editor, cpu); })
                ->UseManualTime()
                ->Iterations(iterations)
                ->Unit(benchmark::kMillisecond);
    }
    return zv_bench_run_with_ratios(
        argc, argv, {{"editor_startup", "floor_window"}, {"editor_startup_cpu", "floor_window_cpu"}});
}
