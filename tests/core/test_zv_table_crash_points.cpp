// The record table store at every point where its writer can stop: killed right after each of its file
// operations in turn, and cut off by a power loss there, with every disk state that the operations not
// yet synced allow. Each state opens, holds the changes it should and takes new ones.
#include "../common/zv_child_process.h"
#include "../common/zv_power_loss_disk.h"
#include "test_zv_encrypt_fixture.h"
#include "zv_table_files.h"
#include "zv_table_workload.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <map>
#include <memory>
#include <set>
#include <vector>

using zv_power_loss::is_temporary;
using zv_power_loss::s_operation;
using zv_power_loss::zv_disk;

namespace {

// Few rows a block, so that a checkpoint puts many blocks in place.
const qint64 k_rows_per_block = 3;
// Changes 0 to 39 then a flush (the first checkpoint), to 51 (records replaced in their rows only, so
// that the index files stay as they are) each with a flush, which keep the journal and, once eight blocks
// wait for a folder sync, sync the folder and empty the journal, to 65 with a journal small enough to pass
// its limit twice, to 73, and the table is closed.
const char* const k_script = "40,52,66,74";
const char* const k_journal_limit = "6000";
// The sweeps' writer writes the blocks at every checkpoint, except in the sweeps of changes kept in the
// journal, where it keeps them up to this size: a few checkpoints keep them, and the next writes them.
const char* const k_no_changes_kept = "-1";
const char* const k_changes_kept_limit = "4000";
const char* const k_table = "users";
// The sweeps of checkpoints in the background: changes 0 to 59, a checkpoint begun each time the journal
// passes its limit, changes made while it waits for the disk, and the close.
const char* const k_async_changes = "60";
// Of the points where the recovery sweep first kills the writer, those that leave the index pair torn and
// one in this many of the others.
const int k_recovery_stride = 6;

// Whether a kill right after the operation can leave a folder that differs from a kill right before
// it: what a kill leaves is the names in the folder and the files they name, and a temporary file is
// removed unread, so writes to one and syncs leave nothing new.
bool changes_what_a_kill_leaves(const s_operation& operation)
{
    if (operation.kind == "rename") {
        return !is_temporary(operation.target);
    }
    return operation.kind != "sync" && operation.kind != "sync_folder" && operation.kind != "sync_all" &&
           !is_temporary(operation.name);
}

// A write of a checkpoint's mark to the journal: an entry whose payload begins with the mark's kind.
bool writes_a_mark(const s_operation& operation)
{
    return operation.kind == "write" && operation.name.endsWith("dbjournal") && operation.offset > 0 &&
           operation.bytes.size() > 8 && operation.bytes.at(8) == 3;
}

// A writer's log: its file operations and, once each was done, how many changes had been acknowledged,
// how many had reached the journal, and how many a completed flush had brought into the files.
struct s_run
{
    QList<s_operation> operations;
    std::vector<qint64> acknowledged;
    std::vector<qint64> written;
    std::vector<qint64> flushed;
    bool finished = false;

    // The changes a folder must hold once the writer stopped after count operations.
    qint64 kept_after(int count) const { return qMax(acknowledged[size_t(count)], written[size_t(count)]); }
};

s_run read_log(const QString& path)
{
    s_run run;
    qint64 acknowledged = 0;
    qint64 written = 0;
    qint64 flushed = 0;
    qint64 begun = -1;
    run.acknowledged.push_back(0);
    run.written.push_back(0);
    run.flushed.push_back(0);
    for (const QByteArray& line : read_all(path).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.at(0) == "begin") {
            begun = words.at(1).toLongLong();
        } else if (words.at(0) == "ack") {
            acknowledged = words.at(1).toLongLong() + 1;
        } else if (words.at(0) == "flushed") {
            flushed = acknowledged;
            run.finished = true;
        } else if (words.at(0) == "op" && words.size() == 6) {
            s_operation operation{words.at(1), words.at(2), words.at(3), words.at(4).toLongLong(),
                                  QByteArray::fromBase64(words.at(5))};
            // A change is in the journal once its entry (past the journal's header) is written.
            if (operation.kind == "write" && operation.name.endsWith("dbjournal") && operation.offset > 0 &&
                begun >= 0) {
                written = qMax(written, begun + 1);
            }
            run.operations.append(operation);
            run.acknowledged.push_back(acknowledged);
            run.written.push_back(written);
            run.flushed.push_back(flushed);
        }
    }
    return run;
}

