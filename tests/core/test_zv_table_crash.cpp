// The record table store through kills and power losses: no change whose call had returned is lost, and
// what was never written whole is never half applied.
#include "../common/zv_child_process.h"
#include "test_zv_encrypt_fixture.h"
#include "zv_string.h"
#include "zv_table_workload.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <random>

#include <csignal>

namespace {

const qint64 k_rows_per_block = 16;

using zv_table_workload::contents;
using zv_table_workload::describe;

// Starts program with arguments; true once it has written its first line.
bool start_until_first_line(zv_child_process& child, const QString& program, const QStringList& arguments)
{
    child.start(program, arguments);
    if (!child.waitForStarted()) {
        return false;
    }
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(20000)) {
            return false;
        }
    }
    return true;
}

// Starts a writer that changes the table in folder until it is killed; true once it has acknowledged
// its first change.
bool start_writer(zv_child_process& writer, const QString& folder)
{
    return start_until_first_line(writer,
                                  QCoreApplication::applicationDirPath() + QStringLiteral("/zv_table_writer"),
                                  {folder, QStringLiteral("0"), QString::number(k_rows_per_block)});
}

// Starts a program that holds the table's state lock in folder, shared (-s) or alone (-x); true once
// it holds it. The lock is flock's own (-o): killed, it lets go; the shell ends with the test's end of
// its input.
bool hold_lock(zv_child_process& holder, const QString& folder, const QString& how)
{
    return start_until_first_line(holder, QStringLiteral("flock"),
                                  {how, QStringLiteral("-o"), folder + QStringLiteral("/usersdblock"),
                                   QStringLiteral("-c"), QStringLiteral("echo held; read line")});
}

} // namespace

