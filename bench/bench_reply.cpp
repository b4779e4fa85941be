// One large station reply of 1, 10 and 50 MB enciphered, or of 10 and 200 MB in the plain mode,
// arriving over loopback in 64 KiB pieces, as a logged-on connection reassembles, deciphers and hands
// it to the pages: the peak memory beside the reply's size, the longest event-loop stall while the
// pieces arrive and until the reply is handled, and the time from its last byte to its handling.
// The time reported runs from the first piece written to the reply handled, beside a plain socket
// reading the same bytes in the same pieces (the anchor), with the ratio and its growth.
// A flood of 2,000 and 50,000 small pushes, written by a station as fast as the client's socket takes
// them: the frames taken a second, beside the anchor reading the same bytes, and the longest stretch
// for which the event loop did not turn.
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

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A connection logged on to the station listening at server, its session keys in use (or the plain
// mode), that takes whatever the station writes.
std::unique_ptr<zv_connect> logged_on(quint16 port, const QString& folder, bool encrypted)
{
    auto connection = std::make_unique<zv_connect>(
        nullptr,
        "<connection_id>b</connection_id><connection_name>Bench</connection_name><address>127.0.0.1"
        "</address><port>" +
            QString::number(port) + "</port><username>b</username><password>b</password>",
        1, folder,
        QString(encrypted ? "" : "<zv_use_editor_encryption>0</zv_use_editor_encryption>") +
            "<connected_label>Connected</connected_label>");
    connection->m_state = cs_connected;
    connection->m_user_type = 4;
    connection->m_session_keys_set = true;
    connection->m_session_key_a = session_key(60, 1);
    connection->m_session_key_b = session_key(70, 2);
    connection->m_reply_deadline = zv_deadline::in_ms(300000);
    connection->m_receive_cap = 256 * 1024 * 1024;
    return connection;
}

s_figures receive_once(const QByteArray& reply, const QString& folder, bool encrypted)
{
    s_figures figures;
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const std::unique_ptr<zv_connect> connection = logged_on(server.serverPort(), folder, encrypted);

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

// The seconds a plain socket takes to read bytes, written in pieces as the station writes them, into
// one buffer; a negative figure when they did not arrive.
double plain_read_seconds(const QByteArray& bytes)
{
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
    if (read_at < 0 || writer.first_written_at < 0)
        return -1;
    return double(read_at - writer.first_written_at) / 1e9;
}

// Times each iteration by plain_read_seconds(bytes); false when the bytes did not arrive.
bool time_plain_read(benchmark::State& state, const QByteArray& bytes)
{
    for (auto _ : state) {
        const double seconds = plain_read_seconds(bytes);
        if (seconds < 0) {
            state.SkipWithError("the bytes did not arrive");
            return false;
        }
        state.SetIterationTime(seconds);
    }
    return true;
}

// The anchor: a plain socket reads the same bytes, written the same way, into one buffer.
void socket_read(benchmark::State& state)
{
    time_plain_read(state, QByteArray(int(state.range(0) * 1000 * 1000), 'a'));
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

// A flood of station pushes: `frames` status pushes of about 1.5 KB each, enciphered with the session
// keys, back to back, as a station sends them at the rate of about 1,700 a second that one was seen to.
QByteArray make_flood(int frames)
{
    zv_encrypt cipher;
    cipher.initialize();
    QByteArray one = "<zv_msg><cmd>status_information</cmd><station_status>";
    for (int i = 0; one.size() < 850; ++i)
        one += char('a' + (i * 7 + i / 26) % 26);
    one += "</station_status></zv_msg>";
    const QByteArray frame = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n<zv_msg>" +
                             cipher.encrypt(one, session_key(60, 1), session_key(70, 2)) +
                             "</zv_msg><zv_ed_end>";
    QByteArray flood;
    flood.reserve(frame.size() * frames);
    for (int i = 0; i < frames; ++i)
        flood += frame;
    return flood;
}

// The flooding station: a thread of its own that accepts one connection on a loopback port, reads the
// request and writes the whole flood at once, as fast as the client's socket takes it, so that the
// client's slowness never slows the station down.
class flood_station
{
public:
    explicit flood_station(const QByteArray& flood) : m_flood(flood)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this]() { serve(); });
    }
    ~flood_station()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    flood_station(const flood_station&) = delete;
    flood_station& operator=(const flood_station&) = delete;

    quint16 port() const { return m_port; }
    // When the first byte of the flood was written, on the clock of `clock_origin`.
    std::atomic<qint64> first_written_ns{-1};
    std::chrono::steady_clock::time_point clock_origin = std::chrono::steady_clock::now();

private:
    void serve()
    {
        const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            return;
        char request[4096];
        if (::read(peer, request, sizeof request) > 0) {
            first_written_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - clock_origin)
                                   .count();
            const char* next = m_flood.constData();
            qint64 left = m_flood.size();
            while (left > 0) {
                const ssize_t written = ::write(peer, next, size_t(left));
                if (written <= 0)
                    break;
                next += written;
                left -= written;
            }
        }
        // Open until the client has taken everything.
        while (::read(peer, request, sizeof request) > 0) {
        }
        ::close(peer);
    }

    const QByteArray& m_flood;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