QString writer_program()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zv_table_writer");
}

// The scripted writer's arguments after its folder: the whole sweep's script, or from change first on
// a few changes, a flush and the close.
QStringList script(qint64 first = 0, qint64 rows_per_block = k_rows_per_block,
                   const char* kept_limit = k_no_changes_kept)
{
    const QString end = QString::number(first + 2);
    return {QString::number(first),
            QString::number(rows_per_block),
            QStringLiteral("--script"),
            first == 0 ? QLatin1String(k_script) : QStringList{end, end, end, end}.join(QLatin1Char(',')),
            QStringLiteral("--journal-limit"),
            QLatin1String(k_journal_limit),
            QStringLiteral("--kept-limit"),
            QLatin1String(kept_limit)};
}

// The writer's arguments for its checkpoints in the background, from change first on.
QStringList async_script(qint64 first = 0)
{
    return {QString::number(first),         QString::number(k_rows_per_block), QStringLiteral("--async"),
            QLatin1String(k_async_changes), QStringLiteral("--journal-limit"), QLatin1String(k_journal_limit),
            QStringLiteral("--kept-limit"), QLatin1String(k_no_changes_kept)};
}

// Starts the scripted writer on folder, killed after kill_after file operations when that is not 0.
std::unique_ptr<zv_child_process> start_writer(const QString& folder, const QString& log, int kill_after,
                                               const QStringList& workload = script())
{
    // The writer appends to its log.
    QFile::remove(log);
    QStringList arguments = QStringList{folder} + workload + QStringList{QStringLiteral("--log"), log};
    if (kill_after > 0) {
        arguments << QStringLiteral("--kill-after") << QString::number(kill_after);
    }
    auto writer = std::make_unique<zv_child_process>();
    writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer->setStandardOutputFile(QProcess::nullDevice());
    writer->start(writer_program(), arguments);
    return writer;
}

// Waits for a writer to end as it should: killed when it was to be, else finished well.
bool finish_writer(QProcess& writer, int kill_after, QString& error)
{
    if (!writer.waitForFinished(60000)) {
        error = QStringLiteral("the writer did not finish");
        writer.kill();
        writer.waitForFinished();
        return false;
    }
    const bool killed = writer.exitStatus() == QProcess::CrashExit;
    if (killed != (kill_after > 0) || (!killed && writer.exitCode() != 0)) {
        error =
            QStringLiteral("the writer ended unexpectedly, exit code ") + QString::number(writer.exitCode());
        return false;
    }
    return true;
}

bool run_writer(const QString& folder, const QString& log, int kill_after, QString& error,
                const QStringList& workload = script())
{
    return finish_writer(*start_writer(folder, log, kill_after, workload), kill_after, error);
}

// What a folder holds once its table has opened it, or why it is not a table.
struct s_opened
{
    QMap<QString, QString> records;
    QString fault;
};

// Opens the table in folder, reads every record, stores a new one and reads it back after a reopen.
s_opened open_and_use(const QString& folder, qint64 rows_per_block = k_rows_per_block)
{
    s_opened opened;
    {
        zv_table table(nullptr, folder, rows_per_block, QStringLiteral("k"), enc_cipher, false);
        opened.records = zv_table_workload::contents(table);
        if (!table.set_aside_files().isEmpty()) {
            opened.fault =
                QStringLiteral("kept a file aside: ") + table.set_aside_files().join(QLatin1Char(' '));
            return opened;
        }
        if (table.amend_record(QStringLiteral("<zvid>after</zvid><text>new</text>")) !=
            QLatin1String("after")) {
            opened.fault = QStringLiteral("refuses a new record");
            return opened;
        }
    }
    zv_table again(nullptr, folder, rows_per_block, QStringLiteral("k"), enc_cipher, false);
    QMap<QString, QString> reopened = zv_table_workload::contents(again);
    if (reopened.take(QStringLiteral("after")) != QLatin1String("<zvid>after</zvid><text>new</text>") ||
        reopened != opened.records) {
        opened.fault =
            QStringLiteral("differs once reopened: ") + zv_table_workload::describe(reopened, opened.records);
    }
    return opened;
}

