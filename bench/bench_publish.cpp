// The editor's preview web server: a built page served from memory over loopback, one request after
// another on a kept connection, beside a plain static server answering the same bytes (the anchor).
#include "zv_bench.h"
#include "zv_bench_ratios.h"
#include "zv_edit.h"
#include "zv_server.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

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
    editor.m_build.file_names = QStringList{QStringLiteral("/page.html")};
    editor.m_build.file_data = QList<QByteArray>{page(int(state.range(0)))};
    auto* server = new zv_server(&editor);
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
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
    return zv_bench_run_with_ratios(argc, argv, {{"serve_from_editor", "serve_static"}});
}
