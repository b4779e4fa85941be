// A writer for the save queue's crash test: runs a fixed script of queue steps (queueing, a send, values
// replaced while in flight, confirmations, set-backs and drops of whole records) on the queue of
// <folder>, and after each step writes "done <step> <state>" to <log>, the state being what the queue
// holds unconfirmed (zv_queue_state, in base64). With <kill after> above 0 the writer
// kills itself right after the queue's n-th file operation. With a fifth argument <pause at>, the writer
// says "paused" on its output before that step and waits for a line on its input, and at the end says
// "done" and waits until its input closes (or it is killed), its queue still open: one of two programs
// on one data folder. A sixth argument <until> ends the script before that step.
#include "zv_queue_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <functional>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4 || arguments.size() > 6)
        return 2;
    const int pause_at = arguments.size() >= 5 ? arguments.at(4).toInt() : -1;
    QFile input;
    QFile output;
    if (!input.open(stdin, QIODevice::ReadOnly) || !output.open(stdout, QIODevice::WriteOnly))
        return 4;
    const auto say = [&output](const char* word) {
        output.write(QByteArray(word) + '\n');
        output.flush();
    };
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    const qint64 kill_after = arguments.at(3).toLongLong();
    qint64 operations = 0;
    zv_save_queue::set_file_operation_hook([&] {
        if (++operations == kill_after)
            ::raise(SIGKILL);
    });
    QFile log(arguments.at(2));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return 3;

    zv_save_queue queue(QStringLiteral("writer"), QStringLiteral("editor_content_change"),
                        QStringLiteral("content"));
    queue.open(arguments.at(1), QStringLiteral("u-1"));
    const std::vector<std::function<void()>> steps = {
        [&] { queue.queue("r1", "t1", "v1"); },
        [&] { queue.queue("r1", "t2", "v2"); },
        [&] { queue.queue("r1", "t3", "v3"); },
        [&] { queue.queue("r2", "t1", "a1"); },
        [&] { queue.send(); },
        // A value replaced while its save is out.
        [&] { queue.queue("r1", "t2", "v4"); },
        [&] { queue.confirm("r2", "t1", "a1"); },
        [&] { queue.confirm("r1", "t1", "v1"); },
        // In flight and queued at once.
        [&] { queue.drop_record("r1"); },
        [&] { queue.queue("r3", "t1", "b1"); },
        [&] { queue.queue("r3", "t2", "b2"); },
        [&] { queue.queue("r3", "t3", "b3"); },
        [&] { queue.unqueue("r3", "t1"); },
        // Queued only.
        [&] { queue.drop_record("r3"); },
        [&] { queue.queue("r4", "t1", "c1"); },
        [&] { queue.queue("r4", "t2", "c2"); },
        [&] { queue.set_back("r4", "t1", ""); },
        [&] { queue.send(); },
        [&] { queue.queue("r4", "t2", "c3"); },
        [&] { queue.drop_record("r4"); },
    };
    const size_t until = arguments.size() == 6 ? size_t(arguments.at(5).toInt()) : steps.size();
    for (size_t i = 0; i < until && i < steps.size(); ++i) {
        if (int(i) == pause_at) {
            say("paused");
            input.readLine();
        }
        steps[i]();
        log.write("done " + QByteArray::number(qint64(i)) + ' ' + zv_queue_state(queue).toUtf8().toBase64() +
                  '\n');
    }
    zv_save_queue::set_file_operation_hook(nullptr);
    log.write("operations " + QByteArray::number(operations) + '\n');
    if (pause_at >= 0) {
        queue.sync_file();
        say("done");
        while (!input.readLine().isEmpty()) {
        }
    }
    return 0;
}
