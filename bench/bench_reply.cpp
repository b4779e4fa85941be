// One large station reply of 1, 10 and 50 MB enciphered, or of 10 and 200 MB in the plain mode,
// arriving over loopback in 64 KiB pieces, as a logged-on connection reassembles, deciphers and hands
// it to the pages: the peak memory beside the reply's size, the longest event-loop stall while the
// pieces arrive and until the reply is handled, and the time from its last byte to its handling.
// The time reported runs from the first piece written to the reply handled, beside a plain socket
// reading the same bytes in the same pieces (the anchor), with the ratio and its growth.
// ZV_BENCH_SMOKE=1 runs the smallest sizes only.
#include "zv_bench_ratios.h"
#include "zv_connect.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

constexpr int k_piece = 64 * 1024;

QList<unsigned char> session_key(int length, int seed)
{
    QList<unsigned char> key;
    for (int i = 0; i < length; ++i)
        key << static_cast<unsigned char>((i * 37 + seed * 11 + 5) % 256);
    return key;
}

// A reply of about `bytes` on the wire: the page data of a log-files answer, enciphered or plain.
QByteArray make_reply(const zv_encrypt& cipher, const QList<unsigned char>& key_a,
                      const QList<unsigned char>& key_b, qint64 bytes, bool encrypted)
{
    // Twice Base64: the body is about 16/9 of its plain text.
    const int plain = int(encrypted ? bytes * 9 / 16 : bytes);
    QByteArray text;
    text.reserve(plain + 64);
    text += "<zv_msg><cmd>ed_log_request</cmd><log_files>";
    for (int i = 0; text.size() < plain; ++i)
        text += char('a' + (i * 7 + i / 26) % 26);
    text += "</log_files></zv_msg>";
    if (!encrypted)
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + text + "<zv_ed_end>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n<zv_msg>" +
           cipher.encrypt(text, key_a, key_b) + "</zv_msg><zv_ed_end>";
}

struct s_figures
{
    double peak_ratio = 0;
    double receive_stall_ms = 0;
    double longest_stall_ms = 0;
    double longest_stall_cpu_ms = 0;
    double reply_ms = 0;
    double whole_s = 0; // from the first piece written to the reply handled
    bool handled = false;
};

// The station's side: writes the bytes to the peer in pieces, one each turn of the event loop, while
// the peer keeps up.
class piece_writer
{
public:
    explicit piece_writer(const QByteArray& bytes) : m_bytes(bytes)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { write_piece(); });
    }

    void start(QTcpSocket* peer, QElapsedTimer& clock)
    {
        m_peer = peer;
        m_clock = &clock;
        m_timer.start();
    }

    qint64 first_written_at = -1;
    qint64 last_written_at = -1;

private:
    void write_piece()
    {
        if (!m_peer || m_written >= m_bytes.size() || m_peer->bytesToWrite() > 4 * k_piece)
            return;
        if (first_written_at < 0)
            first_written_at = m_clock->nsecsElapsed();
        const int size = qMin(k_piece, int(m_bytes.size()) - m_written);
        m_peer->write(m_bytes.constData() + m_written, size);
        m_written += size;
        if (m_written >= m_bytes.size())
            last_written_at = m_clock->nsecsElapsed();
    }

    const QByteArray& m_bytes;
    QPointer<QTcpSocket> m_peer;
    QElapsedTimer* m_clock = nullptr;
    QTimer m_timer;
    int m_written = 0;
};

