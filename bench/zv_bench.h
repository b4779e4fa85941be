// What every benchmark program shares: the smoke run that ctest makes (ZV_BENCH_SMOKE=1 runs the
// smallest sizes only, so that it stays fast under the sanitizers) and the run of what was registered.
#ifndef ZV_BENCH_H
#define ZV_BENCH_H

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

inline bool zv_bench_smoke()
{
    return qEnvironmentVariableIntValue("ZV_BENCH_SMOKE") == 1;
}

// The sizes to run, smallest first: all of them, or in a smoke run the smallest alone.
inline std::vector<int64_t> zv_bench_sizes(std::vector<int64_t> sizes)
{
    if (zv_bench_smoke() && sizes.size() > 1) {
        sizes.resize(1);
    }
    return sizes;
}

// A memory figure of /proc/self/status in MiB (Linux; 0 where unknown): "VmHWM:" the peak resident
// memory since the last reset, "VmRSS:" the resident memory now.
inline double zv_bench_memory_mib(const QByteArray& field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

inline double zv_bench_peak_mib()
{
    return zv_bench_memory_mib("VmHWM:");
}

// Starts a new peak from the memory resident now.
inline void zv_bench_reset_peak()
{
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The longest stretch for which the work measured kept the event loop from running: the work itself,
// then what it posted (the paint of a shown window among it), run by the loop.
class zv_bench_blocks
{
public:
    double longest_ms = 0;

    template <typename Work>
    void run(Work work)
    {
        QElapsedTimer timer;
        timer.start();
        work();
        longest_ms = std::max(longest_ms, double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        QCoreApplication::processEvents();
        longest_ms = std::max(longest_ms, double(timer.nsecsElapsed()) / 1e6);
    }

    // Work that goes on in slices from the event loop: the work, then the loop pass by pass until
    // done() holds and one pass more for what the last slice left to the loop, each pass one stretch.
    template <typename Work, typename Done>
    void run_until(Work work, Done done)
    {
        run(work);
        QElapsedTimer timer;
        for (bool last = false; !last;) {
            last = done();
            timer.start();
            QCoreApplication::processEvents();
            longest_ms = std::max(longest_ms, double(timer.nsecsElapsed()) / 1e6);
        }
    }
};

// The longest time the event loop could not turn while work went on, also when the work runs in slices
// between turns: starts the work, then runs the loop until done() with a timer that ticks on every
// turn, and notes the longest gap between ticks (the first piece of the work and the last paint among
// them).
class zv_bench_loop_gaps
{
public:
    double longest_ms = 0;

    template <typename Start, typename Done>
    void run(Start start, Done done, qint64 limit_ms = 120000)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        const auto note = [&]() {
            const qint64 now = clock.nsecsElapsed();
            longest_ms = std::max(longest_ms, double(now - last) / 1e6);
            last = now;
        };
        start();
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, note);
        tick.start();
        while (!done() && clock.elapsed() < limit_ms)
            QCoreApplication::processEvents();
        // What the end posted, the paint among it.
        QCoreApplication::processEvents();
        note();
    }
};

inline int zv_bench_run(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#endif // ZV_BENCH_H
