// The record table store: its files, index and free rows, the record operations, and damaged files.
#include "../common/zv_failing_writes.h"
#include "test_zv_encrypt_fixture.h"
#include "zv_string.h"
#include "zv_table.h"
#include "zv_table_files.h"
#include "zv_table_places.h"
#include "zv_write_failure.h"

#include <QDataStream>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QString k_separator = QStringLiteral("zvv66qk\n\n");

QString record(const QString& zvid, const QString& name)
{
    return QStringLiteral("<zvid>") + zvid + QStringLiteral("</zvid><name>") + name +
           QStringLiteral("</name>");
}

QByteArray index_file(const QHash<QString, qint64>& index)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << index;
    return bytes;
}

// An index file of the given entries in their order, twins included, as the table writes one.
QByteArray index_entries(const QList<QPair<QString, qint64>>& entries)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << quint32(entries.size());
    for (const auto& entry : entries) {
        stream << entry.first << entry.second;
    }
    return bytes;
}

QByteArray free_file(const QList<qint64>& rows)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(rows.size());
    for (const qint64 row : rows) {
        stream << row;
    }
    return bytes;
}

QHash<QString, qint64> read_index(const QString& path)
{
    QByteArray bytes = read_all(path);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QHash<QString, qint64> index;
    stream >> index;
    return index;
}

// Writes a number into bytes at offset, as the journal stores numbers.
template <typename T>
void put_little(QByteArray& bytes, int offset, T value)
{
    char number[sizeof(T)];
    qToLittleEndian(value, number);
    bytes.replace(offset, int(sizeof(T)), number, int(sizeof(T)));
}

// Every file of a folder with its content, to show that an operation wrote nothing.
QMap<QString, QByteArray> folder_files(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        files.insert(name, read_all(folder + QLatin1Char('/') + name));
    }
    return files;
}

void copy_folder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
    }
}

// A block that exists and fails to read: a link to a file whose first page no read can reach. Unlike a
// folder, it is a file that a rename could replace, so a test sees whether the table rewrote it.
bool make_unreadable(const QString& path)
{
    QFile::remove(path);
    return QFile::link(QStringLiteral("/proc/self/mem"), path);
}

// The names of the files the table wrote (created, written or synced) while recording.
QStringList g_written;
int g_folder_syncs = 0;
int g_journal_removals = 0;
void count_folder_syncs(const zv_table_files::s_file_operation& operation)
{
    g_folder_syncs += operation.kind == zv_table_files::file_sync_folder ? 1 : 0;
    g_journal_removals +=
        operation.kind == zv_table_files::file_remove && operation.path.endsWith("dbjournal");
}
// A disk whose syncs wait until the test lets them go, on every thread but the test's own: a sync made
// there, where the event loop runs, is counted instead.
std::mutex g_gate_mutex;
std::condition_variable g_gate;
bool g_gate_open = true;
int g_held_syncs = 0;
std::atomic<int> g_loop_syncs{0};
Qt::HANDLE g_loop_thread = nullptr;
void gated_sync()
{
    if (QThread::currentThreadId() == g_loop_thread) {
        ++g_loop_syncs;
        return;
    }
    std::unique_lock<std::mutex> lock(g_gate_mutex);
    ++g_held_syncs;
    g_gate.wait(lock, []() { return g_gate_open; });
}
void hold_syncs(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(g_gate_mutex);
        g_gate_open = !hold;
        if (hold) {
            g_held_syncs = 0;
        }
    }
    g_gate.notify_all();
}
// Lets every held sync go and the disk be as it is again, however the test ends.
struct s_gate_reset
{
    ~s_gate_reset()
    {
        hold_syncs(false);
        zv_table_files::set_sync_hook(nullptr);
    }
};
int held_syncs()
{
    std::lock_guard<std::mutex> lock(g_gate_mutex);
    return g_held_syncs;
}

QStringList g_synced_folders;
void record_folder_syncs(const zv_table_files::s_file_operation& operation)
{
    if (operation.kind == zv_table_files::file_sync_folder) {
        g_synced_folders.append(QFile::decodeName(operation.path));
    }
}
void record_written(const zv_table_files::s_file_operation& operation)
{
    using namespace zv_table_files;
    if (operation.kind == file_create || operation.kind == file_write || operation.kind == file_sync ||
        operation.kind == file_sync_all) {
        const QString name = operation.kind == file_sync_all
                                 ? QStringLiteral("whole file system")
                                 : QFileInfo(QFile::decodeName(operation.path)).fileName();
        if (!g_written.contains(name)) {
            g_written.append(name);
        }
    }
}

} // namespace

class test_zv_table : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;

    QString file(const QString& suffix) const { return m_folder + QStringLiteral("/users") + suffix; }
    void write_block(int block, const QStringList& lines) const
    {
        QDir().mkpath(m_folder);
        QVERIFY(write_all(file(QString::number(block) + QStringLiteral(".zvdb")),
                          lines.join(k_separator).toUtf8()));
    }
    QStringList block_lines(int block) const
    {
        return QString::fromUtf8(read_all(file(QString::number(block) + QStringLiteral(".zvdb"))))
            .split(k_separator);
    }
    // Tells the table store of block as a download does, the file's bytes as they are.
    void remember_block(int block, const QStringList& texts, const zv_encrypt* cipher = nullptr) const
    {
        const QString path = file(QString::number(block) + QStringLiteral(".zvdb"));
        zv_table::remember_downloaded_block(path, read_all(path), texts, cipher);
    }
    std::unique_ptr<zv_table> open(qint64 rows_per_block, e_encryption_type type = enc_plain,
                                   bool cache = false) const
    {
        return std::make_unique<zv_table>(nullptr, m_folder, rows_per_block, QStringLiteral("u"), type,
                                          cache);
    }
    // A closed table of `count` records named r0, r1, ...
    void make_table(int count, qint64 rows_per_block, e_encryption_type type = enc_plain) const
    {
        auto table = open(rows_per_block, type);
        for (int i = 0; i < count; ++i) {
            table->amend_record(
                record(QStringLiteral("r") + QString::number(i), QStringLiteral("n") + QString::number(i)));
        }
    }
    void verify_records(zv_table& table, int count) const
    {
        for (int i = 0; i < count; ++i) {
            const QString zvid = QStringLiteral("r") + QString::number(i);
            QCOMPARE(table.get_record(zvid), record(zvid, QStringLiteral("n") + QString::number(i)));
            QCOMPARE(table.get_record_at(table.find_row_number(zvid)),
                     record(zvid, QStringLiteral("n") + QString::number(i)));
        }
    }

    // A places file of the table of 3 blocks of 5 rows as it stands, whose checks are sound, that
    // swaps the rows of r0 and r7 (swap_rows) or where their lines lie.
    QByteArray lying_places(bool swap_rows) const
    {
        // Where each row's line lies in the block files, as the table finds them.
        std::vector<quint64> lines;
        for (int block = 0; block < 3; ++block) {
            const QByteArray text = read_all(file(QString::number(block) + QStringLiteral(".zvdb")));
            qint64 start = 0;
            for (const QString& line : QString::fromUtf8(text).split(k_separator)) {
                lines.push_back(zv_table_places::line_place(start, qint32(line.toUtf8().size())));
                start += line.toUtf8().size() + k_separator.toUtf8().size();
            }
        }
        QHash<QString, qint64> index = read_index(file(QStringLiteral("dbhash")));
        const qint64 r0 = index.value(QStringLiteral("r0"));
        const qint64 r7 = index.value(QStringLiteral("r7"));
        if (swap_rows) {
            index.insert(QStringLiteral("r0"), r7);
            index.insert(QStringLiteral("r7"), r0);
        } else {
            std::swap(lines[size_t(r0)], lines[size_t(r7)]);
        }
        zv_table_places::s_blocks blocks;
        blocks.rows_per_block = 5;
        blocks.blocks = 3;
        blocks.free_rows_fingerprint =
            zv_table_places::free_rows_fingerprint(true, read_all(file(QStringLiteral("dbunused"))));
        zv_table_places::s_identity identity;
        if (!zv_table_places::identity_of(file(QStringLiteral("dbhash")), identity)) {
            return QByteArray();
        }
        return zv_table_places::make_places(index_file(index), identity, blocks, lines);
    }