// A logged-on connection takes the flood as the station writes it: the longest stretch for which the
// event loop did not turn, and the frames taken a second.
void push_flood(benchmark::State& state)
{
    static QTemporaryDir home;
    const QString folder = home.path() + "/data/";
    QDir().mkpath(folder);
    const int frames = int(state.range(0));
    const QByteArray flood = make_flood(frames);
    double longest_ms = 0;
    double longest_cpu_ms = 0;
    for (auto _ : state) {
        flood_station station(flood);
        const std::unique_ptr<zv_connect> connection = logged_on(station.port(), folder, true);
        int taken = 0;
        qint64 done_at = -1;
        const auto clock = [&station]() {
            return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now() - station.clock_origin)
                              .count());
        };
        QObject::connect(connection.get(), &zv_connect::data_available_signal, [&](QString type, QString) {
            if (type == "status_information" && ++taken == frames)
                done_at = clock();
        });
        qint64 last_tick = -1;
        qint64 last_tick_cpu = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&]() {
            const qint64 now = clock();
            const qint64 now_cpu = zv_bench_thread_cpu_ns();
            // From the first frame taken on: the request's own sending is not the flood's.
            if (taken > 0 && last_tick >= 0 && double(now - last_tick) / 1e6 > longest_ms) {
                longest_ms = double(now - last_tick) / 1e6;
                longest_cpu_ms = double(now_cpu - last_tick_cpu) / 1e6;
            }
            last_tick = now;
            last_tick_cpu = now_cpu;
        });
        ticker.start();
        // Any request opens the socket; the station answers it with the flood.
        connection->send("<cmd>send_status_info</cmd>", 20000);
        QElapsedTimer limit;
        limit.start();
        while (done_at < 0 && limit.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (last_tick >= 0 && done_at >= 0 && double(done_at - last_tick) / 1e6 > longest_ms)
            longest_ms = double(done_at - last_tick) / 1e6;
        if (done_at < 0 || station.first_written_ns < 0) {
            state.SkipWithError("the flood was not taken");
            return;
        }
        state.SetIterationTime(double(done_at - station.first_written_ns) / 1e9);
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["flood_mb"] = double(flood.size()) / 1e6;
    state.counters["longest_block_ms"] = longest_ms;
    state.counters["longest_block_cpu_ms"] = longest_cpu_ms;
}

// The anchor: a plain socket reads the same flood, written in pieces as the client reads them.
void flood_socket_read(benchmark::State& state)
{
    if (!time_plain_read(state, make_flood(int(state.range(0)))))
        return;
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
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
    for (const int64_t frames : zv_bench_sizes({2000, 50000})) {
        benchmark::RegisterBenchmark("push_flood", push_flood)
            ->Arg(frames)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("flood_socket_read", flood_socket_read)
            ->Arg(frames)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"reply_path", "socket_read"},
                                     {"plain_reply_path", "socket_read"},
                                     {"push_flood", "flood_socket_read"}});
}
