// A process that a test starts never outlives the test: not when the object goes out of scope, and not
// when the test itself crashes (this program runs itself as such a test, which starts a child and
// aborts).
#include "../common/zv_child_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <signal.h>

namespace {

bool is_running(qint64 pid)
{
    // A zombie has ended: only its entry waits for its parent.
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = status.readAll();
    const int close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) != "Z";
}

bool ends_within(qint64 pid, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    while (is_running(pid) && !deadline.hasExpired())
        QTest::qSleep(20);
    return !is_running(pid);
}

// The crashing test: starts a long child, says its pid and aborts.
int crash_with_a_child()
{
    zv_child_process child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("1000")});
    if (!child.waitForStarted())
        return 2;
    std::printf("%lld\n", static_cast<long long>(child.processId()));
    std::fflush(stdout);
    std::abort();
}

} // namespace

class test_child_process : public QObject
{
    Q_OBJECT

private:
    qint64 m_orphan = 0;

private slots:
    void cleanup()
    {
        // Whatever the outcome, nothing of this test stays behind.
        if (m_orphan > 0 && is_running(m_orphan))
            ::kill(static_cast<pid_t>(m_orphan), SIGKILL);
        m_orphan = 0;
    }

    void ends_its_child_when_it_goes()
    {
        qint64 pid = 0;
        {
            zv_child_process child;
            child.start(QStringLiteral("sleep"), {QStringLiteral("1000")});
            QVERIFY(child.waitForStarted());
            pid = child.processId();
            m_orphan = pid;
            QVERIFY(is_running(pid));
        }
        QVERIFY(!is_running(pid));
    }

    void ends_its_child_when_the_test_crashes()
    {
        QProcess crashing;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZV_CHILD_PROCESS_CRASH"), QStringLiteral("1"));
        crashing.setProcessEnvironment(environment);
        crashing.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(crashing.waitForFinished(60000));
        QCOMPARE(crashing.exitStatus(), QProcess::CrashExit);
        m_orphan = crashing.readAllStandardOutput().trimmed().toLongLong();
        QVERIFY(m_orphan > 0);
        QVERIFY2(ends_within(m_orphan, 60000), "the crashed test's child still runs");
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("ZV_CHILD_PROCESS_CRASH"))
        return crash_with_a_child();
    QCoreApplication app(argc, argv);
    test_child_process test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_child_process.moc"