private slots:
    void initTestCase()
    {
        enter_build_installation();
        // The usual desktop limit, so that the block files a table keeps open meet their share of it.
        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        limit.rlim_cur = qMin<rlim_t>(limit.rlim_cur, 1024);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    void init()
    {
        // Each checkpoint writes the blocks, as these tests look at them; changes kept in the journal
        // have their own test.
        zv_table::set_changes_kept_limit(-1);
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = m_dir->path() + QStringLiteral("/db/users");
    }

    // The fingerprint an opening takes ahead, a chunk at a time, is the one the whole files give; told
    // to stop it gives none, and the first change then takes the one on disk.
    void takes_the_fingerprint_ahead_as_on_disk_data()
    {
        QTest::addColumn<int>("index_bytes");
        QTest::addColumn<int>("free_bytes");
        // -1: no such file.
        QTest::newRow("neither file") << -1 << -1;
        QTest::newRow("an empty index") << 0 << -1;
        QTest::newRow("short files") << 13 << 5;
        QTest::newRow("one word") << 8 << 0;
        QTest::newRow("one chunk whole") << (1 << 16) << -1;
        QTest::newRow("chunks and a tail") << (2 << 20) + 3 << 16;
    }
    void takes_the_fingerprint_ahead_as_on_disk()
    {
        QFETCH(int, index_bytes);
        QFETCH(int, free_bytes);
        QDir().mkpath(m_folder);
        const QString path = m_folder + QStringLiteral("/users");
        quint32 seed = 7;
        for (const auto& [suffix, bytes] :
             {std::make_pair("dbhash", index_bytes), std::make_pair("dbunused", free_bytes)}) {
            if (bytes < 0)
                continue;
            QByteArray data(bytes, Qt::Uninitialized);
            for (char& c : data)
                c = char((seed = seed * 1103515245u + 12345u) >> 16);
            QVERIFY(write_all(path + QLatin1String(suffix), data));
        }
        const quint64 on_disk = zv_table_files::fingerprint_on_disk(path);
        std::atomic<bool> stop(false);
        quint64 value = 0;
        QVERIFY(zv_table_files::fingerprint_on_disk(path, value, stop));
        QCOMPARE(value, on_disk);
        QCOMPARE(zv_table_files::fingerprint_now(path, zv_table_files::fingerprint_ahead(path)), on_disk);
        stop = true;
        QVERIFY(!zv_table_files::fingerprint_on_disk(path, value, stop));
        auto stopped = zv_table_files::fingerprint_ahead(path);
        stopped->stop->store(true);
        QCOMPARE(zv_table_files::fingerprint_now(path, std::move(stopped)), on_disk);
        // Let go of unused, as a table closed before its first change lets it go.
        zv_table_files::fingerprint_ahead(path).reset();
    }

    void opens_a_new_folder()
    {
        auto table = open(100);
        QVERIFY(QFileInfo(m_folder).isDir());
        QCOMPARE(table->m_table_path, m_folder + QStringLiteral("/users"));
        QCOMPARE(table->m_row_count, qint64(0));
        // Written once the table is idle, by a checkpoint whose syncs are not the event loop's.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file(QStringLiteral("dbhash"))), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!table->checkpoint_under_way(), 20000);
        QCOMPARE(read_all(file(QStringLiteral("dbhash"))), QByteArray(4, '\0'));
        QCOMPARE(read_all(file(QStringLiteral("dbunused"))), QByteArray(4, '\0'));
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("0.zvdb"))));
    }

    void counts_blocks_up_to_the_first_gap()
    {
        write_block(0, {record("a", "0"), record("b", "1")});
        write_block(1, {record("c", "2"), record("d", "3")});
        write_block(2, {record("e", "4")});
        write_block(5, {record("z", "10")});
        auto table = open(2);
        QCOMPARE(table->m_row_count, qint64(5));
        QCOMPARE(table->get_record(QStringLiteral("e")), record("e", "4"));
        QVERIFY(table->get_record(QStringLiteral("z")).isEmpty());
    }

    void counts_an_empty_block_file_as_one_free_row()
    {
        write_block(0, {});
        auto table = open(100);
        QCOMPARE(table->m_row_count, qint64(1));
        QVERIFY(table->get_record_at(0).isEmpty());
        table->amend_record(record("a", "x"));
        QCOMPARE(table->find_row_number(QStringLiteral("a")), qint64(0));
        QCOMPARE(table->m_row_count, qint64(1));
    }

    // Blocks a download wrote are indexed from the zvids it gave (a null text: decoded from the line; an
    // empty one: a free row), unless the file changed since; every record is then read from its row.
    void indexes_downloaded_blocks_from_their_zvids()
    {
        const QStringList first = {record("a", "1"), record("b", "2")};
        const QStringList second = {QString(), record("c", "3")};
        const QStringList third = {record("d", "4")};
        write_block(0, first);
        write_block(1, second);
        write_block(2, third);
        remember_block(0, first);
        remember_block(1, {QLatin1String(""), QString()});
        remember_block(2, third);
        // Changed after the download: its own lines count.
        write_block(0, {record("a", "1"), record("e", "55")});
        auto table = open(2);
        QCOMPARE(table->m_row_count, qint64(5));
        const QList<QPair<QString, qint64>> rows = {{"a", 0}, {"e", 1}, {"c", 3}, {"d", 4}};
        for (const auto& row : rows) {
            QCOMPARE(table->find_row_number(row.first), row.second);
            QCOMPARE(zv_string(table->get_record(row.first)).get_string("zvid"), row.first);
        }
        QCOMPARE(table->find_row_number(QStringLiteral("b")), qint64(-1));
        QCOMPARE(table->zvids().size(), 4);
        QCOMPARE(table->amend_record(record("f", "6")), QStringLiteral("f"));
        QCOMPARE(table->find_row_number(QStringLiteral("f")), qint64(2));
    }

    // A table opened on blocks that a download wrote, from what the download told of them (the zvids of
    // enciphered lines read from the lines' fronts), holds what a table rebuilt from the same files
    // holds: every record at its row, the same free rows reused, and the same index files written.
    void opens_downloaded_blocks_as_a_rebuild_would()
    {
        QFETCH(QList<QStringList>, blocks);
        QFETCH(bool, twin);
        zv_encrypt cipher;
        cipher.initialize();
        const auto encipher = [&cipher](const QString& text) {
            return QStringLiteral("zv8e334bjn") + cipher.encrypt_string(text);
        };
        // What the download tells: the text of plain and Base64 lines, an empty one of free lines, nothing
        // of enciphered ones.
        QList<QStringList> told;
        for (int b = 0; b < blocks.size(); ++b) {
            QStringList lines;
            QStringList texts;
            for (const QString& text : blocks.at(b)) {
                const bool enciphered = text.startsWith(QLatin1String("cipher:"));
                const bool base64 = text.startsWith(QLatin1String("base64:"));
                const QString plain = enciphered || base64 ? text.mid(7) : text;
                lines << (enciphered ? encipher(plain)
                          : base64   ? QString::fromLatin1(plain.toUtf8().toBase64())
                                     : plain);
                if (enciphered || plain == QLatin1String("zv8e334bjn")) {
                    texts << QString();
                } else {
                    texts << (plain.isEmpty() ? QLatin1String("") : plain);
                }
            }
            write_block(b, lines);
            told << texts;
        }
        const QString rebuilt_folder = m_dir->path() + QStringLiteral("/rebuilt/users");
        copy_folder(m_folder, rebuilt_folder);
        for (int b = 0; b < told.size(); ++b) {
            remember_block(b, told.at(b), &cipher);
        }
        auto downloaded = open(4, enc_cipher);
        auto rebuilt =
            std::make_unique<zv_table>(nullptr, rebuilt_folder, 4, QStringLiteral("u"), enc_cipher, false);
        QCOMPARE(downloaded->m_row_count, rebuilt->m_row_count);
        QStringList zvids = downloaded->zvids();
        zvids.sort();
        QStringList expected = rebuilt->zvids();
        expected.sort();
        QCOMPARE(zvids, expected);
        QCOMPARE(zvids.size(), 11);
        // The later row of a zvid named twice holds it; the earlier one is neither indexed nor reused.
        QCOMPARE(downloaded->find_row_number(QStringLiteral("s")), qint64(twin ? 12 : 1));
        for (const QString& zvid : qAsConst(zvids)) {
            QCOMPARE(downloaded->find_row_number(zvid), rebuilt->find_row_number(zvid));
            QCOMPARE(downloaded->get_record(zvid), rebuilt->get_record(zvid));
            QCOMPARE(zv_string(downloaded->get_record(zvid)).get_string("zvid"), zvid);
        }
        for (qint64 row = 0; row < rebuilt->m_row_count; ++row) {
            QCOMPARE(downloaded->get_record_at(row), rebuilt->get_record_at(row));
        }
        for (const QString& zvid : {QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3")}) {
            QCOMPARE(downloaded->amend_record(record(zvid, "new")), zvid);
            QCOMPARE(rebuilt->amend_record(record(zvid, "new")), zvid);
            QCOMPARE(downloaded->find_row_number(zvid), rebuilt->find_row_number(zvid));
        }
        downloaded.reset();
        rebuilt.reset();
        QCOMPARE(read_index(file(QStringLiteral("dbhash"))),
                 read_index(rebuilt_folder + QStringLiteral("/usersdbhash")));
        QCOMPARE(read_all(file(QStringLiteral("dbunused"))),
                 read_all(rebuilt_folder + QStringLiteral("/usersdbunused")));
    }
    void opens_downloaded_blocks_as_a_rebuild_would_data()
    {
        QTest::addColumn<QList<QStringList>>("blocks");
        QTest::addColumn<bool>("twin");
        // Records longer than the front of their line that is read for the zvid: with the zvid at the
        // start, further in, and running past the front.
        const QString name = QStringLiteral("long name ").repeated(20);
        const QString late = QStringLiteral("<name>") + name + QStringLiteral("</name><zvid>late</zvid>");
        const QList<QStringList> blocks = {
            {QStringLiteral("cipher:") + record("front", name), QStringLiteral("cipher:") + record("s", "1"),
             record("plain", QString::fromUtf8("Zoë")), QString()},
            {QStringLiteral("base64:") + record("b64", "2"), QStringLiteral("cipher:") + late,
             QStringLiteral("zv8e334bjn"),
             QStringLiteral("cipher:") + record("c", QString::fromUtf8("Łódź"))},
            {record("p1", "5"), QString(), QStringLiteral("base64:") + record("p2", "6"), record("p3", "7")},
            {QString(), record("last", "3"),
             QStringLiteral("cipher:") + record(QStringLiteral("z").repeated(90), "4")}};
        QTest::newRow("every encoding") << blocks << false;
        QList<QStringList> twice = blocks;
        twice[3][0] = QStringLiteral("cipher:") + record("s", "again");
        QTest::newRow("a zvid named twice") << twice << true;
        // Reading drops a carriage return, so such a block's lines are read from its file.
        QList<QStringList> returns = blocks;
        returns[0][2] = record("plain", QStringLiteral("a\r\nb"));
        QTest::newRow("a carriage return") << returns << false;
    }

    void places_rows_in_their_blocks()
    {
        make_table(250, 100);
        QCOMPARE(block_lines(0).size(), 100);
        QCOMPARE(block_lines(1).size(), 100);
        const QStringList last = block_lines(2);
        QCOMPARE(last.size(), 50);
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(last.at(i), record(QStringLiteral("r") + QString::number(200 + i),
                                        QStringLiteral("n") + QString::number(200 + i)));
        }
        auto table = open(100);
        QCOMPARE(table->m_row_count, qint64(250));
        verify_records(*table, 250);
    }

    // A stored free row may lie up to one block beyond the last block file; one that lies beyond its block
    // is never used for a record.
    void checks_stored_free_rows()
    {
        QFETCH(qint64, free_row);
        QFETCH(bool, rebuilt);
        make_table(200, 100);
        QVERIFY(write_all(file(QStringLiteral("dbunused")), free_file({free_row})));
        zv_log_watch log;
        auto table = open(100);
        QCOMPARE(
            log.has(QStringLiteral("The hash file failed a check of unused rows and has been recreated: ") +
                    table->m_table_path),
            rebuilt);
        const QString zvid = table->amend_record(record("new", "x"));
        QCOMPARE(zvid, QStringLiteral("new"));
        QCOMPARE(table->find_row_number(zvid), qint64(200));
        QCOMPARE(table->m_row_count, qint64(201));
        table.reset();
        table = open(100);
        QCOMPARE(table->get_record(QStringLiteral("new")), record("new", "x"));
        verify_records(*table, 200);
    }
    void checks_stored_free_rows_data()
    {
        QTest::addColumn<qint64>("free_row");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("299 passes") << qint64(299) << false;
        QTest::newRow("300 fails") << qint64(300) << true;
    }

    void pads_a_short_block_on_rebuild()
    {
        QStringList lines;
        for (int i = 0; i < 98; ++i) {
            lines.append(
                record(QStringLiteral("r") + QString::number(i), QStringLiteral("n") + QString::number(i)));
        }
        write_block(0, lines);
        write_block(1, {record("b1", "x")});
        zv_log_watch log;
        auto table = open(100);
        QVERIFY(log.has(QStringLiteral("Chunk 0 in table: ") + table->m_table_path +
                        QStringLiteral(" is not the correct size. It should be: 100, but it is: 98")));
        QCOMPARE(block_lines(0).size(), 100);
        QCOMPARE(table->m_row_count, qint64(101));
        QCOMPARE(table->find_row_number(QStringLiteral("b1")), qint64(100));
        QCOMPARE(table->find_row_number(table->amend_record(record("x1", "x"))), qint64(98));
        QCOMPARE(table->find_row_number(table->amend_record(record("x2", "x"))), qint64(99));
        verify_records(*table, 98);
    }

    void indexes_the_later_of_two_lines_with_one_zvid()
    {
        write_block(0, {record("a", "first"), record("a", "second")});
        auto table = open(100);
        QCOMPARE(table->find_row_number(QStringLiteral("a")), qint64(1));
        QCOMPARE(table->get_record(QStringLiteral("a")), record("a", "second"));
    }

    void recognises_each_line_by_its_content()
    {
        auto table = open(100, enc_plain);
        zv_encrypt cipher;
        cipher.initialize();
        const QString text = record("a", "Zoë");
        QCOMPARE(table->decrypt(text), text);
        QCOMPARE(table->decrypt(QString::fromLatin1(text.toUtf8().toBase64())), text);
        QCOMPARE(table->decrypt(QStringLiteral("zv8e334bjn") + cipher.encrypt_string(text)), text);
        QCOMPARE(table->decrypt(QString()), QString());
        // The marker anywhere makes a cipher line, and the first ten characters go whatever they are.
        QCOMPARE(table->decrypt(QStringLiteral("0123456789zv8e334bjn")),
                 cipher.decrypt_to_string(QByteArray("zv8e334bjn")));
    }

    void reads_plain_records_without_carriage_returns()
    {
        QDir().mkpath(m_folder);
        QVERIFY(write_all(file(QStringLiteral("0.zvdb")), "<zvid>a</zvid>\r\n<name>x</name>\r\n"));
        auto table = open(100);
        QCOMPARE(table->get_record(QStringLiteral("a")), QStringLiteral("<zvid>a</zvid>\n<name>x</name>\n"));
    }

    void stores_each_encoding()
    {
        QFETCH(int, type);
        auto table = open(100, e_encryption_type(type), type == enc_cipher);
        const QString text = record("a", "Zoë <b>");
        QCOMPARE(table->amend_record(text), QStringLiteral("a"));
        QVERIFY(table->flush());
        const QString line = block_lines(0).at(0);
        switch (type) {
        case enc_plain:
            QCOMPARE(line, text);
            break;
        case enc_base64:
            QCOMPARE(line, QString::fromLatin1(text.toUtf8().toBase64()));
            break;
        default:
            QVERIFY(line.startsWith(QStringLiteral("zv8e334bjn")));
            QVERIFY(!line.contains(QStringLiteral("Zo")));
        }
        table.reset();
        // Reading never depends on the table's own encoding.
        table = open(100, enc_plain);
        QCOMPARE(table->get_record(QStringLiteral("a")), text);
    }
    void stores_each_encoding_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("plain") << int(enc_plain);
        QTest::newRow("base64") << int(enc_base64);
        QTest::newRow("cipher") << int(enc_cipher);
    }

    // Such a record stored plain would split its block or read as another encoding.
    void keeps_plain_lines_from_breaking_their_block()
    {
        QFETCH(QString, name);
        QFETCH(QString, read_back);
        auto table = open(100, enc_plain);
        table->amend_record(record("before", "x"));
        const QString text = record("odd", name);
        QCOMPARE(table->amend_record(text), QStringLiteral("odd"));
        table->amend_record(record("after", "x"));
        // Read as the files give them, once the checkpoint has written them and once they are opened.
        QVERIFY(table->flush());
        for (int opened = 0; opened < 2; ++opened) {
            if (opened == 1) {
                table.reset();
                table = open(100, enc_plain);
            }
            QCOMPARE(table->m_row_count, qint64(3));
            QCOMPARE(table->get_record(QStringLiteral("odd")), read_back.isEmpty() ? text : read_back);
            QCOMPARE(table->get_record(QStringLiteral("after")), record("after", "x"));
        }
    }
    void keeps_plain_lines_from_breaking_their_block_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("read_back");
        QTest::newRow("separator") << QStringLiteral("azvv66qk\n\nb") << QString();
        QTest::newRow("cipher marker") << QStringLiteral("zv8e334bjn") << QString();
        QTest::newRow("zero character") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QString();
        QTest::newRow("carriage return") << QStringLiteral("a\r\nb") << record("odd", "a\nb");
    }

    void stores_a_record_without_zvid_under_a_new_one()
    {
        auto table = open(100);
        const QString zvid = table->amend_record(QStringLiteral("<name>x</name>"));
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^u-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                     .match(zvid)
                     .hasMatch(),
                 qPrintable(zvid));
        QCOMPARE(table->find_row_number(zvid), qint64(0));
        QCOMPARE(table->m_row_count, qint64(1));
        QVERIFY(table->flush());
        QCOMPARE(block_lines(0).at(0),
                 QStringLiteral("\n<zvid>") + zvid + QStringLiteral("</zvid>\n<name>x</name>"));
    }

    void replaces_a_stored_record_whole()
    {
        auto table = open(100, enc_cipher, true);
        table->amend_record(record("a", "x") + QStringLiteral("<old>1</old>"));
        table->amend_record(record("b", "y"));
        QCOMPARE(table->amend_record(record("a", "z")), QStringLiteral("a"));
        QCOMPARE(table->find_row_number(QStringLiteral("a")), qint64(0));
        QCOMPARE(table->m_row_count, qint64(2));
        QCOMPARE(table->get_record(QStringLiteral("a")), record("a", "z"));
        table.reset();
        table = open(100);
        QCOMPARE(table->get_record(QStringLiteral("a")), record("a", "z"));
    }

    // A new table folder lasts through a power loss: the parent of every folder made is synced once, by
    // the first checkpoint, and a folder that exists syncs no parent.
    void syncs_the_parent_of_a_new_folder()
    {
        const QString db = QFileInfo(m_dir->path() + QStringLiteral("/db")).absoluteFilePath();
        const QString top = QFileInfo(m_dir->path()).absoluteFilePath();
        g_synced_folders.clear();
        zv_table_files::set_file_observer(record_folder_syncs);
        auto table = open(10);
        QVERIFY(!table->amend_record(record("a", "x")).isEmpty());
        QVERIFY(table->flush());
        QCOMPARE(g_synced_folders.count(top), 1);
        QCOMPARE(g_synced_folders.count(db), 1);
        QVERIFY(!table->amend_record(record("b", "y")).isEmpty());
        QVERIFY(table->flush());
        table.reset();
        QCOMPARE(g_synced_folders.count(top), 1);
        QCOMPARE(g_synced_folders.count(db), 1);

        g_synced_folders.clear();
        table = open(10);
        QVERIFY(!table->amend_record(record("c", "z")).isEmpty());
        QVERIFY(table->flush());
        zv_table_files::set_file_observer(nullptr);
        QVERIFY(!g_synced_folders.contains(top));
        QVERIFY(!g_synced_folders.contains(db));
    }

    // The idle checkpoint and the close wait for the disk on helper threads: while a sync is held, the
    // event loop goes on and changes are taken and read back; a change made meanwhile is kept through a
    // crash after that checkpoint, and all of them after the close.
    void keeps_the_event_loop_free_while_the_disk_syncs()
    {
        make_table(30, 3, enc_cipher);
        auto table = open(3, enc_cipher);
        g_loop_thread = QThread::currentThreadId();
        g_loop_syncs = 0;
        const s_gate_reset reset;
        hold_syncs(true);
        zv_table_files::set_sync_hook(gated_sync);
        QVERIFY(!table->amend_record(record("r4", "changed")).isEmpty());
        QVERIFY(table->delete_record(QStringLiteral("r7")));
        QVERIFY(!table->amend_record(record("new", "1")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(held_syncs() > 0, 20000);
        QVERIFY(table->checkpoint_under_way());
        bool ticked = false;
        QTimer::singleShot(1, [&ticked]() { ticked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ticked, 20000);
        QVERIFY(!table->amend_record(record("r5", "meanwhile")).isEmpty());
        QVERIFY(!table->amend_record(record("later", "2")).isEmpty());
        QCOMPARE(table->get_record(QStringLiteral("r5")), record("r5", "meanwhile"));
        QCOMPARE(table->get_record(QStringLiteral("r4")), record("r4", "changed"));
        QVERIFY(table->checkpoint_under_way());
        hold_syncs(false);
        QTRY_VERIFY_WITH_TIMEOUT(!table->checkpoint_under_way(), 20000);
        // What a kill now would leave: the blocks and index files of the checkpoint, and the journal
        // with the changes made while it waited.
        const QString copy = m_dir->path() + QStringLiteral("/copy/users");
        copy_folder(m_folder, copy);
        QCOMPARE(table->get_record(QStringLiteral("later")), record("later", "2"));

        hold_syncs(true);
        QVERIFY(!table->amend_record(record("r8", "last")).isEmpty());
        QPointer<zv_table> closing = table.release();
        closing->close_later();
        QTRY_VERIFY_WITH_TIMEOUT(held_syncs() > 0, 20000);
        QVERIFY(!closing.isNull());
        hold_syncs(false);
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 20000);
        zv_table_files::set_sync_hook(nullptr);
        QCOMPARE(g_loop_syncs.load(), 0);
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("dbjournal"))));

        for (const QString& folder : {m_folder, copy}) {
            auto reopened =
                std::make_unique<zv_table>(nullptr, folder, 3, QStringLiteral("u"), enc_cipher, false);
            QCOMPARE(reopened->get_record(QStringLiteral("r4")), record("r4", "changed"));
            QCOMPARE(reopened->get_record(QStringLiteral("r5")), record("r5", "meanwhile"));
            QCOMPARE(reopened->get_record(QStringLiteral("new")), record("new", "1"));
            QCOMPARE(reopened->get_record(QStringLiteral("later")), record("later", "2"));
            QVERIFY(reopened->get_record(QStringLiteral("r7")).isEmpty());
            QCOMPARE(reopened->get_record(QStringLiteral("r8")),
                     folder == copy ? record("r8", "n8") : record("r8", "last"));
            QCOMPARE(reopened->get_record(QStringLiteral("r29")), record("r29", "n29"));
            QVERIFY(reopened->set_aside_files().isEmpty());
        }
    }

    // A checkpoint writes the blocks that changed and the journal; the index files only when a record
    // came, went or moved, and it never syncs the whole file system.
    void writes_only_what_changed_at_a_checkpoint()
    {
        make_table(30, 3, enc_cipher);
        auto table = open(3, enc_cipher);
        const auto checkpoint = [&table]() {
            g_written.clear();
            zv_table_files::set_file_observer(record_written);
            const bool flushed = table->flush();
            zv_table_files::set_file_observer(nullptr);
            g_written.sort();
            return flushed;
        };
        QVERIFY(!table->amend_record(record("r4", "changed")).isEmpty());
        QVERIFY(!table->amend_record(record("r25", "changed")).isEmpty());
        QVERIFY(checkpoint());
        QCOMPARE(g_written,
                 QStringList({QStringLiteral("users1.zvdb.zvtmp"), QStringLiteral("users8.zvdb.zvtmp"),
                              QStringLiteral("usersdbjournal")}));

        QVERIFY(table->delete_record(QStringLiteral("r7")));
        QVERIFY(!table->amend_record(record("new", "1")).isEmpty());
        QVERIFY(checkpoint());
        QCOMPARE(g_written,
                 QStringList({QStringLiteral("users2.zvdb.zvtmp"), QStringLiteral("usersdbhash.zvtmp"),
                              QStringLiteral("usersdbjournal"), QStringLiteral("usersdbplaces.zvtmp"),
                              QStringLiteral("usersdbunused.zvtmp")}));

        table.reset();
        table = open(3, enc_cipher);
        QCOMPARE(table->get_record(QStringLiteral("r4")), record("r4", "changed"));
        QCOMPARE(table->get_record(QStringLiteral("r25")), record("r25", "changed"));
        QCOMPARE(table->get_record(QStringLiteral("new")), record("new", "1"));
        QCOMPARE(table->find_row_number(QStringLiteral("new")), qint64(7));
        QVERIFY(table->get_record(QStringLiteral("r7")).isEmpty());
        QCOMPARE(table->get_record(QStringLiteral("r29")), record("r29", "n29"));
    }

    // While the journal is small, a checkpoint syncs it and writes no block or index file: the changes
    // are read from the journal and reopen after a kill. Past its limit a checkpoint writes the blocks
    // that changed and the index files, and the close leaves no journal.
    void keeps_changes_in_the_journal_while_it_is_small()
    {
        zv_table::set_changes_kept_limit(0);
        make_table(30, 3);
        const QMap<QString, QByteArray> before = folder_files(m_folder);
        auto table = open(3);
        QVERIFY(!table->amend_record(record("r4", "changed")).isEmpty());
        QVERIFY(table->delete_record(QStringLiteral("r7")));
        QCOMPARE(table->amend_record(record("new", "1")), QStringLiteral("new"));
        QVERIFY(!table->amend_record(record("r29", "changed")).isEmpty());
        g_written.clear();
        zv_table_files::set_file_observer(record_written);
        QVERIFY(table->flush());
        zv_table_files::set_file_observer(nullptr);
        QCOMPARE(g_written, QStringList({QStringLiteral("usersdbjournal")}));
        QMap<QString, QByteArray> now = folder_files(m_folder);
        QVERIFY(now.remove(QStringLiteral("usersdbjournal")) == 1);
        QCOMPARE(now, before);
        const auto holds_the_changes = [](zv_table& opened) {
            QCOMPARE(opened.get_record(QStringLiteral("r4")), record("r4", "changed"));
            QVERIFY(opened.get_record(QStringLiteral("r7")).isEmpty());
            QCOMPARE(opened.get_record(QStringLiteral("new")), record("new", "1"));
            QCOMPARE(opened.find_row_number(QStringLiteral("new")), qint64(7));
            QCOMPARE(opened.get_record(QStringLiteral("r29")), record("r29", "changed"));
            QCOMPARE(opened.get_record(QStringLiteral("r28")), record("r28", "n28"));
        };
        holds_the_changes(*table);
        const QString crashed = m_dir->path() + QStringLiteral("/crashed/users");
        copy_folder(m_folder, crashed);
        {
            zv_table reopened(nullptr, crashed, 3, QStringLiteral("u"), enc_plain, false);
            holds_the_changes(reopened);
            QVERIFY(reopened.set_aside_files().isEmpty());
        }

        // A journal past the limit: the blocks that changed and the index files are written.
        zv_table::set_changes_kept_limit(1);
        QVERIFY(!table->amend_record(record("r10", "changed")).isEmpty());
        QVERIFY(table->flush());
        zv_table::set_changes_kept_limit(-1);
        QCOMPARE(block_lines(1).at(1), record("r4", "changed"));
        QCOMPARE(block_lines(2).at(1), record("new", "1"));
        QCOMPARE(block_lines(3).at(1), record("r10", "changed"));
        QCOMPARE(block_lines(9).at(2), record("r29", "changed"));
        QCOMPARE(read_index(file(QStringLiteral("dbhash"))).value(QStringLiteral("new")), qint64(7));
        QCOMPARE(read_all(file(QStringLiteral("dbunused"))), free_file({}));
        table.reset();
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("dbjournal"))));
        table = open(3);
        holds_the_changes(*table);
        QCOMPARE(table->get_record(QStringLiteral("r10")), record("r10", "changed"));
    }

    // Checkpoints of records replaced in their rows keep the journal, which holds what each block put in
    // place carries, and sync the folder once for several of them; closing removes the journal.
    void syncs_the_folder_once_for_several_checkpoints_of_replacements()
    {
        make_table(30, 3, enc_cipher);
        auto table = open(3, enc_cipher);
        g_folder_syncs = 0;
        g_journal_removals = 0;
        zv_table_files::set_file_observer(count_folder_syncs);
        for (int i = 0; i < 12; ++i) {
            const QString zvid = QStringLiteral("r") + QString::number(3 * i % 30);
            QVERIFY(
                !table->amend_record(record(zvid, QStringLiteral("edit ") + QString::number(i))).isEmpty());
            QVERIFY(table->flush());
        }
        zv_table_files::set_file_observer(nullptr);
        // One for the new journal's name, one once eight block names wait (and the journal is emptied).
        QCOMPARE(g_folder_syncs, 2);
        QCOMPARE(g_journal_removals, 0);
        QVERIFY(QFileInfo::exists(file(QStringLiteral("dbjournal"))));
        table.reset();
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("dbjournal"))));
        table = open(3, enc_cipher);
        for (int i = 0; i < 12; ++i) {
            const QString zvid = QStringLiteral("r") + QString::number(3 * i % 30);
            const int last = i < 10 && i + 10 < 12 ? i + 10 : i;
            QCOMPARE(table->get_record(zvid), record(zvid, QStringLiteral("edit ") + QString::number(last)));
        }
        QCOMPARE(table->get_record(QStringLiteral("r1")), record("r1", "n1"));
    }

    // A checkpoint that cannot write its blocks (a full disk) leaves nothing beside them and keeps every
    // change in the journal for the next one.
    void keeps_the_changes_of_a_checkpoint_that_could_not_write()
    {
        QFETCH(int, blocks);
        make_table(30, 3);
        auto table = open(3);
        for (int b = 0; b < blocks; ++b) {
            QVERIFY(!table->amend_record(record(QStringLiteral("r") + QString::number(3 * b), "changed"))
                         .isEmpty());
        }
        {
            zv_write_failure failure;
            QVERIFY(!table->flush());
        }
        QCOMPARE(QDir(m_folder).entryList({QStringLiteral("*.zvtmp")}, QDir::Files), QStringList());
        QVERIFY(table->flush());
        table.reset();
        table = open(3);
        for (int b = 0; b < 10; ++b) {
            const QString zvid = QStringLiteral("r") + QString::number(3 * b);
            QCOMPARE(table->get_record(zvid),
                     record(zvid, b < blocks ? QStringLiteral("changed")
                                             : QStringLiteral("n") + QString::number(3 * b)));
        }
    }
    void keeps_the_changes_of_a_checkpoint_that_could_not_write_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::newRow("one block") << 1;
        QTest::newRow("several blocks") << 5;
    }

    void reuses_freed_rows_oldest_first()
    {
        make_table(7, 3);
        auto table = open(3);
        QVERIFY(table->delete_record(QStringLiteral("r5")));
        QVERIFY(table->delete_record(qint64(2)));
        QVERIFY(table->get_record(QStringLiteral("r2")).isEmpty());
        QCOMPARE(table->find_row_number(table->amend_record(record("x", "1"))), qint64(5));
        QCOMPARE(table->find_row_number(table->amend_record(record("y", "2"))), qint64(2));
        QCOMPARE(table->find_row_number(table->amend_record(record("z", "3"))), qint64(7));
        QCOMPARE(table->m_row_count, qint64(8));
        QVERIFY(QFileInfo::exists(file(QStringLiteral("2.zvdb"))));
    }

    // Until the index is first changed, look-ups read the index file's bytes: zvids of every length
    // and beyond Latin-1 are found at their rows, and others are not.
    void finds_records_by_zvid_in_the_index_file()
    {
        const QStringList zvids = {QStringLiteral("a"), QStringLiteral("r1234567"),
                                   QStringLiteral("r12345678"), QStringLiteral("z\u00e9\u4e2d\U0001F600"),
                                   QString(40, QLatin1Char('q'))};
        {
            auto table = open(2, enc_cipher);
            for (const QString& zvid : zvids) {
                QCOMPARE(table->amend_record(record(zvid, "n")), zvid);
            }
        }
        auto table = open(2, enc_cipher);
        for (int i = 0; i < zvids.size(); ++i) {
            QCOMPARE(table->find_row_number(zvids.at(i)), qint64(i));
            QCOMPARE(table->get_record(zvids.at(i)), record(zvids.at(i), "n"));
        }
        for (const QString& other :
             {QStringLiteral("r123456"), QStringLiteral("A"), QString(), QStringLiteral("z\u00e9")}) {
            QCOMPARE(table->find_row_number(other), qint64(-1));
            QVERIFY(table->get_record(other).isEmpty());
        }
        QCOMPARE(table->amend_record(record("later", "n")), QStringLiteral("later"));
        QCOMPARE(table->find_row_number(QStringLiteral("later")), qint64(zvids.size()));
        QCOMPARE(table->get_record(zvids.at(3)), record(zvids.at(3), "n"));
    }

    // Another program cuts the index file short or rewrites it in place while the table has it open,
    // before or after the first look-up: every look-up still finds its record, and nothing is lost once
    // the table is opened again. A change made after it goes into a journal that an opening after a
    // crash still applies to the files as they now are.
    void keeps_finding_records_when_another_program_changes_the_index()
    {
        QFETCH(QString, change);
        QFETCH(bool, looked_up_before);
        const int count = 2000;
        make_table(count, 100);
        const QString index_path = file(QStringLiteral("dbhash"));
        const qint64 size = QFileInfo(index_path).size();
        QVERIFY(size > 4);
        auto table = open(100);
        if (looked_up_before) {
            QCOMPARE(table->get_record(QStringLiteral("r7")),
                     record(QStringLiteral("r7"), QStringLiteral("n7")));
        }
        QStringList arguments;
        if (change == QLatin1String("cut to zero")) {
            arguments = QStringList{QStringLiteral("truncate"), QStringLiteral("-s"), QStringLiteral("0"),
                                    index_path};
        } else if (change == QLatin1String("cut to half")) {
            arguments = QStringList{QStringLiteral("truncate"), QStringLiteral("-s"),
                                    QString::number(size / 2), index_path};
        } else {
            arguments = QStringList{QStringLiteral("dd"),
                                    QStringLiteral("if=/dev/zero"),
                                    QStringLiteral("of=") + index_path,
                                    QStringLiteral("bs=") + QString::number(size),
                                    QStringLiteral("count=1"),
                                    QStringLiteral("conv=notrunc"),
                                    QStringLiteral("status=none")};
        }
        QCOMPARE(QProcess::execute(arguments.takeFirst(), arguments), 0);
        verify_records(*table, count);

        // A change after it, its journal copied as a crash would leave it.
        QCOMPARE(table->amend_record(record(QStringLiteral("r3"), QStringLiteral("later"))),
                 QStringLiteral("r3"));
        const QString crashed = m_dir->path() + QStringLiteral("/crashed/users");
        copy_folder(m_folder, crashed);
        QVERIFY(QFileInfo::exists(crashed + QStringLiteral("/usersdbjournal")));
        table.reset();
        for (const QString& folder : {m_folder, crashed}) {
            zv_table reopened(nullptr, folder, 100, QStringLiteral("u"), enc_plain, false);
            QCOMPARE(reopened.get_record(QStringLiteral("r3")),
                     record(QStringLiteral("r3"), QStringLiteral("later")));
            QCOMPARE(reopened.get_record(QStringLiteral("r1999")),
                     record(QStringLiteral("r1999"), QStringLiteral("n1999")));
            QCOMPARE(reopened.zvids().size(), count);
            QVERIFY(reopened.set_aside_files().isEmpty());
        }
    }
    void keeps_finding_records_when_another_program_changes_the_index_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("looked_up_before");
        for (const char* change : {"cut to zero", "cut to half", "rewritten in place"}) {
            for (const bool before : {false, true}) {
                QTest::newRow(qPrintable(QString::fromLatin1(change) +
                                         (before ? QStringLiteral(", after a look-up") : QString())))
                    << QString::fromLatin1(change) << before;
            }
        }
    }

    void keeps_a_deleted_row_free_across_opening()
    {
        make_table(4, 2);
        auto table = open(2);
        QVERIFY(table->delete_record(QStringLiteral("r1")));
        QVERIFY(table->flush());
        QCOMPARE(read_all(file(QStringLiteral("dbunused"))), free_file({1}));
        QVERIFY(!read_index(file(QStringLiteral("dbhash"))).contains(QStringLiteral("r1")));
        QVERIFY(!table->delete_record(qint64(1)));
        table.reset();
        table = open(2);
        QCOMPARE(table->find_row_number(table->amend_record(record("x", "1"))), qint64(1));
    }

    void answers_bad_rows_with_empty_texts()
    {
        make_table(3, 100);
        auto table = open(100);
        QVERIFY(table->delete_record(qint64(1)));
        zv_log_watch log;
        QVERIFY(table->get_record_at(1).isEmpty());
        QVERIFY(table->get_record_at(-1).isEmpty());
        QVERIFY(!log.has(table->m_table_path));
        QVERIFY(table->get_record_at(3).isEmpty());
        QVERIFY(log.has(QStringLiteral("Table asked for a record beyond the number of lines in the block: ") +
                        table->m_table_path +
                        QStringLiteral(" Line number: 3 Block number: 0 Row number: 3")));
        QVERIFY(table->get_record_at(4).isEmpty());
        QVERIFY(log.has(QStringLiteral("Table asked for a record beyond the maximum number of records: ") +
                        table->m_table_path + QStringLiteral(" Row: 4")));
        QVERIFY(!table->delete_record(qint64(-1)));
        QVERIFY(!table->delete_record(qint64(3)));
        QVERIFY(
            log.has(QStringLiteral("Table asked to delete a record beyond the maximum number of records: ") +
                    table->m_table_path));
    }

    void deletes_nothing_for_an_unknown_zvid()
    {
        make_table(3, 100);
        auto table = open(100);
        const auto before = folder_files(m_folder);
        QVERIFY(!table->delete_record(QStringLiteral("unknown")));
        QCOMPARE(table->find_row_number(QStringLiteral("unknown")), qint64(-1));
        QVERIFY(table->get_record(QStringLiteral("unknown")).isEmpty());
        QCOMPARE(folder_files(m_folder), before);
    }

    // A change that could not be written is reported, and neither the files nor the table hold it.
    void reports_a_change_that_could_not_be_written()
    {
        make_table(3, 100);
        auto table = open(100);
        auto before = folder_files(m_folder);
        before.remove(QStringLiteral("usersdbhash"));
        {
            zv_write_failure failure;
            QVERIFY(table->amend_record(record("new", QString(2000, 'x'))).isEmpty());
            QVERIFY(table->amend_record(record("r1", "changed")).isEmpty());
            QVERIFY(!table->delete_record(QStringLiteral("r2")));
        }
        // The index file may be gone (the next opening rebuilds it); every other file is as it was.
        auto after = folder_files(m_folder);
        after.remove(QStringLiteral("usersdbhash"));
        QCOMPARE(after, before);
        QCOMPARE(table->m_row_count, qint64(3));
        QCOMPARE(table->find_row_number(QStringLiteral("new")), qint64(-1));
        verify_records(*table, 3);
        QCOMPARE(table->find_row_number(table->amend_record(record("new", "x"))), qint64(3));
    }

    void keeps_exactly_what_it_acknowledged_when_the_disk_refuses_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<long long>("allowed");
        // Whether the journal is open when the disk begins to refuse.
        QTest::addColumn<bool>("journal");
        QTest::newRow("disk full") << ENOSPC << 0LL << true;
        QTest::newRow("disk full inside an entry") << ENOSPC << 300LL << true;
        QTest::newRow("disk full, no journal yet") << ENOSPC << 20LL << false;
        QTest::newRow("folder not writable, no journal yet") << EACCES << 0LL << false;
        QTest::newRow("read-only file system") << EROFS << 0LL << true;
    }

    // Stores on a disk that refuses them, some taken before it does: each refused store says why, and
    // reopened the table holds exactly the stores that returned a zvid, with a later one after the disk
    // took writes again.
    void keeps_exactly_what_it_acknowledged_when_the_disk_refuses()
    {
        QFETCH(int, error);
        QFETCH(long long, allowed);
        QFETCH(bool, journal);
        make_table(3, 100);
        auto table = open(100);
        if (journal)
            QCOMPARE(table->amend_record(record("r0", "before")), QStringLiteral("r0"));
        QMap<QString, QString> expected;
        for (int i = 0; i < 3; ++i)
            expected.insert(QStringLiteral("r") + QString::number(i),
                            record(QStringLiteral("r") + QString::number(i),
                                   i == 0 && journal ? QStringLiteral("before")
                                                     : QStringLiteral("n") + QString::number(i)));
        int refused = 0;
        {
            const zv_failing_writes::scope disk(m_folder, allowed, error);
            for (int i = 0; i < 6; ++i) {
                const QString zvid = QStringLiteral("new") + QString::number(i);
                const QString stored = record(zvid, QString(40, QLatin1Char('a' + i)));
                if (table->amend_record(stored).isEmpty()) {
                    QCOMPARE(table->last_write_error(), error);
                    ++refused;
                } else {
                    expected.insert(zvid, stored);
                }
            }
        }
        QVERIFY(refused > 0);
        QCOMPARE(table->amend_record(record("after", "x")), QStringLiteral("after"));
        expected.insert(QStringLiteral("after"), record("after", "x"));
        QCOMPARE(table->last_write_error(), 0);
        table.reset();
        table = open(100);
        QMap<QString, QString> actual;
        for (const QString& zvid : table->zvids())
            actual.insert(zvid, table->get_record(zvid));
        QCOMPARE(actual, expected);
    }

    void keeps_the_records_of_an_unreadable_block()
    {
        make_table(6, 2);
        const QString path = file(QStringLiteral("1.zvdb"));
        const QByteArray block = read_all(path);
        QFile::remove(file(QStringLiteral("dbhash")));
        QVERIFY(make_unreadable(path));
        {
            zv_log_watch log;
            auto table = open(2);
            QVERIFY(log.has(QStringLiteral("Table read_file asked to read a file that could not be read ") +
                            table->m_table_path + QLatin1Char('1')));
            QCOMPARE(table->get_record(QStringLiteral("r0")), record("r0", "n0"));
            QCOMPARE(table->get_record(QStringLiteral("r5")), record("r5", "n5"));
            QVERIFY(table->get_record_at(2).isEmpty());
            QVERIFY(!table->delete_record(qint64(2)));
            QCOMPARE(table->find_row_number(table->amend_record(record("new", "x"))), qint64(6));
            QVERIFY(table->flush());
            // An index without block 1's records is never kept.
            QVERIFY(!QFileInfo::exists(file(QStringLiteral("dbhash"))));
        }
        // Never truncated or replaced.
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(QFile::remove(path));
        QVERIFY(write_all(path, block));
        auto table = open(2);
        verify_records(*table, 6);
        QCOMPARE(table->get_record(QStringLiteral("new")), record("new", "x"));
    }

    // A free row in a block that cannot be read is passed over; the block is left as it is.
    void skips_free_rows_of_unreadable_blocks()
    {
        make_table(6, 2);
        {
            auto table = open(2);
            QVERIFY(table->delete_record(QStringLiteral("r0")));
            QVERIFY(table->delete_record(QStringLiteral("r4")));
        }
        const QString path = file(QStringLiteral("0.zvdb"));
        const QByteArray block = read_all(path);
        QVERIFY(make_unreadable(path));
        {
            auto table = open(2);
            QCOMPARE(table->find_row_number(table->amend_record(record("a", "x"))), qint64(4));
            QCOMPARE(table->find_row_number(table->amend_record(record("b", "y"))), qint64(6));
            QVERIFY(table->flush());
        }
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(QFile::remove(path));
        QVERIFY(write_all(path, block));
        auto table = open(2);
        QCOMPARE(table->get_record(QStringLiteral("r1")), record("r1", "n1"));
        QCOMPARE(table->get_record(QStringLiteral("a")), record("a", "x"));
        QCOMPARE(table->get_record(QStringLiteral("b")), record("b", "y"));
        QVERIFY(table->get_record(QStringLiteral("r0")).isEmpty());
    }

    // With a damaged cipher table nothing is stored (a record would be the bare marker, read later as a
    // free row), and an index built from lines that could not be deciphered is never saved.
    void refuses_every_store_without_a_working_cipher()
    {
        make_table(5, 100, enc_cipher);
        const auto before = folder_files(m_folder);
        {
            zv_cipher_installation damaged(QByteArray("not a table"));
            auto table = open(100, enc_cipher);
            QVERIFY(table->amend_record(record("new", "x")).isEmpty());
            QVERIFY(table->amend_record(record("r1", "changed")).isEmpty());
            QVERIFY(!table->delete_record(QStringLiteral("r2")));
            QVERIFY(!table->delete_record(qint64(3)));
            table.reset();
            QCOMPARE(folder_files(m_folder), before);

            QVERIFY(QFile::remove(file(QStringLiteral("dbhash"))));
            table = open(100, enc_plain);
            QVERIFY(table->amend_record(record("new", "x")).isEmpty());
            table.reset();
            QVERIFY(!QFileInfo::exists(file(QStringLiteral("dbhash"))));
        }
        auto table = open(100, enc_cipher);
        verify_records(*table, 5);
        table.reset();
        QCOMPARE(read_index(file(QStringLiteral("dbhash"))).size(), 5);
    }

    // A zero character before the zvid would end the record's text before its zvid when read back.
    void keeps_a_record_with_a_zero_character_whole()
    {
        QFETCH(int, type);
        const QString text = QStringLiteral("<name>a") + QChar(0) + QStringLiteral("b</name><zvid>z</zvid>");
        {
            auto table = open(100, e_encryption_type(type));
            QCOMPARE(table->amend_record(text), QStringLiteral("z"));
            QCOMPARE(table->amend_record(record("after", "x")), QStringLiteral("after"));
        }
        zv_log_watch log;
        auto table = open(100, e_encryption_type(type));
        QCOMPARE(table->get_record(QStringLiteral("z")), text);
        QCOMPARE(table->get_record(QStringLiteral("z")), text);
        QCOMPARE(table->get_record(QStringLiteral("after")), record("after", "x"));
        QVERIFY2(!log.has(QStringLiteral("recreated")), qPrintable(log.entries()));
    }
    void keeps_a_record_with_a_zero_character_whole_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("plain") << int(enc_plain);
        QTest::newRow("base64") << int(enc_base64);
        QTest::newRow("cipher") << int(enc_cipher);
    }

    // What a write or a download that was cut off left beside the table goes when it opens.
    // A write that was killed leaves its journal, or index files that the places file was not made
    // from; either way the opening lists the folder and removes what the write was making.
    void removes_files_of_crashed_writes_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("killed during a checkpoint") << QStringLiteral("journal");
        QTest::newRow("killed while the index files were put in place") << QStringLiteral("index");
        QTest::newRow("beside an intact table, at its first change") << QStringLiteral("intact");
    }
    void removes_files_of_crashed_writes()
    {
        QFETCH(QString, state);
        const bool journal = state == QLatin1String("journal");
        make_table(3, 100);
        if (journal) {
            const QString crashed = m_dir->path() + QStringLiteral("/crashed/users");
            {
                auto table = open(100);
                QCOMPARE(table->amend_record(record("j1", "journal only")), QStringLiteral("j1"));
                copy_folder(m_folder, crashed);
            }
            m_folder = crashed;
        } else if (state == QLatin1String("index")) {
            // The same index, a new file: not the one the places file names.
            QVERIFY(write_all(file(QStringLiteral("dbhash.new")), read_all(file(QStringLiteral("dbhash")))));
            QVERIFY(QFile::remove(file(QStringLiteral("dbhash"))));
            QVERIFY(QFile::rename(file(QStringLiteral("dbhash.new")), file(QStringLiteral("dbhash"))));
        }
        const QStringList leftovers = {QStringLiteral("0.zvdb.zvtmp"), QStringLiteral("dbhash.zvtmp"),
                                       QStringLiteral("3.zvdb.part")};
        for (const QString& leftover : leftovers) {
            QVERIFY(write_all(file(leftover), "half"));
        }
        const QString other = m_folder + QStringLiteral("/notes0.zvdb.zvtmp");
        QVERIFY(write_all(other, "not the table's"));
        auto table = open(100);
        if (state == QLatin1String("intact")) {
            // Opened through the places file, which lists no folder: the first checkpoint that writes
            // removes them, before any file of its own.
            verify_records(*table, 3);
            QVERIFY(QFileInfo::exists(file(leftovers.first())));
            QCOMPARE(table->amend_record(record("c1", "changed")), QStringLiteral("c1"));
            table->flush();
            QCOMPARE(table->get_record(QStringLiteral("c1")), record("c1", "changed"));
        }
        for (const QString& leftover : leftovers) {
            QVERIFY2(!QFileInfo::exists(file(leftover)), qPrintable(leftover));
        }
        QVERIFY(QFileInfo::exists(other));
        verify_records(*table, 3);
        if (journal) {
            QCOMPARE(table->get_record(QStringLiteral("j1")), record("j1", "journal only"));
        }
    }

    // Reads across many blocks keep their files open within a quarter of the process's file limit; a
    // rewritten block is read from its new file, and nothing stays open once the table is gone.
    void keeps_block_files_open_within_the_file_limit()
    {
        const int count = 600;
        make_table(count, 1);
        const auto open_files = [] {
            return QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                .size();
        };
        const int before = open_files();
        {
            auto table = open(1);
            verify_records(*table, count);
            QVERIFY2(open_files() - before <= 1024 / 4 + 16,
                     qPrintable(QString::number(open_files() - before)));
            for (int i = 0; i < count; i += 3) {
                const QString zvid = QStringLiteral("r") + QString::number(i);
                QCOMPARE(table->amend_record(record(zvid, QStringLiteral("m"))), zvid);
            }
            QVERIFY(table->flush());
            for (int i = 0; i < count; ++i) {
                const QString zvid = QStringLiteral("r") + QString::number(i);
                QCOMPARE(table->get_record(zvid),
                         record(zvid,
                                i % 3 == 0 ? QStringLiteral("m") : QStringLiteral("n") + QString::number(i)));
            }
        }
        QCOMPARE(open_files(), before);
    }

    // The places file is only a guide: missing, cut short, damaged, left from an earlier index or
    // lying about rows, the table still finds every record and no other, and makes a sound one again.
    void reads_right_whatever_the_places_file_holds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QStringLiteral("missing") << QString();
        QTest::newRow("cut short") << QStringLiteral("cut")
                                   << QStringLiteral("The places file failed a check and is not used: ");
        QTest::newRow("header damaged")
            << QStringLiteral("header") << QStringLiteral("The places file failed a check and is not used: ");
        QTest::newRow("page damaged")
            << QStringLiteral("page")
            << QStringLiteral("The places file failed a check of a page and is not used: ");
        QTest::newRow("left from an earlier index") << QStringLiteral("stale") << QString();
        QTest::newRow("rows swapped, checks sound") << QStringLiteral("lying rows") << QString();
        QTest::newRow("lines swapped, checks sound") << QStringLiteral("lying lines") << QString();
    }
    void reads_right_whatever_the_places_file_holds()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        const QString places = file(QStringLiteral("dbplaces"));
        make_table(12, 5, enc_cipher);
        const QByteArray earlier = read_all(places);
        QVERIFY(earlier.size() > 4096);
        {
            auto table = open(5, enc_cipher);
            QVERIFY(table->delete_record(QStringLiteral("r3")));
            QCOMPARE(table->amend_record(record("r3", "n3")), QStringLiteral("r3"));
            QCOMPARE(table->amend_record(record("r12", "n12")), QStringLiteral("r12"));
        }
        QByteArray bytes = read_all(places);
        if (change == QLatin1String("missing")) {
            QVERIFY(QFile::remove(places));
        } else if (change == QLatin1String("cut")) {
            bytes.truncate(bytes.size() / 2);
        } else if (change == QLatin1String("header")) {
            bytes[20] = char(bytes.at(20) ^ 1);
        } else if (change == QLatin1String("page")) {
            // Every slot of the first page, so that some look-up meets it.
            for (int i = 4096; i < 4096 + 511 * 8; ++i) {
                bytes[i] = char(bytes.at(i) ^ 0x5a);
            }
        } else if (change == QLatin1String("stale")) {
            bytes = earlier;
        } else if (change.startsWith(QLatin1String("lying"))) {
            bytes = lying_places(change == QLatin1String("lying rows"));
            QVERIFY(!bytes.isEmpty());
        }
        if (change != QLatin1String("missing")) {
            QVERIFY(write_all(places, bytes));
        }
        zv_log_watch log;
        {
            // Rows alone: a look-up by row number reads no record that could show a lie.
            auto table = open(5, enc_cipher);
            for (int i = 0; i < 13; ++i) {
                const QString zvid = QStringLiteral("r") + QString::number(i);
                QCOMPARE(table->get_record_at(table->find_row_number(zvid)),
                         record(zvid, QStringLiteral("n") + QString::number(i)));
            }
        }
        {
            // Records first, each read from the line where the places file says it lies.
            auto table = open(5, enc_cipher);
            verify_records(*table, 13);
            QCOMPARE(table->find_row_number(QStringLiteral("r13")), qint64(-1));
            QVERIFY(table->get_record(QStringLiteral("nowhere")).isEmpty());
            if (!message.isEmpty()) {
                QVERIFY2(log.has(message + table->m_table_path), qPrintable(log.entries()));
            }
            QCOMPARE(table->amend_record(record("r13", "n13")), QStringLiteral("r13"));
        }
        QVERIFY(read_all(places) != bytes);
        auto table = open(5, enc_cipher);
        verify_records(*table, 14);
        QVERIFY(table->set_aside_files().isEmpty());
    }

    // A record replaced first thing after an opening finds its row as a read does, through the places
    // file, sound or lying (its checks sound): the replacement lands on the record's own row, as the
    // index file has it, and reads back at once, after a checkpoint and after a reopen, every other
    // record as it was; the next new record still takes the next row.
    void replaces_first_through_the_places_file_data()
    {
        QTest::addColumn<QString>("places");
        QTest::newRow("sound") << QString();
        QTest::newRow("rows swapped") << QStringLiteral("rows");
        QTest::newRow("lines swapped") << QStringLiteral("lines");
    }
    void replaces_first_through_the_places_file()
    {
        QFETCH(QString, places);
        make_table(13, 5, enc_cipher);
        if (!places.isEmpty()) {
            const QByteArray bytes = lying_places(places == QLatin1String("rows"));
            QVERIFY(!bytes.isEmpty());
            QVERIFY(write_all(file(QStringLiteral("dbplaces")), bytes));
        }
        const QHash<QString, qint64> rows_before = read_index(file(QStringLiteral("dbhash")));
        const auto expected = [](int i) {
            const QString zvid = QStringLiteral("r") + QString::number(i);
            return record(zvid, i == 0 || i == 7 ? QStringLiteral("changed")
                                                 : QStringLiteral("n") + QString::number(i));
        };
        const auto verify = [&](zv_table& table) {
            for (int i = 0; i < 13; ++i) {
                const QString zvid = QStringLiteral("r") + QString::number(i);
                QCOMPARE(table.get_record(zvid), expected(i));
                QCOMPARE(table.get_record_at(table.find_row_number(zvid)), expected(i));
            }
        };
        {
            auto table = open(5, enc_cipher);
            const qint64 rows = table->m_row_count;
            QCOMPARE(table->amend_record(record("r7", "changed")), QStringLiteral("r7"));
            QCOMPARE(table->amend_record(record("r0", "changed")), QStringLiteral("r0"));
            QCOMPARE(table->m_row_count, rows);
            verify(*table);
            QVERIFY(table->flush());
            verify(*table);
            QCOMPARE(table->amend_record(record("r13", "n13")), QStringLiteral("r13"));
            QCOMPARE(table->find_row_number(QStringLiteral("r13")), rows);
        }
        auto table = open(5, enc_cipher);
        verify(*table);
        QCOMPARE(table->get_record(QStringLiteral("r13")), record("r13", "n13"));
        // Without the places file, rows come from the index file: each record is on its own row.
        table.reset();
        QVERIFY(QFile::remove(file(QStringLiteral("dbplaces"))));
        table = open(5, enc_cipher);
        for (int i = 0; i < 13; ++i) {
            const QString zvid = QStringLiteral("r") + QString::number(i);
            QCOMPARE(table->get_record_at(rows_before.value(zvid)), expected(i));
        }
        verify(*table);
        QVERIFY(table->set_aside_files().isEmpty());
    }

    // close_later() after changes in every block makes the blocks a slice at a time, the event loop
    // turning between them before the mark of the index files goes into the journal; a change meanwhile
    // is refused, and the reopened table holds exactly what was stored.
    void closes_later_in_slices()
    {
        make_table(40, 4, enc_cipher);
        zv_table::set_checkpoint_delay(24 * 3600 * 1000);
        zv_table::set_close_slice(-1);
        const auto expected = [](int i) {
            const QString zvid = QStringLiteral("r") + QString::number(i);
            return i == 1 || i == 22 ? QString()
                                     : record(zvid, i % 3 == 0 ? QStringLiteral("changed")
                                                               : QStringLiteral("n") + QString::number(i));
        };
        auto table = open(4, enc_cipher);
        for (int i = 0; i < 40; i += 3) {
            QCOMPARE(table->amend_record(expected(i)), QStringLiteral("r") + QString::number(i));
        }
        QVERIFY(table->delete_record(QStringLiteral("r1")));
        QVERIFY(table->delete_record(QStringLiteral("r22")));
        const QString journal = file(QStringLiteral("dbjournal"));
        const qint64 before = QFileInfo(journal).size();
        QPointer<zv_table> closing = table.release();
        int turns_before_mark = 0;
        bool refused = false;
        QTimer tick;
        tick.setInterval(0);
        connect(&tick, &QTimer::timeout, [&]() {
            if (closing && QFileInfo(journal).size() == before) {
                ++turns_before_mark;
                refused = closing->amend_record(record("late", "1")).isEmpty();
            }
        });
        tick.start();
        closing->close_later();
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 20000);
        tick.stop();
        zv_table::set_close_slice(0);
        zv_table::set_checkpoint_delay(0);
        QVERIFY2(turns_before_mark >= 5, qPrintable(QString::number(turns_before_mark)));
        QVERIFY(refused);
        QVERIFY(!QFileInfo::exists(journal));
        table = open(4, enc_cipher);
        for (int i = 0; i < 40; ++i) {
            QCOMPARE(table->get_record(QStringLiteral("r") + QString::number(i)), expected(i));
        }
        QVERIFY(table->get_record(QStringLiteral("late")).isEmpty());
        QCOMPARE(table->zvids().size(), 38);
    }

    // Deletions after an opening find their rows as replacements do, with the places file sound or
    // lying about r0 and r7: what is deleted is gone at once, after the checkpoint, from the index file
    // the close writes and after a reopening, and every other record stays where it was.
    void deletes_first_through_the_places_file_data()
    {
        QTest::addColumn<QString>("places");
        QTest::addColumn<bool>("add_after");
        QTest::newRow("sound") << QString() << false;
        QTest::newRow("rows swapped") << QStringLiteral("rows") << false;
        QTest::newRow("lines swapped") << QStringLiteral("lines") << false;
        QTest::newRow("sound, then a new record") << QString() << true;
        QTest::newRow("rows swapped, then a new record") << QStringLiteral("rows") << true;
    }
    void deletes_first_through_the_places_file()
    {
        QFETCH(QString, places);
        QFETCH(bool, add_after);
        make_table(13, 5, enc_cipher);
        if (!places.isEmpty()) {
            const QByteArray bytes = lying_places(places == QLatin1String("rows"));
            QVERIFY(!bytes.isEmpty());
            QVERIFY(write_all(file(QStringLiteral("dbplaces")), bytes));
        }
        const QStringList gone = {QStringLiteral("r7"), QStringLiteral("r3"), QStringLiteral("r12")};
        const auto verify = [&](zv_table& table) {
            for (int i = 0; i < 13; ++i) {
                const QString zvid = QStringLiteral("r") + QString::number(i);
                const QString expected =
                    gone.contains(zvid) ? QString() : record(zvid, QStringLiteral("n") + QString::number(i));
                QCOMPARE(table.get_record(zvid), expected);
                QCOMPARE(table.find_row_number(zvid) >= 0, !expected.isEmpty());
                if (!expected.isEmpty()) {
                    QCOMPARE(table.get_record_at(table.find_row_number(zvid)), expected);
                }
            }
            if (add_after) {
                QCOMPARE(table.get_record(QStringLiteral("r13")), record("r13", "n13"));
            }
        };
        const qint64 rows = open(5, enc_cipher)->m_row_count;
        zv_log_watch log;
        {
            auto table = open(5, enc_cipher);
            QVERIFY(table->delete_record(QStringLiteral("r7")));
            QVERIFY(!table->delete_record(QStringLiteral("r7")));
            QVERIFY(!table->delete_record(QStringLiteral("nobody")));
            QVERIFY(table->delete_record(table->find_row_number(QStringLiteral("r3"))));
            QVERIFY(
                table->delete_record(table->find_row_number(QStringLiteral("r12")), QStringLiteral("r12")));
            if (add_after) {
                // A deleted record stored again is stored anew; deleted again, it is gone.
                QCOMPARE(table->amend_record(record("r12", "back")), QStringLiteral("r12"));
                QCOMPARE(table->get_record(QStringLiteral("r12")), record("r12", "back"));
                QVERIFY(table->delete_record(QStringLiteral("r12")));
                // A new record takes a row that a deletion freed.
                QCOMPARE(table->amend_record(record("r13", "n13")), QStringLiteral("r13"));
                QVERIFY(table->find_row_number(QStringLiteral("r13")) < rows);
                QVERIFY(!table->zvids().contains(QStringLiteral("r7")));
            }
            verify(*table);
            QVERIFY(table->flush());
            verify(*table);
        }
        const QHash<QString, qint64> index = read_index(file(QStringLiteral("dbhash")));
        QCOMPARE(index.size(), add_after ? 11 : 10);
        for (const QString& zvid : gone) {
            QVERIFY2(!index.contains(zvid), qPrintable(zvid));
        }
        // Nothing was found wrong on the way: no index was rebuilt from the blocks.
        QVERIFY2(!log.entries().contains(QStringLiteral("recreated")), qPrintable(log.entries()));
        auto table = open(5, enc_cipher);
        verify(*table);
        QCOMPARE(table->m_row_count, rows);
        table.reset();
        QVERIFY(QFile::remove(file(QStringLiteral("dbplaces"))));
        table = open(5, enc_cipher);
        verify(*table);
        QCOMPARE(table->zvids().size(), add_after ? 11 : 10);
        QVERIFY(table->set_aside_files().isEmpty());
    }

    // New records after an opening through the places file are looked up beside the index file's bytes:
    // the index is not built for them, and the index file the close writes names them where they lie.
    void stores_new_records_without_building_the_index_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<bool>("places");
        QTest::newRow("two new") << QStringLiteral("+r13 +r14") << true;
        QTest::newRow("deleted, stored again") << QStringLiteral("-r3 +r3 +r13") << true;
        QTest::newRow("new, then deleted") << QStringLiteral("+r13 +r14 -r13") << true;
        QTest::newRow("new, replaced") << QStringLiteral("+r13 +r13") << true;
        QTest::newRow("no places file: deleted, stored again")
            << QStringLiteral("-r3 +r3 +r13 +r14") << false;
    }
    void stores_new_records_without_building_the_index()
    {
        QFETCH(QString, changes);
        QFETCH(bool, places);
        make_table(13, 5, enc_cipher);
        if (!places) {
            QVERIFY(QFile::remove(file(QStringLiteral("dbplaces"))));
        }
        QMap<QString, QString> expected;
        for (int i = 0; i < 13; ++i) {
            const QString zvid = QStringLiteral("r") + QString::number(i);
            expected.insert(zvid, record(zvid, QStringLiteral("n") + QString::number(i)));
        }
        const auto verify = [&expected](zv_table& table) {
            for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
                QCOMPARE(table.get_record(it.key()), it.value());
                QCOMPARE(table.find_row_number(it.key()) >= 0, !it.value().isEmpty());
                if (!it.value().isEmpty()) {
                    QCOMPARE(table.get_record_at(table.find_row_number(it.key())), it.value());
                }
            }
        };
        zv_log_watch log;
        QHash<QString, qint64> rows;
        {
            auto table = open(5, enc_cipher);
            int serial = 0;
            for (const QString& change : changes.split(QLatin1Char(' '))) {
                const QString zvid = change.mid(1);
                if (change.startsWith(QLatin1Char('+'))) {
                    const QString stored = record(zvid, QStringLiteral("new") + QString::number(serial++));
                    QCOMPARE(table->amend_record(stored), zvid);
                    expected[zvid] = stored;
                } else {
                    QVERIFY(table->delete_record(zvid));
                    expected[zvid] = QString();
                }
            }
            verify(*table);
            QVERIFY(!table->index_built());
            for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
                if (!it.value().isEmpty()) {
                    rows.insert(it.key(), table->find_row_number(it.key()));
                }
            }
            QVERIFY(table->flush());
            verify(*table);
            QVERIFY(!table->index_built());
        }
        QCOMPARE(read_index(file(QStringLiteral("dbhash"))), rows);
        QVERIFY2(!log.entries().contains(QStringLiteral("recreated")), qPrintable(log.entries()));
        auto table = open(5, enc_cipher);
        verify(*table);
        table.reset();
        QVERIFY(QFile::remove(file(QStringLiteral("dbplaces"))));
        table = open(5, enc_cipher);
        verify(*table);
        QCOMPARE(table->zvids().size(), rows.size());
    }

    // An opening with a places file that names the index file looks records up without reading that
    // file: here one rewritten in place as another program might, its time put back. The first change
    // reads and checks it, finds the damage, and rebuilds from the blocks.
    void looks_up_through_the_places_file_and_checks_the_index_at_the_first_change()
    {
        make_table(20, 4, enc_cipher);
        const QString hash = file(QStringLiteral("dbhash"));
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(hash).constData(), &before), 0);
        {
            QFile index(hash);
            QVERIFY(index.open(QIODevice::ReadWrite));
            QVERIFY(index.seek(4));
            QCOMPARE(index.write(QByteArray(int(index.size()) - 4, '\0')), index.size() - 4);
        }
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(hash).constData(), times, 0), 0);
        zv_log_watch log;
        auto table = open(4, enc_cipher);
        verify_records(*table, 20);
        const QString damaged =
            QStringLiteral("The hash file failed a check of its rows and has been recreated: ") +
            table->m_table_path;
        QVERIFY2(!log.has(damaged), qPrintable(log.entries()));
        QCOMPARE(table->amend_record(record("r20", "n20")), QStringLiteral("r20"));
        QVERIFY2(log.has(damaged), qPrintable(log.entries()));
        verify_records(*table, 21);
        table.reset();
        table = open(4, enc_cipher);
        verify_records(*table, 21);
    }

    void rebuilds_a_damaged_index()
    {
        QFETCH(QString, damaged);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        make_table(10, 4, enc_cipher);
        const QString path = file(damaged);
        if (content == "cut") {
            QByteArray bytes = read_all(path);
            bytes.chop(3);
            content = bytes;
        }
        QFile::remove(path);
        if (content == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else {
            QVERIFY(write_all(path, content));
        }
        zv_log_watch log;
        auto table = open(4, enc_cipher);
        verify_records(*table, 10);
        if (!message.isEmpty()) {
            QVERIFY2(log.has(message + table->m_table_path), qPrintable(log.entries()));
        }
        QCOMPARE(table->amend_record(record("r3", "again")), QStringLiteral("r3"));
        QCOMPARE(table->find_row_number(table->amend_record(record("new", "x"))), qint64(10));
        table.reset();
        QDir().rmdir(path);
        table = open(4);
        QCOMPARE(table->get_record(QStringLiteral("r3")), record("r3", "again"));
        QCOMPARE(table->m_row_count, qint64(11));
    }
    void rebuilds_a_damaged_index_data()
    {
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QByteArray huge;
        QDataStream(&huge, QIODevice::WriteOnly) << quint32(0xfffffff0) << QStringLiteral("r0") << qint64(0);
        QByteArray huge_free;
        QDataStream(&huge_free, QIODevice::WriteOnly) << qint32(0x7ffffff0) << qint64(1);
        QTest::newRow("index cut short") << QStringLiteral("dbhash") << QByteArray("cut") << QString();
        QTest::newRow("index count too large") << QStringLiteral("dbhash") << huge << QString();
        QTest::newRow("index of noise")
            << QStringLiteral("dbhash") << QByteArray("\x00\x00\x00\x02\x01\x02", 6) << QString();
        QTest::newRow("index row beyond the table")
            << QStringLiteral("dbhash")
            << index_file({{QStringLiteral("r0"), 0}, {QStringLiteral("r1"), 999}})
            << QStringLiteral("The hash file failed a check of its rows and has been recreated: ");
        // Whole entries that no sound index holds; a zvid named twice is found when the index is first used.
        QList<QPair<QString, qint64>> entries;
        for (int i = 0; i < 9; ++i) {
            entries.append({QStringLiteral("r%1").arg(i), i});
        }
        const auto with = [&entries](const QString& zvid, qint64 row) {
            return index_entries(entries + QList<QPair<QString, qint64>>{{zvid, row}});
        };
        QTest::newRow("index names a row twice")
            << QStringLiteral("dbhash") << with(QStringLiteral("r9"), 4)
            << QStringLiteral("The hash file failed a check of its rows and has been recreated: ");
        QTest::newRow("index names an empty zvid")
            << QStringLiteral("dbhash") << with(QString(""), 9)
            << QStringLiteral("The hash file failed a check of its rows and has been recreated: ");
        QTest::newRow("index names a negative row")
            << QStringLiteral("dbhash") << with(QStringLiteral("r9"), -1)
            << QStringLiteral("The hash file failed a check of its rows and has been recreated: ");
        QTest::newRow("index names a zvid twice")
            << QStringLiteral("dbhash") << with(QStringLiteral("r3"), 9)
            << QStringLiteral("The hash file named a zvid twice and has been recreated: ");
        QByteArray torn = with(QStringLiteral("r9"), 9);
        torn.chop(9);
        QTest::newRow("index torn inside its last entry") << QStringLiteral("dbhash") << torn << QString();
        QTest::newRow("index not readable")
            << QStringLiteral("dbhash") << QByteArray("folder")
            << QStringLiteral("The hash file was found but could not be read: ");
        QTest::newRow("free row that holds a record")
            << QStringLiteral("dbunused") << free_file({3})
            << QStringLiteral("The hash file failed a check of its rows and has been recreated: ");
        QTest::newRow("free rows count too large") << QStringLiteral("dbunused") << huge_free << QString();
        QTest::newRow("free rows not readable")
            << QStringLiteral("dbunused") << QByteArray("folder")
            << QStringLiteral("The unused file was found but could not be read: ");
    }

    // An index that sends a zvid to another record's row must not let a store overwrite that record.
    void finds_records_whose_index_rows_were_swapped()
    {
        make_table(4, 100, enc_cipher);
        QHash<QString, qint64> index = read_index(file(QStringLiteral("dbhash")));
        std::swap(index[QStringLiteral("r1")], index[QStringLiteral("r2")]);
        QVERIFY(write_all(file(QStringLiteral("dbhash")), index_file(index)));
        zv_log_watch log;
        auto table = open(100);
        QCOMPARE(table->get_record(QStringLiteral("r1")), record("r1", "n1"));
        QVERIFY(log.has(
            QStringLiteral("The hash file named a row that holds another record and has been recreated: ")));
        QVERIFY(write_all(file(QStringLiteral("dbhash")), index_file(index)));
        table = open(100);
        QCOMPARE(table->amend_record(record("r1", "changed")), QStringLiteral("r1"));
        QVERIFY(table->delete_record(QStringLiteral("r2")));
        table.reset();
        table = open(100);
        QCOMPARE(table->get_record(QStringLiteral("r1")), record("r1", "changed"));
        QVERIFY(table->get_record(QStringLiteral("r2")).isEmpty());
        QCOMPARE(table->get_record(QStringLiteral("r3")), record("r3", "n3"));
    }

    // Lines that do not read as records stay in their file: neither indexed nor given to a new record.
    void keeps_broken_lines()
    {
        const QStringList lines = {record("a", "x"), QStringLiteral("!!! not a record !!!"),
                                   QStringLiteral("zv8e334bjn####"),
                                   QStringLiteral("<zvid></zvid><name>y</name>"), QString()};
        write_block(0, lines);
        zv_log_watch log;
        auto table = open(100);
        QVERIFY(log.has(QStringLiteral("Line in table found without zvid. Path: ") + table->m_table_path +
                        QStringLiteral(" Row: 3")));
        QCOMPARE(table->get_record(QStringLiteral("a")), record("a", "x"));
        QCOMPARE(table->find_row_number(table->amend_record(record("b", "1"))), qint64(4));
        QCOMPARE(table->find_row_number(table->amend_record(record("c", "2"))), qint64(5));
        QVERIFY(table->delete_record(QStringLiteral("a")));
        QCOMPARE(block_lines(0).mid(1, 3), lines.mid(1, 3));
    }

    // A folder as a crash leaves it (journal and all) opens with every change that had returned.
    void loses_no_change_left_in_the_journal()
    {
        auto table = open(50, enc_plain, true);
        for (int i = 0; i < 600; ++i) {
            QVERIFY(!table
                         ->amend_record(record(QStringLiteral("r") + QString::number(i),
                                               QStringLiteral("n") + QString::number(i)))
                         .isEmpty());
        }
        QVERIFY(table->delete_record(QStringLiteral("r7")));
        QVERIFY(!table->amend_record(record("r8", "changed")).isEmpty());
        QVERIFY(QFileInfo::exists(file(QStringLiteral("dbjournal"))));
        const QString crashed = m_dir->path() + QStringLiteral("/crashed/users");
        copy_folder(m_folder, crashed);
        {
            zv_table copy(nullptr, crashed, 50, QStringLiteral("u"), enc_plain, false);
            QCOMPARE(copy.m_row_count, qint64(600));
            QCOMPARE(copy.get_record(QStringLiteral("r599")), record("r599", "n599"));
            QCOMPARE(copy.get_record(QStringLiteral("r8")), record("r8", "changed"));
            QVERIFY(copy.get_record(QStringLiteral("r7")).isEmpty());
            // Opening applied the journal: the files are the ones every reader expects.
            QVERIFY(!QFileInfo::exists(crashed + QStringLiteral("/usersdbjournal")));
            QCOMPARE(read_index(crashed + QStringLiteral("/usersdbhash")).size(), 599);
            QCOMPARE(copy.find_row_number(copy.amend_record(record("new", "x"))), qint64(7));
        }
        table.reset();
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("dbjournal"))));
        QCOMPARE(read_index(file(QStringLiteral("dbhash"))).size(), 599);
        table = open(50);
        verify_records(*table, 7);
    }

    // A journal that cannot be applied is kept aside whole, under a name no reader takes for one of the
    // table's files, and logged; the table opens from its blocks and goes on storing. One cut inside its
    // header holds no change and simply goes.
    void keeps_an_unreadable_journal_aside_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("applied");
        QTest::newRow("a newer program's") << 0 << true << false;
        QTest::newRow("damaged header") << 1 << true << false;
        QTest::newRow("of other index files") << 2 << true << false;
        QTest::newRow("cut inside its header") << 3 << false << false;
        // Read up to the entry that no table could have written: the whole is kept aside as it was.
        QTest::newRow("a store far past the last row") << 4 << true << true;
    }
    void keeps_an_unreadable_journal_aside()
    {
        QFETCH(int, damage);
        QFETCH(bool, kept);
        QFETCH(bool, applied);
        make_table(6, 4);
        // The folder as a kill leaves it, with one change in the journal only.
        const QString crashed = m_dir->path() + QStringLiteral("/crashed/users");
        {
            auto table = open(4);
            QCOMPARE(table->amend_record(record("j1", "journal only")), QStringLiteral("j1"));
            copy_folder(m_folder, crashed);
        }
        const QString journal_path = crashed + QStringLiteral("/usersdbjournal");
        QByteArray journal = read_all(journal_path);
        if (damage == 0) {
            put_little(journal, 4, quint32(2));
        } else if (damage == 1) {
            journal[20] = char(journal.at(20) ^ 1);
        } else if (damage == 2) {
            put_little(journal, 16, quint64(12345));
        } else if (damage == 3) {
            journal.truncate(20);
        } else {
            QByteArray entry("\x01");
            entry += QByteArray(8, '\0') + '\x02' + QByteArray("\x02\0\0\0j3") + QByteArray("\x01\0\0\0x");
            put_little(entry, 1, qint64(100));
            QByteArray frame(8, '\0');
            put_little(frame, 0, quint32(entry.size()));
            put_little(frame, 4, zv_table_files::journal_check(entry.constData(), entry.size()));
            journal += frame + entry;
        }
        if (damage == 0 || damage == 2) {
            put_little(journal, 32, zv_table_files::journal_check(journal.constData(), 32));
        }
        QVERIFY(write_all(journal_path, journal));
        zv_log_watch log;
        auto table = std::make_unique<zv_table>(nullptr, crashed, 4, QStringLiteral("u"), enc_plain, false);
        QCOMPARE(table->set_aside_files().size(), kept ? 1 : 0);
        QVERIFY(!QFileInfo::exists(journal_path));
        if (kept) {
            const QString aside = table->set_aside_files().first();
            QVERIFY(aside.startsWith(journal_path + QStringLiteral(".damaged-")));
            QCOMPARE(read_all(aside), journal);
            QVERIFY(log.has(QStringLiteral("It has been kept aside as: ") + aside));
        }
        QCOMPARE(table->m_row_count, qint64(applied ? 7 : 6));
        QCOMPARE(table->get_record(QStringLiteral("j1")), applied ? record("j1", "journal only") : QString());
        QCOMPARE(table->get_record(QStringLiteral("r5")), record("r5", "n5"));
        QCOMPARE(table->amend_record(record("j2", "after")), QStringLiteral("j2"));
        table = std::make_unique<zv_table>(nullptr, crashed, 4, QStringLiteral("u"), enc_plain, false);
        QCOMPARE(table->get_record(QStringLiteral("j2")), record("j2", "after"));
        QCOMPARE(table->set_aside_files(), QStringList());
    }

    void applies_the_journal_when_the_event_loop_is_free()
    {
        make_table(300, 100);
        const QByteArray block = read_all(file(QStringLiteral("0.zvdb")));
        auto table = open(100);
        QCOMPARE(table->amend_record(record("r1", "changed")), QStringLiteral("r1"));
        QVERIFY(table->delete_record(QStringLiteral("r2")));
        QCOMPARE(read_all(file(QStringLiteral("0.zvdb"))), block);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(file(QStringLiteral("dbjournal"))), 60000);
        QCOMPARE(block_lines(0).at(1), record("r1", "changed"));
        QCOMPARE(block_lines(0).at(2), QString());
        QCOMPARE(read_index(file(QStringLiteral("dbhash"))).size(), 299);
        QCOMPARE(read_all(file(QStringLiteral("dbunused"))), free_file({2}));
    }

    // A released table waiting for its deferred deletion leaves alone the files that others wrote since.
    void leaves_a_reset_folder_alone()
    {
        QFETCH(bool, reopened_first);
        auto table = open(50);
        for (int i = 0; i < 400; ++i) {
            table->amend_record(record(QStringLiteral("r") + QString::number(i), QStringLiteral("n")));
        }
        // What a whole-table download does: index files gone, new blocks written.
        for (const QString& name : QDir(m_folder).entryList(QDir::Files)) {
            QFile::remove(m_folder + QLatin1Char('/') + name);
        }
        write_block(0, {record("d1", "x"), record("d2", "y")});
        std::unique_ptr<zv_table> newer;
        if (reopened_first) {
            newer = open(50);
        }
        const auto before = folder_files(m_folder);
        table.reset();
        QCOMPARE(folder_files(m_folder), before);
        newer = open(50);
        QCOMPARE(newer->m_row_count, qint64(2));
        QCOMPARE(newer->get_record(QStringLiteral("d2")), record("d2", "y"));
        QVERIFY(newer->get_record(QStringLiteral("r1")).isEmpty());
    }
    void leaves_a_reset_folder_alone_data()
    {
        QTest::addColumn<bool>("reopened_first");
        QTest::newRow("released before reopening") << false;
        QTest::newRow("released after reopening") << true;
    }
};

QTEST_GUILESS_MAIN(test_zv_table)
#include "test_zv_table.moc"