// A case folder's case.txt: its rows per block and the number of changes it holds.
QMap<QByteArray, qint64> case_settings(const QString& case_folder)
{
    QMap<QByteArray, qint64> settings{{"rows_per_block", 1}, {"changes", 0}};
    for (const QByteArray& line : read_all(case_folder + QStringLiteral("/case.txt")).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2) {
            settings.insert(words.at(0), words.at(1).toLongLong());
        }
    }
    return settings;
}

QByteArray key_of(const std::map<QByteArray, QByteArray>& state)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const auto& file : state) {
        hash.addData(file.first + '\0' + QByteArray::number(file.second.size()) + '\0');
        hash.addData(file.second);
    }
    return hash.result();
}

} // namespace

class test_zv_table_crash_points : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        enter_build_installation();
        QVERIFY(record_whole_run(QStringLiteral("whole"), script(), m_whole));
        QCOMPARE(m_whole.acknowledged.back(), qint64(74));
        // The run holds the steps the sweeps are to cut through: a block put in place with no folder
        // sync before the next change, and the journal emptied to its header.
        bool kept = false;
        bool emptied = false;
        const QList<s_operation>& operations = m_whole.operations;
        for (int i = 0; i + 1 < operations.size(); ++i) {
            const s_operation& operation = operations.at(i);
            kept = kept || (operation.kind == "rename" && operation.name.endsWith(".zvdb.zvtmp") &&
                            operations.at(i + 1).kind == "write");
            emptied = emptied || (operation.kind == "truncate" && operation.name.endsWith("dbjournal") &&
                                  operation.offset > 0);
        }
        QVERIFY(kept && emptied);
        for (qint64 n = 0; n <= 74; ++n) {
            m_expected.push_back(zv_table_workload::expected(n));
        }
        // With changes kept in the journal: checkpoints that only sync the journal, with changes after
        // them, and later ones that write the blocks.
        QVERIFY(record_whole_run(QStringLiteral("kept"), m_kept_script, m_kept));
        QCOMPARE(m_kept.acknowledged.back(), qint64(74));
        int journal_only = 0;
        int blocks_written = 0;
        bool block_since_sync = true;
        for (const s_operation& operation : m_kept.operations) {
            if (operation.kind == "rename" && operation.name.endsWith(".zvdb.zvtmp")) {
                block_since_sync = true;
                ++blocks_written;
            } else if (operation.kind == "sync" && operation.name.endsWith("dbjournal")) {
                journal_only += block_since_sync ? 0 : 1;
                block_since_sync = false;
            }
        }
        QVERIFY2(
            journal_only >= 5 && blocks_written > 0,
            qPrintable(QString::number(journal_only) + QLatin1Char(' ') + QString::number(blocks_written)));
        // With checkpoints in the background: changes made after a mark, while the index pair is put in
        // place.
        QVERIFY(record_whole_run(QStringLiteral("async"), m_async_script, m_async));
        QCOMPARE(m_async.acknowledged.back(), qint64(60));
        int torn_with_changes_after = 0;
        for (int i = 0; i + 1 < m_async.operations.size(); ++i) {
            const s_operation& operation = m_async.operations.at(i);
            const int mark = last_mark(m_async, i);
            if (operation.kind == "rename" && operation.target.endsWith("dbunused") && mark >= 0 &&
                m_async.written[size_t(i + 1)] > m_async.written[size_t(mark + 1)]) {
                ++torn_with_changes_after;
            }
        }
        QVERIFY2(torn_with_changes_after >= 2, qPrintable(QString::number(torn_with_changes_after)));
    }

    // Folders that writers killed in the middle of a checkpoint have left (tests/core/table_cases/<case>/:
    // the table folder "users" and "case.txt" with its rows per block and the changes it holds) open
    // with those changes.
    void opens_the_folders_of_past_crashes_data()
    {
        QTest::addColumn<QString>("case_folder");
        const QDir cases(QStringLiteral(ZV_SOURCE_DIR "/tests/core/table_cases"));
        for (const QString& name : cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QTest::newRow(qPrintable(name)) << cases.filePath(name);
        }
    }
    void opens_the_folders_of_past_crashes()
    {
        QFETCH(QString, case_folder);
        const QMap<QByteArray, qint64> settings = case_settings(case_folder);
        const QString folder = m_dir.path() + QStringLiteral("/case/") + QLatin1String(k_table);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QDir source(case_folder + QLatin1Char('/') + QLatin1String(k_table));
        for (const QString& name : source.entryList(QDir::Files)) {
            QVERIFY(QFile::copy(source.filePath(name), folder + QLatin1Char('/') + name));
        }
        const s_opened opened = open_and_use(folder, settings.value("rows_per_block"));
        QVERIFY2(opened.fault.isEmpty(), qPrintable(opened.fault));
        const QMap<QString, QString> expected = zv_table_workload::expected(settings.value("changes"));
        QVERIFY2(opened.records == expected,
                 qPrintable(zv_table_workload::describe(opened.records, expected)));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*dbjournal")}, QDir::Files), QStringList());
    }

    // Killed right after each of its file operations in turn (through opening, the first checkpoint, a
    // later one, checkpoints of a journal past its limit and the close), the writer leaves a folder that
    // opens with every change it had acknowledged, the one whose entry was written, and no other.
    void opens_after_a_kill_at_every_file_operation() { kill_sweep(m_whole, script()); }

    // The same with checkpoints that keep the changes in the journal and leave the blocks as they are.
    void opens_after_a_kill_at_every_file_operation_with_changes_kept() { kill_sweep(m_kept, m_kept_script); }

    // The same with checkpoints in the background, changes made while each waits for the disk.
    void opens_after_a_kill_at_every_file_operation_with_checkpoints_in_the_background()
    {
        kill_sweep(m_async, m_async_script);
    }

    // The same where the table is closed by close_later(), its blocks made one at a turn of the event
    // loop.
    void opens_after_a_kill_at_every_file_operation_of_a_close_later()
    {
        s_run whole;
        const QStringList workload =
            async_script() + QStringList{QStringLiteral("--close-later"), QStringLiteral("1")};
        QVERIFY(record_whole_run(QStringLiteral("close-later"), workload, whole));
        QCOMPARE(whole.acknowledged.back(), qint64(60));
        kill_sweep(whole, workload);
    }

    // Killed where a checkpoint in the background had written its mark, and then killed again while the
    // next opening recovers the folder (its own checkpoint, two changes, a flush and the close): each
    // second kill leaves a folder that opens with every change acknowledged in both runs, the one whose
    // entry was written, and no other. The first kills are points that change what a kill leaves, from
    // a mark to the end of its checkpoint; the second ones every such point of the recovering run.
    void opens_after_a_kill_while_recovering_with_checkpoints_in_the_background()
    {
        QElapsedTimer clock;
        clock.start();
        int recoveries = 0;
        int kills = 0;
        QStringList faults;
        const QString base = m_dir.path() + QStringLiteral("/recovery");
        const QString folder = base + QLatin1Char('/') + QLatin1String(k_table);
        const QString log = base + QStringLiteral(".log");
        int candidates = 0;
        for (int first_kill = 1; first_kill <= m_async.operations.size(); ++first_kill) {
            const s_operation& stop = m_async.operations.at(first_kill - 1);
            if (last_mark(m_async, first_kill - 1) < 0 || !changes_what_a_kill_leaves(stop)) {
                continue;
            }
            // Bounded for the suite's time: every index pair left torn, and a sixth of the other points.
            const bool torn = stop.kind == "rename" && stop.target.endsWith("dbunused");
            if (!torn && candidates++ % k_recovery_stride != 0) {
                continue;
            }
            QString error;
            QDir(base).removeRecursively();
            QVERIFY2(run_writer(folder, log, first_kill, error, m_async_script), qPrintable(error));
            const qint64 held = read_log(log).kept_after(first_kill);
            QMap<QString, QByteArray> files;
            for (const QString& name : QDir(folder).entryList(QDir::Files)) {
                files.insert(name, read_all(folder + QLatin1Char('/') + name));
            }
            const auto restore = [&]() {
                QDir(base).removeRecursively();
                QDir().mkpath(folder);
                for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
                    write_all(folder + QLatin1Char('/') + it.key(), it.value());
                }
            };
            restore();
            const QStringList recovering = script(held);
            QVERIFY2(run_writer(folder, log, 0, error, recovering), qPrintable(error));
            const s_run recovery = read_log(log);
            QVERIFY(recovery.finished);
            ++recoveries;
            for (int kill = 1; kill <= recovery.operations.size(); ++kill) {
                if (!changes_what_a_kill_leaves(recovery.operations.at(kill - 1))) {
                    continue;
                }
                ++kills;
                restore();
                QVERIFY2(run_writer(folder, log, kill, error, recovering), qPrintable(error));
                const s_run run = read_log(log);
                const QString fault = judge(folder, qMax(held, run.kept_after(kill)));
                if (!fault.isEmpty()) {
                    faults << QStringLiteral("killed after operation ") + QString::number(first_kill) +
                                  QLatin1Char(' ') + describe(m_async.operations.at(first_kill - 1)) +
                                  QStringLiteral(", then while recovering after operation ") +
                                  QString::number(kill) + QLatin1Char(' ') + describe(run.operations.last()) +
                                  QStringLiteral(": ") + fault;
                }
            }
        }
        QVERIFY(recoveries > 0);
        qInfo("%d recoveries killed %d times in %lld ms, %d wrong", recoveries, kills,
              static_cast<long long>(clock.elapsed()), int(faults.size()));
        QVERIFY2(faults.isEmpty(), qPrintable(summary(faults)));
    }

    void opens_consistent_after_a_power_loss_at_every_file_operation_with_changes_kept()
    {
        s_sweep sweep;
        const QString fault = power_losses(m_kept, zv_disk(), k_rows_per_block, 0, sweep);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        qInfo("%d cut points, %d disk states", m_kept.operations.size() + 1, sweep.states);
    }

    // A power loss right after each file operation: every disk state that the writes and renames not yet
    // synced allow opens as the table was after some run of the acknowledged changes, no fewer than the
    // last completed flush had brought into the files.
    void opens_consistent_after_a_power_loss_at_every_file_operation()
    {
        QElapsedTimer clock;
        clock.start();
        s_sweep sweep;
        const QString fault = power_losses(m_whole, zv_disk(), k_rows_per_block, 0, sweep);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        qInfo("%d cut points, %d disk states, %d distinct, in %lld ms", m_whole.operations.size() + 1,
              sweep.states, int(sweep.opened.size()), static_cast<long long>(clock.elapsed()));
    }

    // The same while a writer opens a folder that a kill left (the past crashes' folders), brings it into
    // its files, makes two changes, flushes and closes: no state loses what the folder held.
    void opens_consistent_after_a_power_loss_while_recovering_data()
    {
        opens_the_folders_of_past_crashes_data();
    }
    void opens_consistent_after_a_power_loss_while_recovering()
    {
        QFETCH(QString, case_folder);
        QMap<QByteArray, qint64> settings = case_settings(case_folder);
        const qint64 rows_per_block = settings.value("rows_per_block");
        const qint64 held = settings.value("changes");
        const QString base = m_dir.path() + QStringLiteral("/recovering");
        QDir(base).removeRecursively();
        const QString folder = base + QLatin1Char('/') + QLatin1String(k_table);
        QDir().mkpath(folder);
        zv_disk disk;
        const QDir source(case_folder + QLatin1Char('/') + QLatin1String(k_table));
        for (const QString& name : source.entryList(QDir::Files)) {
            const QByteArray bytes = read_all(source.filePath(name));
            QVERIFY(write_all(folder + QLatin1Char('/') + name, bytes));
            disk.seed(QFile::encodeName(name), bytes);
        }
        QString error;
        QVERIFY2(run_writer(folder, base + QStringLiteral(".log"), 0, error, script(held, rows_per_block)),
                 qPrintable(error));
        const s_run run = read_log(base + QStringLiteral(".log"));
        QVERIFY(run.finished);
        s_sweep sweep;
        const QString fault = power_losses(run, disk, rows_per_block, held, sweep);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        qInfo("%d cut points, %d disk states", run.operations.size() + 1, sweep.states);
    }

