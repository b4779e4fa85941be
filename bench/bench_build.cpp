// A whole build run of 5, 50 and 500 screens with 20 objects each, from the "start" message to the
// build_finished message written to a listening editor: time and peak memory per run (both must grow
// linearly with the screens; peak_per_built is the peak over the size of the built files), beside the
// anchor of copying the same built files with cp -r, with ratios and growth. ZV_BENCH_SMOKE=1 runs 5
// screens only.
#include "zv_bench_ratios.h"
#include "zv_main_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <string>

namespace {

const int objects_per_screen = 20;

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

long peak_rss_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// Freed heap goes back to the system first, or a run would reuse what the one before left and its peak
// would show only what it needed beyond that.
void reset_peak_rss()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The editor's end of the link: accepts the build program and drops what it sends. It reads in a thread of
// its own, as the editor, a process of its own, reads while the build program writes.
quint16 editor_port()
{
    static quint16 port = [] {
        auto* thread = new QThread;
        auto* server = new QTcpServer;
        server->moveToThread(thread);
        QObject::connect(server, &QTcpServer::newConnection, server, [server] {
            while (QTcpSocket* socket = server->nextPendingConnection()) {
                // Read and dropped a little at a time: the editor's memory is not the build program's.
                socket->setReadBufferSize(64 * 1024);
                QObject::connect(socket, &QIODevice::readyRead, socket, [socket] {
                    char chunk[16 * 1024];
                    while (socket->read(chunk, sizeof(chunk)) > 0) {
                    }
                });
            }
        });
        std::promise<quint16> listening;
        QObject::connect(thread, &QThread::started, server, [server, &listening] {
            server->listen(QHostAddress::LocalHost, 0);
            listening.set_value(server->serverPort());
        });
        thread->start();
        return listening.get_future().get();
    }();
    return port;
}

// One build against a listening editor; the application object keeps the built files.
std::unique_ptr<zv_main_app> run_build(const QByteArray& frame)
{
    auto app = std::make_unique<zv_main_app>(editor_port());
    app->msg_received(frame);
    return app;
}

QByteArray frame_of(int screens)
{
    zv_encrypt cipher;
    cipher.initialize();
    return QByteArrayLiteral("<zv_message>") + cipher.encrypt_string(start_of(screens)).toUtf8() +
           QByteArrayLiteral("</zv_message><zvend>");
}

void BM_build(benchmark::State& state)
{
    const int screens = int(state.range(0));
    const QByteArray frame = frame_of(screens);
    long peak = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset_peak_rss();
        const long before = peak_rss_kib();
        state.ResumeTiming();
        const auto app = run_build(frame);
        state.PauseTiming();
        peak = qMax(peak, peak_rss_kib() - before);
        bytes = 0;
        for (const QByteArray& data : app->built_file_data) {
            bytes += data.size();
        }
        state.ResumeTiming();
    }
    state.counters["screens"] = screens;
    state.counters["peak_growth_MiB"] = double(peak) / 1024.0;
    state.counters["built_MiB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["peak_per_built"] = bytes > 0 ? double(peak) * 1024.0 / double(bytes) : 0;
    state.SetComplexityN(screens);
}

// The floor: copying the same built files as they lie on disk.
void BM_copy_floor(benchmark::State& state)
{
    const int screens = int(state.range(0));
    QTemporaryDir folder;
    {
        const auto app = run_build(frame_of(screens));
        for (int i = 0; i < app->built_file_names.size(); ++i) {
            const QString path = folder.path() + QStringLiteral("/site/") + app->built_file_names.at(i);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(app->built_file_data.at(i));
            }
        }
    }
    const std::string command = "cp -r '" + folder.path().toStdString() + "/site' '" +
                                folder.path().toStdString() + "/copy' && rm -rf '" +
                                folder.path().toStdString() + "/copy'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cp failed");
            break;
        }
    }
    state.counters["screens"] = screens;
    state.SetComplexityN(screens);
}

} // namespace

BENCHMARK(BM_build)->ArgsProduct({zv_bench_sizes({5, 50, 500})})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copy_floor)->ArgsProduct({zv_bench_sizes({5, 50, 500})})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    return zv_bench_run_with_ratios(argc, argv, {{"BM_build", "BM_copy_floor"}});
}
