// The record table store beside SQLite on the same records of about 1 KB: opening (with its index, against
// SQLite's open and count; with one read by zvid, against SQLite's open and one select; and with a
// rebuild), reading by zvid in random and in sequential order and by
// row, storing a new record, replacing one and deleting one, at 1,000, 10,000 and 100,000 records (the
// openings without a rebuild, the reads, the first change after an opening and the batches of
// replacements and deletions at 1,000,000 too), each with its fitted growth. Both sides keep
// the same durability: no sync per change, a sync when the journal (or write-ahead log) is applied, and the
// last iteration of a writing benchmark applies it, so its cost is counted. While its journal is small,
// the table's checkpoint syncs the journal and leaves the changes there, where SQLite's (TRUNCATE) writes
// its pages into the database: the table's close, which then writes them into the blocks, is counted
// apart (close_ms, and close_block_ms the longest block of the event loop during it). A replacement always
// changes the record (SQLite writes nothing for an identical one). One user edit with its checkpoint
// (edit_and_checkpoint) applies the journal after every change on both sides, and counts the bytes each
// writes per edit. The reads by zvid and the openings with a read first read their side's files once, so that
// both sides find them in the page cache; each counts its read calls (read_calls) and the kilobytes still
// fetched from the disk (disk_kb) per read. ZV_BENCH_SMOKE=1 runs 1,000 only.
#include "zv_bench_ratios.h"
#include "zv_encrypt.h"
#include "zv_string.h"
#include "zv_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

const qint64 k_rows_per_block = 100;

QString record_of(const QString& zvid, int serial)
{
    QString text = QStringLiteral("<zvid>") + zvid + QStringLiteral("</zvid><serial>") +
                   QString::number(serial) + QStringLiteral("</serial>");
    for (int i = 0; text.size() < 1000; ++i) {
        text += QStringLiteral("<field%1>value %1 of record %2</field%1>").arg(i).arg(serial);
    }
    return text;
}

// A serial that no record stored before has, so that every replacement changes its record.
int fresh_serial()
{
    static int serial = 1 << 24;
    return ++serial;
}

