// A process that a test starts and that never outlives it: the kernel kills the child when the thread
// that started it ends, however the test ends (a failure, a skip, a time-out, a crash or a kill), and
// the object kills it when it goes out of scope. Helpers started by something other than a QProcess
// (node) call zv_end_with_parent() first thing instead.
#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

// Asks the kernel to kill this process when its parent ends; ends it at once when the parent has
// already gone (the parent that started it is then no longer its parent).
inline void zv_end_with_parent(pid_t parent = getppid())
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
}

class zv_child_process : public QProcess
{
public:
    using QProcess::QProcess;

    ~zv_child_process() override
    {
        if (state() != QProcess::NotRunning) {
            kill();
            waitForFinished(10000);
        }
    }

protected:
    // Runs in the child between fork and exec.
    void setupChildProcess() override { zv_end_with_parent(m_parent); }

private:
    const pid_t m_parent = getpid();
};