s_figures receive_once(const QByteArray& reply, const QString& folder, bool encrypted)
{
    s_figures figures;
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    auto connection = std::make_unique<zv_connect>(
        nullptr,
        "<connection_id>b</connection_id><connection_name>Bench</connection_name><address>127.0.0.1"
        "</address><port>" +
            QString::number(server.serverPort()) + "</port><username>b</username><password>b</password>",
        1, folder,
        QString(encrypted ? "" : "<zv_use_editor_encryption>0</zv_use_editor_encryption>") +
            "<connected_label>Connected</connected_label>");
    connection->m_state = cs_connected;
    connection->m_user_type = 4;
    connection->m_session_keys_set = true;
    connection->m_session_key_a = session_key(60, 1);
    connection->m_session_key_b = session_key(70, 2);
    connection->m_reply_deadline = QDateTime::currentDateTime().addSecs(300);
    connection->m_receive_cap = 256 * 1024 * 1024;

    QElapsedTimer handled_clock;
    qint64 handled_at = -1;
    QObject::connect(connection.get(), &zv_connect::data_available_signal, [&](QString type, QString) {
        if (type == "log_files") {
            handled_at = handled_clock.nsecsElapsed();
            figures.handled = true;
        }
    });

    // The station writes one piece each turn of the event loop; the ticks show how long the client
    // held it between pieces.
    QPointer<QTcpSocket> peer;
    piece_writer writer(reply);
    qint64& last_written_at = writer.last_written_at;
    QObject::connect(&server, &QTcpServer::newConnection, [&]() {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&]() {
            peer->readAll();
            writer.start(peer, handled_clock);
        });
    });

    qint64 longest_tick_gap = 0;
    qint64 longest_gap = 0;
    qint64 last_tick = -1;
    qint64 last_tick_cpu = 0;
    qint64 longest_gap_cpu = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        const qint64 now = handled_clock.nsecsElapsed();
        const qint64 now_cpu = zv_bench_thread_cpu_ns();
        if (last_tick >= 0)
            longest_gap_cpu = qMax(longest_gap_cpu, now_cpu - last_tick_cpu);
        last_tick_cpu = now_cpu;
        // Gaps while the pieces still arrive; the gap that ends with the handled reply is its own figure.
        if (last_tick >= 0 && last_written_at < 0)
            longest_tick_gap = qMax(longest_tick_gap, now - last_tick);
        if (last_tick >= 0)
            longest_gap = qMax(longest_gap, now - last_tick);
        last_tick = now;
    });

    const double base_mib = zv_bench_memory_mib("VmRSS:");
    zv_bench_reset_peak();
    handled_clock.start();
    ticker.start();
    connection->send("<cmd>ed_log_request</cmd>", 20000);
    QElapsedTimer limit;
    limit.start();
    while (!figures.handled && limit.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The gap that ends with the handled reply counts too: one more tick closes it.
    const qint64 handled_tick = handled_clock.nsecsElapsed();
    if (last_tick >= 0) {
        longest_gap = qMax(longest_gap, handled_tick - last_tick);
        longest_gap_cpu = qMax(longest_gap_cpu, zv_bench_thread_cpu_ns() - last_tick_cpu);
    }
    const double peak_mib = zv_bench_peak_mib();
    figures.peak_ratio = (peak_mib - base_mib) * 1024.0 * 1024.0 / double(reply.size());
    figures.receive_stall_ms = double(longest_tick_gap) / 1e6;
    figures.longest_stall_ms = double(longest_gap) / 1e6;
    figures.longest_stall_cpu_ms = double(longest_gap_cpu) / 1e6;
    figures.reply_ms = last_written_at < 0 || handled_at < 0 ? 0 : double(handled_at - last_written_at) / 1e6;
    figures.whole_s = writer.first_written_at < 0 || handled_at < 0
                          ? 0
                          : double(handled_at - writer.first_written_at) / 1e9;
    return figures;
}