// A count of this process's input and output so far from /proc/self/io: "wchar" the bytes handed to
// write(), "syscr" the read calls, "read_bytes" the bytes fetched from the disk (not the page cache).
double io_count(const char* field)
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QRegularExpressionMatch match =
        QRegularExpression(QLatin1String(field) + QStringLiteral(": (\\d+)"))
            .match(QString::fromLatin1(io.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

double bytes_written()
{
    return io_count("wchar");
}

// What each read of a benchmark asked of the system: read calls, and kilobytes that came from the disk,
// which show whether a side read files the page cache did not hold.
class zv_read_counts
{
public:
    zv_read_counts() : m_calls(io_count("syscr")), m_disk(io_count("read_bytes")) {}
    void count(benchmark::State& state) const
    {
        const double reads = double(qMax<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["read_calls"] = (io_count("syscr") - m_calls) / reads;
        state.counters["disk_kb"] = (io_count("read_bytes") - m_disk) / 1024 / reads;
    }

private:
    double m_calls;
    double m_disk;
};

// One table of n records in both stores, made once per size for the whole run.
struct s_fixture
{
    QTemporaryDir dir;
    QString folder;
    QString database;
    std::vector<QString> zvids;
};

s_fixture& fixture(int64_t count)
{
    static std::map<int64_t, std::unique_ptr<s_fixture>> fixtures;
    auto& made = fixtures[count];
    if (made) {
        return *made;
    }
    made = std::make_unique<s_fixture>();
    s_fixture& f = *made;
    f.folder = f.dir.path() + QStringLiteral("/users");
    f.database = f.dir.path() + QStringLiteral("/users.sqlite");
    QDir().mkpath(f.folder);

    zv_encrypt cipher;
    cipher.initialize();
    const zv_string ids;
    sqlite3* db = nullptr;
    sqlite3_open(f.database.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE records (zvid TEXT PRIMARY KEY, record TEXT NOT NULL); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records (zvid, record) VALUES (?, ?)", -1, &insert, nullptr);

    QStringList lines;
    for (int64_t i = 0; i < count; ++i) {
        const QString zvid = ids.generate_unique_id(QStringLiteral("u"));
        const QString record = record_of(zvid, int(i));
        f.zvids.push_back(zvid);
        // Block files written directly, as a whole-table download writes them.
        lines.append(QStringLiteral("zv8e334bjn") + cipher.encrypt_string(record));
        if (lines.size() == k_rows_per_block || i == count - 1) {
            QFile block(f.folder + QStringLiteral("/users") + QString::number(i / k_rows_per_block) +
                        QStringLiteral(".zvdb"));
            block.open(QIODevice::WriteOnly);
            block.write(lines.join(QStringLiteral("zvv66qk\n\n")).toUtf8());
            lines.clear();
        }
        const QByteArray zvid_bytes = zvid.toUtf8();
        const QByteArray record_bytes = record.toUtf8();
        sqlite3_bind_text(insert, 1, zvid_bytes.constData(), zvid_bytes.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, record_bytes.constData(), record_bytes.size(), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The first opening builds the index files.
    zv_table(nullptr, f.folder, k_rows_per_block, QStringLiteral("u"), enc_cipher, false);
    return f;
}

// Reads files whole and drops what they hold, so that a read benchmark finds them in the page cache
// whatever ran before it: the fixture of a larger size, written later, may have pushed them out, one
// side's more than the other's. disk_kb shows what still came from the disk.
void warm(const QStringList& paths)
{
    static QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (const QString& path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            while (file.read(buffer.data(), buffer.size()) > 0) {
            }
        }
    }
}

void warm_table(const s_fixture& f)
{
    QStringList paths;
    for (const QString& name : QDir(f.folder).entryList(QDir::Files)) {
        paths.append(f.folder + QLatin1Char('/') + name);
    }
    warm(paths);
}

void warm_sqlite(const s_fixture& f)
{
    warm({f.database, f.database + QStringLiteral("-wal")});
}

std::unique_ptr<zv_table> open_table(const s_fixture& f)
{
    return std::make_unique<zv_table>(nullptr, f.folder, k_rows_per_block, QStringLiteral("u"), enc_cipher,
                                      false);
}

// The fixture's records in a fixed random order, round and round.
class zv_record_order
{
public:
    explicit zv_record_order(size_t count) : m_order(count)
    {
        for (size_t i = 0; i < count; ++i) {
            m_order[i] = i;
        }
        std::shuffle(m_order.begin(), m_order.end(), std::mt19937(7));
    }
    size_t next() { return m_order[m_next++ % m_order.size()]; }

private:
    std::vector<size_t> m_order;
    size_t m_next = 0;
};

void table_open_with_index(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(open_table(f)->m_row_count);
    }
    state.SetComplexityN(state.range(0));
}

// Opening and reading one record by zvid: the index that opening leaves unbuilt is built by this read.
void table_open_and_get(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    warm_table(f);
    zv_record_order order(f.zvids.size());
    const zv_read_counts counts;
    for (auto _ : state) {
        benchmark::DoNotOptimize(open_table(f)->get_record(f.zvids[order.next()]));
    }
    counts.count(state);
    state.SetComplexityN(state.range(0));
}

void table_open_with_rebuild(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(f.folder + QStringLiteral("/usersdbhash"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(open_table(f)->m_row_count);
    }
    state.SetComplexityN(state.range(0));
}

// The fixture's records in the order they were stored, round and round.
class zv_sequential_order
{
public:
    explicit zv_sequential_order(size_t count) : m_count(count) {}
    size_t next() { return m_next++ % m_count; }

private:
    size_t m_count;
    size_t m_next = 0;
};

template <typename order_type>
void table_get_by_zvid(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    warm_table(f);
    auto table = open_table(f);
    order_type order(f.zvids.size());
    const zv_read_counts counts;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->get_record(f.zvids[order.next()]));
    }
    counts.count(state);
    state.SetComplexityN(state.range(0));
}

// True in the last iteration of a benchmark loop, where a writer applies what it has journalled; done
// counts the iterations (the state counts them only once the loop has ended).
bool last_iteration(const benchmark::State& state, benchmark::IterationCount& done)
{
    return ++done >= state.max_iterations;
}

// The close after a batch, untimed, as the program closes a table: close_later(), with the event loop
// turning until the table is gone. What the checkpoints left in the journal is written into the blocks
// here, once for all the batch's changes. close_ms is the whole close, close_block_ms the longest the
// event loop waited meanwhile and close_block_cpu_ms the main thread's processor time in that wait (less
// than the wait where the machine gave the core to others).
void count_close(benchmark::State& state, std::unique_ptr<zv_table>& table)
{
    QPointer<zv_table> closing = table.release();
    QElapsedTimer clock;
    clock.start();
    const qint64 cpu_start = zv_bench_thread_cpu_ns();
    closing->close_later();
    qint64 last = clock.nsecsElapsed();
    qint64 last_cpu = zv_bench_thread_cpu_ns();
    qint64 longest = last;
    qint64 longest_cpu = last_cpu - cpu_start;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&]() {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = zv_bench_thread_cpu_ns();
        if (now - last > longest) {
            longest = now - last;
            longest_cpu = cpu - last_cpu;
        }
        last = now;
        last_cpu = cpu;
        if (!closing) {
            loop.quit();
        }
    });
    tick.start();
    loop.exec();
    state.counters["close_ms"] = double(clock.nsecsElapsed()) / 1e6;
    state.counters["close_block_ms"] = double(longest) / 1e6;
    state.counters["close_block_cpu_ms"] = double(longest_cpu) / 1e6;
}

void table_get_by_row(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    auto table = open_table(f);
    qint64 row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->get_record_at(row++ % qint64(f.zvids.size())));
    }
    state.SetComplexityN(state.range(0));
}

