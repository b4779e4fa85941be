// Whole synchronisation of generated user records from the stand-in station into a connection's
// local tables: records per second, the client's own processor time and the stand-in station's (a process
// of its own, which packs and compresses the download apart) and the growth of memory over the resident size
// at the start, at 1,000, 10,000 and 100,000 records, beside loading records of the station's own shape into
// SQLite in one transaction, and the longest stretch for which the sync held the event loop.
// ZV_BENCH_SMOKE=1 runs the smallest size only.
#include "station_process.h"
#include "zv_bench_ratios.h"
#include "zv_connect.h"
#include "zv_table.h"
#include "zv_table_files.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

#include <time.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

QString texts()
{
    zv_string file;
    file.load_file(QStringLiteral(ZV_SOURCE_DIR) + "/resources/specification/connection.txt");
    return file.get_string("connection_strings");
}

// A figure of /proc/self/status, in MiB.
double status_mib(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Resets the peak resident size to the current one and returns the current one: the growth of a phase
// is the peak after it less this.
double reset_peak()
{
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    return status_mib("VmRSS:");
}

double peak_mib()
{
    return status_mib("VmHWM:");
}

// Processor time of this process alone, user and system, in seconds.
double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time of this process's running children (the stand-in station), user and system, in
// seconds: on one core the station's packing is part of the sync's time.
double children_cpu_seconds()
{
    const double ticks = double(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children("/proc/self/task/" + task + "/children");
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : children.readAll().trimmed().split(' ')) {
            if (pid.isEmpty())
                continue;
            QFile stat("/proc/" + QString::fromLatin1(pid) + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12)
                total += (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
        }
    }
    return total;
}

// Waits in the event loop, without spinning, until the download has ended one way or the other.
// `longest_ms` grows to the longest stretch for which the loop did not run: a precise 1 ms timer
// whose ticks should follow each other closely; `longest_cpu_ms` to the longest such stretch in the
// main thread's processor time.
bool wait_for_download(zv_connect& connection, double& longest_ms, double& longest_cpu_ms)
{
    QEventLoop loop;
    QTimer check;
    QTimer tick;
    QElapsedTimer gap;
    tick.setTimerType(Qt::PreciseTimer);
    qint64 gap_cpu = zv_bench_thread_cpu_ns();
    const auto note = [&]() {
        longest_ms = qMax(longest_ms, double(gap.nsecsElapsed()) / 1e6);
        longest_cpu_ms = qMax(longest_cpu_ms, double(zv_bench_thread_cpu_ns() - gap_cpu) / 1e6);
    };
    QObject::connect(&tick, &QTimer::timeout, &loop, [&]() {
        note();
        gap.restart();
        gap_cpu = zv_bench_thread_cpu_ns();
    });
    bool done = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&]() {
        if (connection.m_state == cs_connected && !connection.m_display.downloading &&
            !connection.m_server_status.station_status.isEmpty()) {
            done = true;
            loop.quit();
        } else if (connection.m_state == cs_disconnected) {
            loop.quit();
        }
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    check.start(5);
    gap.start();
    gap_cpu = zv_bench_thread_cpu_ns();
    tick.start(1);
    loop.exec();
    note();
    return done;
}

void whole_sync(benchmark::State& state)
{
    const int records = int(state.range(0));
    station_process station;
    if (!station.start("127.0.0.1")) {
        state.SkipWithError("the stand-in station did not start");
        return;
    }
    station.generate_users(records);
    double growth = 0;
    double client_cpu = 0;
    double longest_block = 0;
    double longest_block_cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir data;
        const QString record = station.connection_record("dbmanager", "dbmanager-pass");
        auto connection = std::make_unique<zv_connect>(nullptr, record, 1, data.path() + "/", texts());
        const double start = reset_peak();
        const double cpu_start = cpu_seconds();
        const double station_start = children_cpu_seconds();
        state.ResumeTiming();
        connection->change_state(cs_connected);
        const bool done = wait_for_download(*connection, longest_block, longest_block_cpu);
        state.PauseTiming();
        state.counters["station_cpu_ms"] = 1000.0 * (children_cpu_seconds() - station_start);
        client_cpu += cpu_seconds() - cpu_start;
        growth = qMax(growth, peak_mib() - start);
        if (!done || !connection->m_users || connection->m_users->m_row_count < records) {
            state.SkipWithError("the synchronisation did not complete");
            break;
        }
        connection->change_state(cs_disconnected);
        while (connection->m_state != cs_disconnected)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        connection.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["records_per_s"] =
        benchmark::Counter(double(records) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["growth_mib"] = growth;
    state.counters["longest_block_ms"] = longest_block;
    state.counters["longest_block_cpu_ms"] = longest_block_cpu;
    state.counters["client_cpu_ms"] = 1000.0 * client_cpu / double(qMax<int64_t>(state.iterations(), 1));
}

// Processor time of the calling thread alone, in ms.
double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Every sync of a table file or folder takes this long, as on a busy shared disk.
const int k_slow_sync_ms = 300;
void slow_sync()
{
    QThread::msleep(k_slow_sync_ms);
}

// Runs the event loop until done() holds, noting the longest stretch between the ticks of a precise
// 1 ms timer and the main thread's processor time within it.
void loop_until(const std::function<bool()>& done, double& longest_ms, double& longest_cpu_ms)
{
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer gap;
    double cpu = thread_cpu_ms();
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&]() {
        const double stretch = double(gap.nsecsElapsed()) / 1e6;
        const double now = thread_cpu_ms();
        if (stretch > longest_ms) {
            longest_ms = stretch;
            longest_cpu_ms = now - cpu;
        }
        cpu = now;
        gap.restart();
        if (done())
            loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    gap.start();
    tick.start(1);
    loop.exec();
}

// A whole synchronisation, the table's checkpoint once the changes pause, and a log-off that closes
// the tables: the longest stretch for which the event loop could not turn, with every sync of the
// table sleeping (through the table's sync hook) or with the disk as it is.
void sync_and_log_off(benchmark::State& state, bool slow_disk)
{
    const int records = int(state.range(0));
    station_process station;
    if (!station.start("127.0.0.1")) {
        state.SkipWithError("the stand-in station did not start");
        return;
    }
    station.generate_users(records);
    double longest_ms = 0;
    double longest_cpu_ms = 0;
    for (auto _ : state) {
        QTemporaryDir data;
        const QString record = station.connection_record("dbmanager", "dbmanager-pass");
        auto connection = std::make_unique<zv_connect>(nullptr, record, 1, data.path() + "/", texts());
        zv_table_files::set_sync_hook(slow_disk ? slow_sync : nullptr);
        longest_ms = 0;
        longest_cpu_ms = 0;
        connection->change_state(cs_connected);
        const auto tables = [&connection]() { return connection->findChildren<zv_table*>(); };
        QElapsedTimer since_download;
        loop_until(
            [&]() {
                if (connection->m_state == cs_disconnected)
                    return true;
                if (connection->m_state != cs_connected || connection->m_display.downloading ||
                    connection->m_server_status.station_status.isEmpty())
                    return false;
                if (!since_download.isValid())
                    since_download.start();
                // The checkpoint follows a second after the last change; then it waits for the disk.
                if (since_download.elapsed() < 1500)
                    return false;
                for (zv_table* table : tables())
                    if (table->checkpoint_under_way())
                        return false;
                return true;
            },
            longest_ms, longest_cpu_ms);
        if (connection->m_state != cs_connected || !connection->m_users ||
            connection->m_users->m_row_count < records) {
            zv_table_files::set_sync_hook(nullptr);
            state.SkipWithError("the synchronisation did not complete");
            break;
        }
        connection->change_state(cs_disconnected);
        loop_until([&]() { return connection->m_state == cs_disconnected && tables().isEmpty(); }, longest_ms,
                   longest_cpu_ms);
        zv_table_files::set_sync_hook(nullptr);
        state.SetIterationTime(longest_ms / 1000.0);
        connection.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["longest_block_ms"] = longest_ms;
    state.counters["longest_block_cpu_ms"] = longest_cpu_ms;
    state.counters["sync_sleeps_ms"] = slow_disk ? k_slow_sync_ms : 0;
}

// A user record as the stand-in station generates them.
QByteArray user_record(int row)
{
    const QByteArray zvid = "u-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const QByteArray number = QByteArray::number(row);
    QByteArray record;
    auto add = [&record](const char* key, const QByteArray& value) {
        record.append('<').append(key).append('>').append(value).append("</").append(key).append('>');
    };
    add("zvid", zvid);
    add("username", "gen" + number);
    add("password", "gen" + number + "-pass");
    add("first_name", "First" + number);
    add("middle_name", "M");
    add("last_name", "Generated" + number);
    add("account_id", "ac-00000000-0000-4000-8000-000000000001");
    add("studentno", "G" + number);
    add("status", "1");
    add("user_type", "1");
    add("user_groups", "ug-00000000-0000-4000-8000-000000000001");
    add("email_results_to", "gen" + number + "@localhost");
    return record;
}

void sqlite_load(benchmark::State& state)
{
    const int records = int(state.range(0));
    QList<QByteArray> rows;
    for (int row = 0; row < records; ++row)
        rows << user_record(row);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(folder.path() + "/users.db").constData(), &db);
        sqlite3_exec(db, "CREATE TABLE users (zvid TEXT PRIMARY KEY, record TEXT)", nullptr, nullptr,
                     nullptr);
        const double start = reset_peak();
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO users VALUES (?, ?)", -1, &insert, nullptr);
        for (const QByteArray& row : qAsConst(rows)) {
            const QByteArray zvid = row.mid(6, row.indexOf("</zvid>") - 6);
            sqlite3_bind_text(insert, 1, zvid.constData(), zvid.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, row.constData(), row.size(), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        state.counters["growth_mib"] = peak_mib() - start;
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["records_per_s"] =
        benchmark::Counter(double(records) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void sizes(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    for (const int64_t records : zv_bench_sizes({1000, 10000, 100000}))
        bench->Arg(records);
}

// The start on a personal database of that many screens of 30 text objects (0: the seed's sample
// alone), enciphered as it keeps them, one in 50 marked deleted: from the connection's construction
// until its start work is done (the deleted screens taken out), with the longest block of the event
// loop. Each size has a data folder of its own.
void personal_start(benchmark::State& state)
{
    const int screens = int(state.range(0));
    QTemporaryDir data;
    const QByteArray kept_data_home = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString record = QStringLiteral("<connection_id>local_id</connection_id>"
                                          "<connection_name>My database</connection_name>");
    {
        zv_connect made(nullptr, record, 0, data.path() + "/", texts());
        for (int i = 0; i < screens; ++i) {
            QString objects;
            for (int n = 0; n < 30; ++n)
                objects += QStringLiteral("<zv_object-%1-%2><otype>1</otype><position><left>%3</left><top>%4"
                                          "</top><width>180</width></position><zvml>%5<zvs>0,1<zvs>Question "
                                          "%1 reads <zvf>like this</zvml></zv_object-%1-%2>")
                               .arg(i)
                               .arg(n)
                               .arg(n % 4 * 200)
                               .arg(n / 4 * 30)
                               .arg(n % 8);
            made.m_content_edit->amend_record(
                QStringLiteral("<zvid>s-%1</zvid><content_id>c-1</content_id><status>%2</status>"
                               "<object_list>%3</object_list>")
                    .arg(i)
                    .arg(i % 50 == 7 ? -1 : 1)
                    .arg(objects));
        }
        made.m_content_edit->flush();
    }
    zv_bench_tick_gaps gaps;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        gaps.start();
        auto connection = std::make_unique<zv_connect>(nullptr, record, 0, data.path() + "/", texts());
        while (connection->m_purge_next >= 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        gaps.stop();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        connection.reset();
    }
    gaps.report(state);
    qputenv("XDG_DATA_HOME", kept_data_home);
}

void block_sizes(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    for (const int64_t records : zv_bench_sizes({1000, 22008}))
        bench->Arg(records);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/share").toUtf8());
    QCoreApplication application(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    benchmark::RegisterBenchmark("whole_sync_from_station", whole_sync)->Apply(sizes);
    benchmark::RegisterBenchmark("sqlite_one_transaction", sqlite_load)->Apply(sizes);
    // The longest block of the event loop (the benchmark's time) with a disk whose every sync sleeps,
    // beside the same with the disk as it is.
    benchmark::RegisterBenchmark("longest_block_sync_checkpoint_log_off_slow_disk", sync_and_log_off, true)
        ->Apply(block_sizes);
    benchmark::RegisterBenchmark("longest_block_sync_checkpoint_log_off_disk_as_is", sync_and_log_off, false)
        ->Apply(block_sizes);
    for (const int64_t screens :
         zv_bench_smoke() ? std::vector<int64_t>{0, 2000} : std::vector<int64_t>{0, 2000, 20000})
        benchmark::RegisterBenchmark("personal_start", personal_start)
            ->Arg(screens)
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"whole_sync_from_station", "sqlite_one_transaction"},
                                     {"longest_block_sync_checkpoint_log_off_slow_disk",
                                      "longest_block_sync_checkpoint_log_off_disk_as_is"}});
}
