// Whole synchronisation of generated user records from the stand-in station into a connection's
// local tables: records per second and peak memory, from 10,000 to 100,000 records, beside loading
// the same records into SQLite in one transaction. ZV_BENCH_SMOKE=1 runs the smallest size only.
#include "station_process.h"
#include "zv_bench.h"
#include "zv_connect.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

namespace {

QString texts()
{
    zv_string file;
    file.load_file(QStringLiteral(ZV_SOURCE_DIR) + "/resources/specification/connection.txt");
    return file.get_string("connection_strings");
}

bool wait_for_download(zv_connect& connection)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 600000) {
        if (connection.m_state == cs_connected && !connection.m_display.downloading &&
            !connection.m_server_status.station_status.isEmpty())
            return true;
        if (connection.m_state == cs_disconnected)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return false;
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
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir data;
        const QString record = station.connection_record("dbmanager", "dbmanager-pass");
        auto connection = std::make_unique<zv_connect>(nullptr, record, 1, data.path() + "/", texts());
        zv_bench_reset_peak();
        state.ResumeTiming();
        connection->change_state(cs_connected);
        const bool done = wait_for_download(*connection);
        state.PauseTiming();
        peak = qMax(peak, zv_bench_peak_mib());
        if (!done || !connection->m_users || connection->m_users->m_row_count < records) {
            state.SkipWithError("the synchronisation did not complete");
            break;
        }
        connection->change_state(cs_disconnected);
        while (connection->m_state != cs_disconnected)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        connection.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["records_per_s"] =
        benchmark::Counter(double(records) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_mib"] = peak;
}

QByteArray user_record(int row)
{
    const QByteArray zvid = "u-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return "<zvid>" + zvid + "</zvid><username>gen" + QByteArray::number(row) +
           "</username><password>gen-pass</password><first_name>Generated</first_name><last_name>User " +
           QByteArray::number(row) +
           "</last_name><user_type>1</user_type><status>1</status><account_id>ac-00000000-0000-4000-8000-"
           "000000000001</account_id>";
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
        zv_bench_reset_peak();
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
        state.counters["peak_mib"] = zv_bench_peak_mib();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["records_per_s"] =
        benchmark::Counter(double(records) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void sizes(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    for (const int64_t records : zv_bench_sizes({10000, 30000, 100000}))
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
    return zv_bench_run(argc, argv);
}