void table_store_new(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    auto table = open_table(f);
    int serial = 0;
    benchmark::IterationCount done = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->amend_record(record_of(QString(), serial++)));
        if (last_iteration(state, done)) {
            table->flush();
        }
    }
    state.SetComplexityN(state.range(0));
}

void table_replace(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    auto table = open_table(f);
    zv_record_order order(f.zvids.size());
    benchmark::IterationCount done = 0;
    for (auto _ : state) {
        const size_t n = order.next();
        benchmark::DoNotOptimize(table->amend_record(record_of(f.zvids[n], fresh_serial())));
        if (last_iteration(state, done)) {
            QElapsedTimer clock;
            clock.start();
            table->flush();
            state.counters["flush_ms"] = double(clock.nsecsElapsed()) / 1e6;
        }
    }
    count_close(state, table);
    state.SetComplexityN(state.range(0));
}

// A user's first change comes a moment after the opening, not in the same instant: the table's helper
// thread that reads what the journal will name has had its time, as SQLite's opening has.
void pause_after_open()
{
    QThread::msleep(100);
}

// The first change after an opening, the same on both sides: open(n) opens (untimed) and gives the change
// of record n and the close; after the pause the change alone is timed, and the close, which writes
// what changed, is counted apart (close_ms, the longest).
template <typename Open>
void first_changes(benchmark::State& state, const s_fixture& f, Open open)
{
    zv_record_order order(f.zvids.size());
    double close_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sides = open(order.next());
        pause_after_open();
        state.ResumeTiming();
        sides.first();
        state.PauseTiming();
        QElapsedTimer clock;
        clock.start();
        sides.second();
        close_ms = std::max(close_ms, double(clock.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    state.counters["close_ms"] = close_ms;
    state.SetComplexityN(state.range(0));
}

// One record replaced in a table opened a moment before, beside SQLite's first update after its open.
void table_open_first_change(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    warm_table(f);
    first_changes(state, f, [&f](size_t n) {
        // The close holds the table alone, so that it is the close.
        std::shared_ptr<zv_table> table = open_table(f);
        zv_table* opened = table.get();
        const QString record = record_of(f.zvids[n], fresh_serial());
        return std::make_pair(std::function<void()>([opened, record]() {
                                  benchmark::DoNotOptimize(opened->amend_record(record));
                              }),
                              std::function<void()>([table]() mutable { table.reset(); }));
    });
}

// One new record in a table opened a moment before, beside SQLite's first insert after its open.
void table_open_first_new(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    warm_table(f);
    first_changes(state, f, [&f](size_t) {
        std::shared_ptr<zv_table> table = open_table(f);
        zv_table* opened = table.get();
        const QString record = record_of(zv_string().generate_unique_id(QStringLiteral("u")), fresh_serial());
        return std::make_pair(std::function<void()>([opened, record]() {
                                  benchmark::DoNotOptimize(opened->amend_record(record));
                              }),
                              std::function<void()>([table]() mutable { table.reset(); }));
    });
}

// A user's edit: one record changed, and the journal applied before the next edit.
void table_edit_and_checkpoint(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    auto table = open_table(f);
    zv_record_order order(f.zvids.size());
    const double before = bytes_written();
    for (auto _ : state) {
        const size_t n = order.next();
        benchmark::DoNotOptimize(table->amend_record(record_of(f.zvids[n], fresh_serial())));
        table->flush();
    }
    state.counters["bytes_per_edit"] = (bytes_written() - before) / double(state.iterations());
    state.SetComplexityN(state.range(0));
}

void table_delete(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    auto table = open_table(f);
    zv_record_order order(f.zvids.size());
    benchmark::IterationCount done = 0;
    for (auto _ : state) {
        const size_t n = order.next();
        benchmark::DoNotOptimize(table->delete_record(f.zvids[n]));
        state.PauseTiming();
        table->amend_record(record_of(f.zvids[n], int(n)));
        state.ResumeTiming();
        if (last_iteration(state, done)) {
            QElapsedTimer clock;
            clock.start();
            table->flush();
            state.counters["flush_ms"] = double(clock.nsecsElapsed()) / 1e6;
        }
    }
    count_close(state, table);
    state.SetComplexityN(state.range(0));
}

// SQLite with the usual desktop settings (write-ahead log, no sync per change, a sync at each checkpoint),
// as zv_table syncs its journal only when it applies it.
struct s_sqlite
{
    explicit s_sqlite(const s_fixture& f)
    {
        sqlite3_open(f.database.toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    }
    ~s_sqlite()
    {
        for (sqlite3_stmt* statement : statements) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        statements.push_back(statement);
        return statement;
    }
    void checkpoint() { sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr); }
    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> statements;
};

// Runs a statement with text arguments; the record text of a row it returns is read into a QString, as
// the table store returns one.
QString run(sqlite3_stmt* statement, const QByteArray& first, const QByteArray& second = QByteArray())
{
    sqlite3_bind_text(statement, 1, first.constData(), first.size(), SQLITE_STATIC);
    if (!second.isNull()) {
        sqlite3_bind_text(statement, 2, second.constData(), second.size(), SQLITE_STATIC);
    }
    QString result;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                   sqlite3_column_bytes(statement, 0));
    }
    sqlite3_reset(statement);
    return result;
}

