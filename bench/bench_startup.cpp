// Start-up of the real client to a shown, responsive main window on the personal database, beside the
// floor: a bare Qt Widgets program that only opens a main window; the ratio follows the figures. Both are
// timed from the process start to the first answer on their local port, which comes only once the window is
// up and the event loop runs.
#include "zv_bench_ratios.h"
#include "zv_encrypt.h"
#include "zv_string.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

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
    QByteArray probe;

    s_installation()
    {
        const QString source = QStringLiteral(ZV_BINARY_DIR "/Resources/");
        QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString target = root.path() + QStringLiteral("/Resources/") + path.mid(source.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(path, target);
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
        zv_encrypt cipher;
        cipher.initialize();
        probe = "<zv_message>" +
                cipher.encrypt_string(QStringLiteral("<cmd>editor_starting</cmd>")).toUtf8() +
                "</zv_message><zvend>";
    }
};

// Starts the program and returns the milliseconds until it answers on the port; -1 when it never does.
double time_to_answer(const QString& program, const QStringList& arguments, const QString& home, quint16 port,
                      const QByteArray& probe)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double elapsed = -1;
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForConnected(50)) {
            QThread::msleep(2);
            continue;
        }
        socket.write(probe);
        if (socket.waitForReadyRead(5000) && !socket.readAll().isEmpty()) {
            elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.kill();
    process.waitForFinished();
    return elapsed;
}

void run(benchmark::State& state, bool editor)
{
    s_installation installation;
    const QString home = installation.root.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    const QString program = editor ? installation.root.path() + QStringLiteral("/bin/zv4editor")
                                   : QCoreApplication::applicationFilePath();
    const QStringList arguments =
        editor ? QStringList()
               : QStringList{QStringLiteral("--floor-window"), QString::number(installation.port)};
    // The first start makes the personal database; the figures are of the starts after it.
    time_to_answer(program, arguments, home, installation.port, installation.probe);
    for (auto _ : state) {
        const double ms = time_to_answer(program, arguments, home, installation.port, installation.probe);
        if (ms < 0) {
            state.SkipWithError("the program did not answer");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_floor_window(benchmark::State& state)
{
    run(state, false);
}

void BM_editor_startup(benchmark::State& state)
{
    run(state, true);
}

// The floor: a bare main window and a server that answers once the event loop runs.
int floor_window(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1130, 870);
    window.show();
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, static_cast<quint16>(QString::fromLatin1(argv[2]).toUInt()));
    QObject::connect(&server, &QTcpServer::newConnection, [&server]() {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket]() { socket->write("<zvend>"); });
    });
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 2 && QString::fromLatin1(argv[1]) == QLatin1String("--floor-window"))
        return floor_window(argc, argv);
    QCoreApplication app(argc, argv);
    const int iterations = zv_bench_smoke() ? 1 : 10;
    benchmark::RegisterBenchmark("floor_window", BM_floor_window)
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editor_startup", BM_editor_startup)
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    return zv_bench_run_with_ratios(argc, argv, {{"editor_startup", "floor_window"}});
}
