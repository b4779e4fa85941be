#include "zv_clock.h"

#include <QElapsedTimer>

#if defined(Q_OS_LINUX)
#include <time.h>
#endif

qint64 zv_clock::now_ms()
{
#if defined(Q_OS_LINUX)
    // CLOCK_MONOTONIC, which QElapsedTimer reads, stands still while the machine is suspended.
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#endif
    static const QElapsedTimer started = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    return started.elapsed();
}

zv_deadline zv_deadline::in_ms(qint64 ms)
{
    zv_deadline deadline;
    deadline.m_at = zv_clock::now_ms() + ms;
    return deadline;
}

qint64 zv_deadline::remaining_ms() const
{
    return m_at == unset ? 0 : qMax<qint64>(0, m_at - zv_clock::now_ms());
}