// Open and count, as the table store's opening reads its index and counts its rows.
void sqlite_open_and_count(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    for (auto _ : state) {
        s_sqlite db(f);
        sqlite3_stmt* count = db.prepare("SELECT count(*) FROM records");
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
    }
    state.SetComplexityN(state.range(0));
}

void sqlite_open_and_get(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    warm_sqlite(f);
    zv_record_order order(f.zvids.size());
    const zv_read_counts counts;
    for (auto _ : state) {
        s_sqlite db(f);
        sqlite3_stmt* select = db.prepare("SELECT record FROM records WHERE zvid = ?");
        benchmark::DoNotOptimize(run(select, f.zvids[order.next()].toUtf8()));
    }
    counts.count(state);
    state.SetComplexityN(state.range(0));
}

void sqlite_open_with_rebuild(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    for (auto _ : state) {
        s_sqlite db(f);
        sqlite3_exec(db.db, "REINDEX records;", nullptr, nullptr, nullptr);
    }
    state.SetComplexityN(state.range(0));
}

template <typename order_type>
void sqlite_get_by_zvid(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    warm_sqlite(f);
    s_sqlite db(f);
    sqlite3_stmt* select = db.prepare("SELECT record FROM records WHERE zvid = ?");
    order_type order(f.zvids.size());
    const zv_read_counts counts;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run(select, f.zvids[order.next()].toUtf8()));
    }
    counts.count(state);
    state.SetComplexityN(state.range(0));
}

void sqlite_get_by_row(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    s_sqlite db(f);
    sqlite3_stmt* select = db.prepare("SELECT record FROM records WHERE rowid = ?");
    int64_t row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            run(select, QByteArray::number(qlonglong(row++ % int64_t(f.zvids.size()) + 1))));
    }
    state.SetComplexityN(state.range(0));
}