private:
    // Runs the writer of workload to its end in a folder of its own, named name, and reads its log.
    bool record_whole_run(const QString& name, const QStringList& workload, s_run& run)
    {
        QString error;
        const QString base = m_dir.path() + QLatin1Char('/') + name;
        if (!run_writer(base + QLatin1Char('/') + QLatin1String(k_table), base + QStringLiteral(".log"), 0,
                        error, workload)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        run = read_log(base + QStringLiteral(".log"));
        return run.finished;
    }

    // The last operation up to index that wrote a checkpoint's mark to the journal now in the folder,
    // or -1.
    static int last_mark(const s_run& run, int index)
    {
        for (int i = index; i >= 0; --i) {
            const s_operation& operation = run.operations.at(i);
            if (writes_a_mark(operation)) {
                return i;
            }
            if (operation.name.endsWith("dbjournal") &&
                (operation.kind == "create" || operation.kind == "remove" || operation.kind == "truncate")) {
                return -1;
            }
        }
        return -1;
    }

    // Kills the writer of workload right after each of the operations of its whole run in turn.
    void kill_sweep(const s_run& whole, const QStringList& workload)
    {
        const int count = whole.operations.size();
        QStringList faults;
        QElapsedTimer clock;
        clock.start();
        const auto base = [this](int kill) {
            return m_dir.path() + QStringLiteral("/kill") + QString::number(kill);
        };
        const auto folder = [&base](int kill) {
            return base(kill) + QLatin1Char('/') + QLatin1String(k_table);
        };
        const auto log = [&base](int kill) { return base(kill) + QStringLiteral(".log"); };
        // The next writer runs while the folder of the last one is opened.
        std::unique_ptr<zv_child_process> writer = start_writer(folder(1), log(1), 1, workload);
        for (int kill = 1; kill <= count; ++kill) {
            QString error;
            QVERIFY2(finish_writer(*writer, kill, error), qPrintable(error));
            if (kill < count) {
                writer = start_writer(folder(kill + 1), log(kill + 1), kill + 1, workload);
            }
            const s_run run = read_log(log(kill));
            QCOMPARE(run.operations.size(), kill);
            const QString fault = judge(folder(kill), run.kept_after(kill));
            if (!fault.isEmpty()) {
                faults << QStringLiteral("killed after operation ") + QString::number(kill) +
                              QLatin1Char(' ') + describe(run.operations.last()) + QStringLiteral(": ") +
                              fault;
            }
            QDir(base(kill)).removeRecursively();
        }
        qInfo("%d kill points in %lld ms, %d wrong", count, static_cast<long long>(clock.elapsed()),
              int(faults.size()));
        QVERIFY2(faults.isEmpty(), qPrintable(summary(faults)));
    }

    // Opens the folder that a kill left, which must hold exactly the first kept changes and take new
    // ones; what is wrong with it, or an empty text.
    QString judge(const QString& folder, qint64 kept)
    {
        const s_opened opened = open_and_use(folder);
        if (!opened.fault.isEmpty()) {
            return opened.fault;
        }
        const QMap<QString, QString>& expected = m_expected[size_t(kept)];
        return opened.records == expected ? QString()
                                          : QStringLiteral("holds not the ") + QString::number(kept) +
                                                QStringLiteral(" changes kept: ") +
                                                zv_table_workload::describe(opened.records, expected);
    }

    static QString describe(const s_operation& operation)
    {
        return QString::fromLatin1(operation.kind + ' ' + operation.name);
    }

    static QString summary(const QStringList& faults)
    {
        return QString::number(faults.size()) + QStringLiteral(" wrong, the first: ") +
               faults.mid(0, 3).join(QStringLiteral("; "));
    }

    struct s_sweep
    {
        // What each distinct state opened as: the numbers of changes it equals, and a fault or how it
        // differs from the changes it should hold at least.
        std::map<QByteArray, std::pair<std::set<qint64>, QString>> opened;
        int states = 0;
    };

    // Cuts the run off after each of its operations in turn and opens every state the disk may then
    // hold; each must equal the table after some number of changes from held, or from the last
    // completed flush, to the last written. The first state that does not, described.
    QString power_losses(const s_run& run, zv_disk disk, qint64 rows_per_block, qint64 held, s_sweep& sweep)
    {
        for (int done = 0; done <= run.operations.size(); ++done) {
            if (done > 0) {
                disk.apply(run.operations.at(done - 1));
            }
            const std::vector<std::map<QByteArray, QByteArray>> possible = disk.states();
            if (possible.empty()) {
                return QStringLiteral("too many renames wait for a folder sync");
            }
            const qint64 lowest = qMax(held, run.flushed[size_t(done)]);
            const qint64 highest = qMax(held, run.kept_after(done));
            for (const auto& state : possible) {
                ++sweep.states;
                const QByteArray key = key_of(state);
                auto found = sweep.opened.find(key);
                if (found == sweep.opened.end()) {
                    const QString folder = m_dir.path() + QStringLiteral("/state") +
                                           QString::number(sweep.opened.size()) + QLatin1Char('/') +
                                           QLatin1String(k_table);
                    QDir().mkpath(folder);
                    for (const auto& file : state) {
                        write_all(folder + QLatin1Char('/') + QString::fromLatin1(file.first), file.second);
                    }
                    const s_opened opened = open_and_use(folder, rows_per_block);
                    std::set<qint64> equal;
                    for (qint64 n = 0; n < qint64(m_expected.size()); ++n) {
                        if (m_expected[size_t(n)] == opened.records) {
                            equal.insert(n);
                        }
                    }
                    const QString fault =
                        opened.fault.isEmpty() && equal.empty()
                            ? QStringLiteral("holds no run of changes; from ") + QString::number(lowest) +
                                  QStringLiteral(" on: ") +
                                  zv_table_workload::describe(opened.records, m_expected[size_t(lowest)])
                            : opened.fault;
                    found = sweep.opened.emplace(key, std::make_pair(equal, fault)).first;
                    QDir(folder).removeRecursively();
                }
                const std::set<qint64>& equal = found->second.first;
                const auto first_in_reach = equal.lower_bound(lowest);
                if (!found->second.second.isEmpty() || first_in_reach == equal.end() ||
                    *first_in_reach > highest) {
                    return QStringLiteral("power lost after operation ") + QString::number(done) +
                           QStringLiteral(" (changes ") + QString::number(lowest) + QStringLiteral(" to ") +
                           QString::number(highest) + QStringLiteral("): ") +
                           (found->second.second.isEmpty()
                                ? QStringLiteral("holds changes ") + QString::number(*equal.begin()) +
                                      QStringLiteral(" to ") + QString::number(*equal.rbegin())
                                : found->second.second);
                }
            }
        }
        return QString();
    }

    // In memory where the machine has it: the writer's syncs then cost nothing, and the sweep runs fast.
    QTemporaryDir m_dir{QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                            ? QStringLiteral("/dev/shm/zv_table_crash_points-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/zv_table_crash_points-XXXXXX")};
    s_run m_whole;
    const QStringList m_kept_script = script(0, k_rows_per_block, k_changes_kept_limit);
    s_run m_kept;
    const QStringList m_async_script = async_script();
    s_run m_async;
    std::vector<QMap<QString, QString>> m_expected;
};

QTEST_GUILESS_MAIN(test_zv_table_crash_points)
#include "test_zv_table_crash_points.moc"