// The anchor: a plain socket reads the same bytes, written the same way, into one buffer.
void socket_read(benchmark::State& state)
{
    const QByteArray bytes(int(state.range(0) * 1000 * 1000), 'a');
    for (auto _ : state) {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QTcpSocket client;
        QByteArray received;
        QElapsedTimer clock;
        qint64 read_at = -1;
        QObject::connect(&client, &QTcpSocket::readyRead, [&]() {
            received += client.readAll();
            if (received.size() >= bytes.size() && read_at < 0)
                read_at = clock.nsecsElapsed();
        });
        piece_writer writer(bytes);
        QPointer<QTcpSocket> peer;
        QObject::connect(&server, &QTcpServer::newConnection, [&]() {
            peer = server.nextPendingConnection();
            writer.start(peer, clock);
        });
        clock.start();
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QElapsedTimer limit;
        limit.start();
        while (read_at < 0 && limit.elapsed() < 300000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (read_at < 0 || writer.first_written_at < 0) {
            state.SkipWithError("the bytes did not arrive");
            return;
        }
        state.SetIterationTime(double(read_at - writer.first_written_at) / 1e9);
    }
}

void reply_path(benchmark::State& state, bool encrypted)
{
    static QTemporaryDir home;
    const QString folder = home.path() + "/data/";
    QDir().mkpath(folder);
    zv_encrypt cipher;
    cipher.initialize();
    const qint64 megabytes = state.range(0);
    const QByteArray reply =
        make_reply(cipher, session_key(60, 1), session_key(70, 2), megabytes * 1000 * 1000, encrypted);
    s_figures worst;
    for (auto _ : state) {
        const s_figures figures = receive_once(reply, folder, encrypted);
        if (!figures.handled) {
            state.SkipWithError("the reply was not handled");
            return;
        }
        worst.peak_ratio = qMax(worst.peak_ratio, figures.peak_ratio);
        worst.receive_stall_ms = qMax(worst.receive_stall_ms, figures.receive_stall_ms);
        worst.longest_stall_ms = qMax(worst.longest_stall_ms, figures.longest_stall_ms);
        worst.longest_stall_cpu_ms = qMax(worst.longest_stall_cpu_ms, figures.longest_stall_cpu_ms);
        worst.reply_ms = qMax(worst.reply_ms, figures.reply_ms);
        state.SetIterationTime(figures.whole_s);
    }
    state.counters["reply_mb"] = double(reply.size()) / 1e6;
    state.counters["peak_x_reply"] = worst.peak_ratio;
    state.counters["stall_ms_between_pieces"] = worst.receive_stall_ms;
    state.counters["longest_stall_ms"] = worst.longest_stall_ms;
    state.counters["longest_stall_cpu_ms"] = worst.longest_stall_cpu_ms;
    state.counters["finished_reply_ms"] = worst.reply_ms;
}

// A log-on reply is deciphered with the default keys: the peak beside its ciphertext shows whether the
// ciphertext is deciphered in its own buffer or copied first.
void default_keys_decipher(benchmark::State& state)
{
    zv_encrypt cipher;
    cipher.initialize();
    const qint64 megabytes = state.range(0);
    QByteArray plain(int(megabytes * 1000 * 1000 * 9 / 16), 'a');
    double worst = 0;
    for (auto _ : state) {
        QByteArray ciphertext = cipher.encrypt_array(plain);
        const double size = double(ciphertext.size());
        const double base_mib = zv_bench_memory_mib("VmRSS:");
        zv_bench_reset_peak();
        const QByteArray result = cipher.decrypt_to_array(std::move(ciphertext));
        worst = qMax(worst, (zv_bench_peak_mib() - base_mib) * 1024.0 * 1024.0 / size);
        benchmark::DoNotOptimize(result.size());
    }
    state.counters["ciphertext_mb"] = double(megabytes);
    state.counters["extra_peak_x_ciphertext"] = worst;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    for (const int64_t size : zv_bench_sizes({1, 10, 50}))
        benchmark::RegisterBenchmark("reply_path", reply_path, true)
            ->Arg(size)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    for (const int64_t size : zv_bench_sizes({10, 200}))
        benchmark::RegisterBenchmark("plain_reply_path", reply_path, false)
            ->Arg(size)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    std::vector<int64_t> read_sizes = zv_bench_sizes({1, 10, 50});
    for (const int64_t size : zv_bench_sizes({10, 200}))
        if (std::find(read_sizes.begin(), read_sizes.end(), size) == read_sizes.end())
            read_sizes.push_back(size);
    for (const int64_t size : read_sizes)
        benchmark::RegisterBenchmark("socket_read", socket_read)
            ->Arg(size)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    for (const int64_t size : zv_bench_sizes({10, 90}))
        benchmark::RegisterBenchmark("default_keys_decipher", default_keys_decipher)
            ->Arg(size)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"reply_path", "socket_read"}, {"plain_reply_path", "socket_read"}});
}