void sqlite_store_new(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    s_sqlite db(f);
    sqlite3_stmt* insert = db.prepare("INSERT INTO records (zvid, record) VALUES (?, ?)");
    const zv_string ids;
    int serial = 0;
    benchmark::IterationCount done = 0;
    for (auto _ : state) {
        const QString zvid = ids.generate_unique_id(QStringLiteral("u"));
        run(insert, zvid.toUtf8(), record_of(zvid, serial++).toUtf8());
        if (last_iteration(state, done)) {
            db.checkpoint();
        }
    }
    state.SetComplexityN(state.range(0));
}

void sqlite_replace(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    s_sqlite db(f);
    sqlite3_stmt* replace = db.prepare("UPDATE records SET record = ?2 WHERE zvid = ?1");
    zv_record_order order(f.zvids.size());
    benchmark::IterationCount done = 0;
    for (auto _ : state) {
        const size_t n = order.next();
        run(replace, f.zvids[n].toUtf8(), record_of(f.zvids[n], fresh_serial()).toUtf8());
        if (last_iteration(state, done)) {
            db.checkpoint();
        }
    }
    state.SetComplexityN(state.range(0));
}

void sqlite_edit_and_checkpoint(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    s_sqlite db(f);
    sqlite3_stmt* replace = db.prepare("UPDATE records SET record = ?2 WHERE zvid = ?1");
    zv_record_order order(f.zvids.size());
    const double before = bytes_written();
    for (auto _ : state) {
        const size_t n = order.next();
        run(replace, f.zvids[n].toUtf8(), record_of(f.zvids[n], fresh_serial()).toUtf8());
        db.checkpoint();
    }
    state.counters["bytes_per_edit"] = (bytes_written() - before) / double(state.iterations());
    state.SetComplexityN(state.range(0));
}

void sqlite_open_first_change(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    warm_sqlite(f);
    first_changes(state, f, [&f](size_t n) {
        std::shared_ptr<s_sqlite> db = std::make_shared<s_sqlite>(f);
        sqlite3_stmt* replace = db->prepare("UPDATE records SET record = ?2 WHERE zvid = ?1");
        const QByteArray zvid = f.zvids[n].toUtf8();
        const QByteArray record = record_of(f.zvids[n], fresh_serial()).toUtf8();
        return std::make_pair(
            std::function<void()>([replace, zvid, record]() { run(replace, zvid, record); }),
            std::function<void()>([db]() mutable { db.reset(); }));
    });
}

void sqlite_open_first_new(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    warm_sqlite(f);
    first_changes(state, f, [&f](size_t) {
        std::shared_ptr<s_sqlite> db = std::make_shared<s_sqlite>(f);
        sqlite3_stmt* insert = db->prepare("INSERT INTO records (zvid, record) VALUES (?, ?)");
        const QString zvid = zv_string().generate_unique_id(QStringLiteral("u"));
        const QByteArray record = record_of(zvid, fresh_serial()).toUtf8();
        return std::make_pair(
            std::function<void()>([insert, zvid = zvid.toUtf8(), record]() { run(insert, zvid, record); }),
            std::function<void()>([db]() mutable { db.reset(); }));
    });
}

