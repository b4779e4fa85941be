// A writer for the crash tests: applies the table changes numbered from <first> on to the table in
// <folder> and prints each change's number once its call has returned, until it is killed.
//
// With --script a,b,c,d it makes changes first to a - 1 and flushes, then to b - 1 flushing after each, then
// to c - 1 with the journal limit of --journal-limit, then to d - 1, and closes the table. --log names a file
// that receives every file operation of the table, each change begun and acknowledged, and each completed
// flush; --kill-after n kills the writer right after the table's n-th file operation; --kept-limit sets the
// journal size up to which a checkpoint keeps the changes in the journal (a negative size never).
// --async n makes n changes with the event loop's checkpoints instead: each starts once the journal
// passes --journal-limit and waits for the disk on a helper thread, changes going on meanwhile, and the
// table is closed; with --close-later 1 it is closed as the program closes one, by close_later() with
// the event loop turning and a block made at each turn.
#include "../common/zv_power_loss_disk.h"
#include "zv_table_files.h"
#include "zv_table_workload.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

int g_log_fd = -1;
qint64 g_operations = 0;
qint64 g_kill_after = -1;

void log_line(const QByteArray& line)
{
    if (g_log_fd >= 0) {
        const QByteArray text = line + '\n';
        if (::write(g_log_fd, text.constData(), size_t(text.size())) != text.size()) {
            std::_Exit(3);
        }
    }
}

void record(const zv_table_files::s_file_operation& told)
{
    const zv_power_loss::s_operation operation = zv_power_loss::observed(told);
    log_line(QByteArray("op ") + operation.kind + ' ' + operation.name + ' ' +
             (operation.target.isEmpty() ? QByteArray("-") : operation.target) + ' ' +
             QByteArray::number(operation.offset) + ' ' +
             (told.bytes ? operation.bytes.toBase64() : QByteArray("-")));
    if (++g_operations == g_kill_after) {
        ::raise(SIGKILL);
    }
}

void change(zv_table& table, qint64 n)
{
    log_line("begin " + QByteArray::number(n));
    zv_table_workload::apply(table, n);
    log_line("ack " + QByteArray::number(n));
    std::printf("%lld\n", static_cast<long long>(n));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QList<qint64> script;
    qint64 journal_limit = 0;
    qint64 async_changes = 0;
    bool close_later = false;
    for (int i = 0; i + 1 < arguments.size();) {
        const QString option = arguments.at(i);
        const QString value = arguments.at(i + 1);
        if (option == QLatin1String("--script")) {
            for (const QString& number : value.split(QLatin1Char(','))) {
                script.append(number.toLongLong());
            }
        } else if (option == QLatin1String("--log")) {
            g_log_fd =
                ::open(QFile::encodeName(value).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        } else if (option == QLatin1String("--kill-after")) {
            g_kill_after = value.toLongLong();
        } else if (option == QLatin1String("--journal-limit")) {
            journal_limit = value.toLongLong();
        } else if (option == QLatin1String("--async")) {
            async_changes = value.toLongLong();
        } else if (option == QLatin1String("--close-later")) {
            close_later = value.toInt() == 1;
        } else if (option == QLatin1String("--kept-limit")) {
            zv_table::set_changes_kept_limit(value.toLongLong());
        } else {
            ++i;
            continue;
        }
        arguments.erase(arguments.begin() + i, arguments.begin() + i + 2);
    }
    if (arguments.size() < 3 || (!script.isEmpty() && script.size() != 4)) {
        std::fprintf(
            stderr, "usage: zv_table_writer <folder> <first change> <rows per block> [--script a,b,c,d] "
                    "[--journal-limit bytes] [--kept-limit bytes] [--async n] [--close-later 1] [--log file] "
                    "[--kill-after n]\n");
        return 2;
    }
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    const QString folder = arguments.at(0);
    const qint64 first = arguments.at(1).toLongLong();
    const qint64 rows_per_block = arguments.at(2).toLongLong();
    if (g_log_fd >= 0) {
        zv_table_files::set_file_observer(record);
    }
    if (async_changes > 0) {
        // No idle checkpoint: each begins at the same change in every run.
        zv_table::set_checkpoint_delay(24 * 3600 * 1000);
        zv_table::set_journal_limit(journal_limit);
        {
            auto owned = std::make_unique<zv_table>(nullptr, folder, rows_per_block, QStringLiteral("k"),
                                                    enc_cipher, true);
            zv_table& table = *owned;
            int during = 0;
            for (qint64 n = first; n < first + async_changes; ++n) {
                change(table, n);
                // Two changes while each step of a checkpoint waits for the disk, then the step ends:
                // changes land in every step, and every run makes the same operations in the same order.
                if (!table.checkpoint_under_way()) {
                    during = 0;
                } else if (++during % 2 == 0) {
                    const qint64 told = g_operations;
                    while (table.checkpoint_under_way() && g_operations == told) {
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    }
                }
            }
            if (close_later) {
                zv_table::set_close_slice(-1);
                QPointer<zv_table> closing = owned.release();
                QEventLoop loop;
                QObject::connect(closing.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
                closing->close_later();
                loop.exec();
            }
        }
        log_line("flushed");
        return 0;
    }
    if (script.isEmpty()) {
        zv_table table(nullptr, folder, rows_per_block, QStringLiteral("k"), enc_cipher, true);
        for (qint64 n = first;; ++n) {
            change(table, n);
            // Now and then the files are brought up to date, so that kills land in checkpoints too.
            if (n % 97 == 0) {
                table.flush();
            }
        }
    }
    {
        zv_table table(nullptr, folder, rows_per_block, QStringLiteral("k"), enc_cipher, true);
        qint64 n = first;
        for (int phase = 0; phase < 4; ++phase) {
            zv_table::set_journal_limit(phase == 2 ? journal_limit : 0);
            for (; n < script.at(phase); ++n) {
                change(table, n);
                // Replacements one checkpoint each: the journal stays across them, and the folder is
                // synced for several at once.
                if (phase == 1 && table.flush()) {
                    log_line("flushed");
                }
            }
            if (phase < 2 && table.flush()) {
                log_line("flushed");
            }
        }
    }
    log_line("flushed");
    return 0;
}