class test_zv_table_crash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { enter_build_installation(); }

    // A writer killed with SIGKILL at random moments, among stores, replacements, deletions and
    // checkpoints: reopened, the table holds every acknowledged change, and the one in flight whole or
    // not at all.
    void keeps_acknowledged_records_after_kill()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        std::mt19937 random(seed);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/db/users");
        qint64 next = 0;
        for (int round = 0; round < 12; ++round) {
            zv_child_process writer;
            writer.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/zv_table_writer"));
            writer.setArguments({folder, QString::number(next), QString::number(k_rows_per_block)});
            writer.start();
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            const int wanted = 1 + int(random() % 400);
            qint64 last = next - 1;
            int seen = 0;
            while (seen < wanted) {
                if (!writer.canReadLine() && !writer.waitForReadyRead(20000)) {
                    QFAIL(qPrintable(QStringLiteral("the writer stopped: ") +
                                     QString::fromLocal8Bit(writer.readAllStandardError())));
                }
                while (writer.canReadLine() && seen < wanted) {
                    last = writer.readLine().trimmed().toLongLong();
                    ++seen;
                }
            }
            writer.kill();
            QVERIFY(writer.waitForFinished(20000));
            // Numbers printed before the kill landed were acknowledged as well.
            for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
                if (!line.trimmed().isEmpty()) {
                    last = line.trimmed().toLongLong();
                }
            }

            zv_table table(nullptr, folder, k_rows_per_block, QStringLiteral("k"), enc_cipher, false);
            const QMap<QString, QString> actual = contents(table);
            const QMap<QString, QString> acknowledged = zv_table_workload::expected(last + 1);
            const QMap<QString, QString> in_flight = zv_table_workload::expected(last + 2);
            QVERIFY2(actual == acknowledged || actual == in_flight,
                     qPrintable(QStringLiteral("round ") + QString::number(round) + QStringLiteral(": ") +
                                describe(actual, acknowledged)));
            next = actual == acknowledged ? last + 1 : last + 2;
        }
        zv_table table(nullptr, folder, k_rows_per_block, QStringLiteral("k"), enc_cipher, false);
        QCOMPARE(contents(table), zv_table_workload::expected(next));
    }

    // While one program has the table, another only reads it and changes nothing.
    void refuses_a_second_writer()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/db/users");
        zv_child_process writer;
        QVERIFY(start_writer(writer, folder));
        {
            zv_log_watch log;
            zv_table second(nullptr, folder, k_rows_per_block, QStringLiteral("k"), enc_cipher, false);
            QVERIFY(log.has(QStringLiteral("Table is open in another program and is only read here: ")));
            QVERIFY(second.amend_record(QStringLiteral("<zvid>other</zvid>")).isEmpty());
            QCOMPARE(second.find_row_number(QStringLiteral("other")), qint64(-1));
            QVERIFY(second.m_row_count > 0);
        }
        writer.kill();
        QVERIFY(writer.waitForFinished(20000));
        zv_table table(nullptr, folder, k_rows_per_block, QStringLiteral("k"), enc_cipher, false);
        QCOMPARE(table.amend_record(QStringLiteral("<zvid>other</zvid>")), QStringLiteral("other"));
    }

    // Another program opens the folder again and again while the writer changes it and checkpoints:
    // each opening reads a state the writer acknowledged, from no earlier than the last change it had
    // acknowledged before the opening to the one in flight after the reading.
    void a_second_program_reads_an_acknowledged_state_during_checkpoints()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/db/users");
        zv_child_process writer;
        QVERIFY(start_writer(writer, folder));
        qint64 last = -1;
        const auto read_acknowledged = [&]() {
            while (writer.canReadLine()) {
                last = writer.readLine().trimmed().toLongLong();
            }
        };
        read_acknowledged();
        // What the table holds after changes 0 to applied - 1, brought forward as the opening needs.
        QMap<QString, QString> state;
        qint64 applied = 0;
        const auto advance = [&]() {
            const zv_table_workload::s_change c = zv_table_workload::change(applied++);
            if (c.record.isEmpty()) {
                state.remove(c.zvid);
            } else {
                state.insert(c.zvid, c.record);
            }
        };
        int opens = 0;
        for (QElapsedTimer clock; opens < 40 || (opens < 400 && clock.isValid() && clock.elapsed() < 8000);
             ++opens) {
            if (!clock.isValid()) {
                clock.start();
            }
            writer.waitForReadyRead(0);
            read_acknowledged();
            const qint64 before = last;
            QMap<QString, QString> actual;
            {
                zv_table reader(nullptr, folder, k_rows_per_block, QStringLiteral("k"), enc_cipher, false);
                actual = contents(reader);
            }
            writer.waitForReadyRead(0);
            read_acknowledged();
            while (applied < before + 1) {
                advance();
            }
            bool whole = actual == state;
            while (!whole && applied < last + 2) {
                advance();
                whole = actual == state;
            }
            QVERIFY2(whole, qPrintable(QStringLiteral("opening ") + QString::number(opens) +
                                       QStringLiteral(" after change ") + QString::number(before) +
                                       QStringLiteral(": ") +
                                       describe(actual, zv_table_workload::expected(before + 1))));
        }
        QVERIFY(last > 200);
        writer.kill();
        QVERIFY(writer.waitForFinished(20000));
    }

    // A writer's checkpoint that holds the files past the reader's wait: the reader opens empty and
    // says why, rather than read a state half written.
    void a_second_program_opens_empty_while_the_files_stay_locked()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/db/users");
        zv_child_process writer;
        QVERIFY(start_writer(writer, folder));
        zv_child_process holder;
        QVERIFY(hold_lock(holder, folder, QStringLiteral("-x")));
        zv_table::set_state_wait(200);
        {
            zv_log_watch log;
            zv_table reader(nullptr, folder, k_rows_per_block, QStringLiteral("k"), enc_cipher, false);
            QVERIFY(
                log.has(QStringLiteral("Table is being written by another program and could not be read")));
            QCOMPARE(reader.m_row_count, qint64(0));
            QVERIFY(reader.zvids().isEmpty());
        }
        zv_table::set_state_wait(0);
        holder.kill();
        QVERIFY(holder.waitForFinished(20000));
        // Let go, the files are read whole again.
        zv_table reader(nullptr, folder, k_rows_per_block, QStringLiteral("k"), enc_cipher, false);
        QVERIFY(reader.m_row_count > 0);
        writer.kill();
        QVERIFY(writer.waitForFinished(20000));
    }

    // A second program that stops while it holds the files shared, as a reader does while it reads
    // them, holds up no opening and no checkpoint: writers open, change, checkpoint at a flush and on
    // the event loop and close, say why, and keep the changes in the journal; once the files are let
    // go, the next opening brings every acknowledged change in.
    void a_stopped_reader_holds_up_no_opening_and_no_checkpoint()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/db/users");
        {
            zv_table table(nullptr, folder, k_rows_per_block, QStringLiteral("k"), enc_cipher, false);
            for (qint64 n = 0; n < 30; ++n) {
                zv_table_workload::apply(table, n);
            }
        }
        zv_child_process holder;
        QVERIFY(hold_lock(holder, folder, QStringLiteral("-s")));
        QCOMPARE(::kill(pid_t(holder.processId()), SIGSTOP), 0);
        zv_log_watch log;
        const QString rows = QString::number(k_rows_per_block);
        const QList<QStringList> workloads = {
            {folder, QStringLiteral("30"), rows, QStringLiteral("--script"), QStringLiteral("34,36,38,40"),
             QStringLiteral("--journal-limit"), QStringLiteral("6000")},
            {folder, QStringLiteral("40"), rows, QStringLiteral("--async"), QStringLiteral("20"),
             QStringLiteral("--journal-limit"), QStringLiteral("6000"), QStringLiteral("--kept-limit"),
             QStringLiteral("-1")}};
        for (const QStringList& workload : workloads) {
            zv_child_process writer;
            writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zv_table_writer"),
                         workload);
            // Bounds a writer held up for good, which is the fault; one that is not ends in moments.
            QVERIFY2(writer.waitForFinished(60000), "a writer was held up by the stopped reader");
            QVERIFY(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0);
        }
        QVERIFY(log.has(QStringLiteral("Table files are held by another program that reads them and does "
                                       "not let go; the table opens without waiting for it: ")));
        QVERIFY(log.has(QStringLiteral("the changes stay in the journal until it does: ")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/usersdbjournal")));
        ::kill(pid_t(holder.processId()), SIGCONT);
        holder.kill();
        QVERIFY(holder.waitForFinished(20000));
        {
            zv_table table(nullptr, folder, k_rows_per_block, QStringLiteral("k"), enc_cipher, false);
            QCOMPARE(contents(table), zv_table_workload::expected(60));
        }
        // The opening brought the journal into the files, as every reader expects them.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/usersdbjournal")));
    }

    // A power loss keeps what was synced and drops later writes, whole or in part: cut off or left as
    // zeros. The journal's unsynced tail may go; the table then opens as it was after an earlier change,
    // never with a change half applied.
    void opens_at_an_earlier_change_when_unsynced_writes_are_lost()
    {
        // The flush below writes the blocks, so that a journal cut anywhere still opens from them.
        zv_table::set_changes_kept_limit(-1);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/live/users");
        const qint64 base = 120;
        const qint64 changes = 160;
        QMap<QString, QByteArray> files;
        std::vector<qint64> journal_sizes;
        {
            zv_table table(nullptr, folder, k_rows_per_block, QStringLiteral("k"), enc_cipher, true);
            for (qint64 n = 0; n < base; ++n) {
                zv_table_workload::apply(table, n);
            }
            QVERIFY(table.flush());
            for (qint64 n = base; n < base + changes; ++n) {
                zv_table_workload::apply(table, n);
                journal_sizes.push_back(QFileInfo(folder + QStringLiteral("/usersdbjournal")).size());
            }
            // The folder as the disk holds it before the table gets to a checkpoint.
            for (const QString& name : QDir(folder).entryList(QDir::Files)) {
                files.insert(name, read_all(folder + QLatin1Char('/') + name));
            }
        }
        const QByteArray journal = files.value(QStringLiteral("usersdbjournal"));
        QVERIFY(!journal.isEmpty());
        std::mt19937 random(7);
        QList<qint64> cuts = {0, 10, 36, journal_sizes.front() - 1, journal_sizes.front(), journal.size()};
        for (int i = 0; i < 14; ++i) {
            cuts << qint64(random() % quint32(journal.size()));
        }
        int case_number = 0;
        for (const qint64 cut : qAsConst(cuts)) {
            for (const bool zeros : {false, true}) {
                const QString copy = dir.path() + QStringLiteral("/case") + QString::number(++case_number) +
                                     QStringLiteral("/users");
                QDir().mkpath(copy);
                for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
                    QByteArray bytes = it.value();
                    if (it.key() == QStringLiteral("usersdbjournal")) {
                        bytes.truncate(int(cut));
                        if (zeros) {
                            bytes.append(QByteArray(journal.size() - int(cut), '\0'));
                        }
                    }
                    QVERIFY(write_all(copy + QLatin1Char('/') + it.key(), bytes));
                }
                qint64 kept = 0;
                while (kept < changes && journal_sizes[size_t(kept)] <= cut) {
                    ++kept;
                }
                zv_table table(nullptr, copy, k_rows_per_block, QStringLiteral("k"), enc_cipher, false);
                const QMap<QString, QString> expected = zv_table_workload::expected(base + kept);
                const QMap<QString, QString> actual = contents(table);
                QVERIFY2(actual == expected, qPrintable(QStringLiteral("cut at ") + QString::number(cut) +
                                                        QStringLiteral(": ") + describe(actual, expected)));
                // The files are as every reader expects once the table is open.
                QVERIFY(!QFileInfo::exists(copy + QStringLiteral("/usersdbjournal")));
            }
        }
    }
};

QTEST_GUILESS_MAIN(test_zv_table_crash)
#include "test_zv_table_crash.moc"