void sqlite_delete(benchmark::State& state)
{
    s_fixture& f = fixture(state.range(0));
    s_sqlite db(f);
    sqlite3_stmt* remove = db.prepare("DELETE FROM records WHERE zvid = ?");
    sqlite3_stmt* insert = db.prepare("INSERT INTO records (zvid, record) VALUES (?, ?)");
    zv_record_order order(f.zvids.size());
    benchmark::IterationCount done = 0;
    for (auto _ : state) {
        const size_t n = order.next();
        run(remove, f.zvids[n].toUtf8());
        state.PauseTiming();
        run(insert, f.zvids[n].toUtf8(), record_of(f.zvids[n], int(n)).toUtf8());
        state.ResumeTiming();
        if (last_iteration(state, done)) {
            db.checkpoint();
        }
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    const std::vector<int64_t> sizes = zv_bench_sizes({1000, 10000, 100000});
    // Opening and reading run at ten times the largest size as well.
    const std::vector<int64_t> read_sizes = zv_bench_sizes({1000, 10000, 100000, 1000000});
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>> families = {
        {"table_open_with_index", table_open_with_index},
        {"sqlite_open_and_count", sqlite_open_and_count},
        {"table_open_and_get", table_open_and_get},
        {"sqlite_open_and_get", sqlite_open_and_get},
        {"table_open_with_rebuild", table_open_with_rebuild},
        {"sqlite_open_with_rebuild", sqlite_open_with_rebuild},
        {"table_get_by_zvid_random", table_get_by_zvid<zv_record_order>},
        {"sqlite_get_by_zvid_random", sqlite_get_by_zvid<zv_record_order>},
        {"table_get_by_zvid_sequential", table_get_by_zvid<zv_sequential_order>},
        {"sqlite_get_by_zvid_sequential", sqlite_get_by_zvid<zv_sequential_order>},
        {"table_get_by_row", table_get_by_row},
        {"sqlite_get_by_row", sqlite_get_by_row},
        {"table_store_new", table_store_new},
        {"sqlite_store_new", sqlite_store_new},
        {"table_replace", table_replace},
        {"sqlite_replace", sqlite_replace},
        {"table_delete", table_delete},
        {"sqlite_delete", sqlite_delete},
        {"table_open_first_change", table_open_first_change},
        {"sqlite_open_first_change", sqlite_open_first_change},
        {"table_open_first_new", table_open_first_new},
        {"sqlite_open_first_new", sqlite_open_first_new},
        {"table_edit_and_checkpoint", table_edit_and_checkpoint},
        {"sqlite_edit_and_checkpoint", sqlite_edit_and_checkpoint},
    };
    // A stream of changes long enough that applying the journal, which rewrites every block it touched
    // whole, is shared among many changes per block, as it is in a long synchronisation.
    const int64_t stream = zv_bench_smoke() ? 1000 : 50000;
    for (const auto& family : families) {
        const std::string name = family.first;
        if (name.find("_replace") == std::string::npos && name.find("_delete") == std::string::npos) {
            continue;
        }
        auto* benchmark = benchmark::RegisterBenchmark((name + "_stream").c_str(), family.second);
        benchmark->Arg(sizes.back())->Iterations(stream)->Unit(benchmark::kMicrosecond);
    }
    // Changes applied at the end of a batch are shared by the same number of changes on both sides.
    const int64_t batch = zv_bench_smoke() ? 200 : 2000;
    for (const auto& family : families) {
        const std::string name = family.first;
        auto* benchmark = benchmark::RegisterBenchmark(family.first, family.second);
        // Batches of replacements and deletions run at 1,000,000 records too.
        const bool reads =
            name.find("_rebuild") == std::string::npos &&
            (name.find("_open_") != std::string::npos || name.find("_get_") != std::string::npos ||
             name.find("_replace") != std::string::npos || name.find("_delete") != std::string::npos);
        for (const int64_t size : reads ? read_sizes : sizes) {
            benchmark->Arg(size);
        }
        // Real time: a wait on a helper thread (the fingerprint an opening starts) costs the caller no
        // processor time.
        benchmark->Unit(benchmark::kMicrosecond)->UseRealTime();
        if (name.find("_store_new") != std::string::npos || name.find("_replace") != std::string::npos ||
            name.find("_delete") != std::string::npos) {
            benchmark->Iterations(batch);
        }
        // Each first change has its opening and its close around it, untimed.
        if (name.find("_first_") != std::string::npos) {
            benchmark->Iterations(zv_bench_smoke() ? 3 : 20);
        }
        if (sizes.size() > 1) {
            benchmark->Complexity(benchmark::oAuto);
        }
    }

    return zv_bench_run_with_ratios(argc, argv,
                                    {{"table_open_with_index", "sqlite_open_and_count"},
                                     {"table_open_and_get", "sqlite_open_and_get"},
                                     {"table_open_with_rebuild", "sqlite_open_with_rebuild"},
                                     {"table_get_by_zvid_random", "sqlite_get_by_zvid_random"},
                                     {"table_get_by_zvid_sequential", "sqlite_get_by_zvid_sequential"},
                                     {"table_get_by_row", "sqlite_get_by_row"},
                                     {"table_store_new", "sqlite_store_new"},
                                     {"table_replace", "sqlite_replace"},
                                     {"table_delete", "sqlite_delete"},
                                     {"table_open_first_change", "sqlite_open_first_change"},
                                     {"table_open_first_new", "sqlite_open_first_new"},
                                     {"table_edit_and_checkpoint", "sqlite_edit_and_checkpoint"},
                                     {"table_replace_stream", "sqlite_replace_stream"},
                                     {"table_delete_stream", "sqlite_delete_stream"}});
}
