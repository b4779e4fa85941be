// What every benchmark program shares: the smoke run that ctest makes (ZV_BENCH_SMOKE=1 runs the
// smallest sizes only, so that it stays fast under the sanitizers) and the run of what was registered.
#ifndef ZV_BENCH_H
#define ZV_BENCH_H

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <string>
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

// The heap this process has taken from the system and holds in use, in MiB: unlike the resident
// memory, it falls when memory is given back to the allocator.
inline double zv_bench_heap_mib()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Starts a new peak from the memory resident now.
inline void zv_bench_reset_peak()
{
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The processor time the calling thread has used, in ns: beside a wall time, it shows what a loaded
// machine adds (a wall stretch far above it) and what it cannot hide (the thread's own work).
inline qint64 zv_bench_thread_cpu_ns()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A stretch measured both in wall time and in the main thread's processor time.
class zv_bench_stretch
{
public:
    zv_bench_stretch() { restart(); }

    void restart()
    {
        m_wall.start();
        m_cpu = zv_bench_thread_cpu_ns();
    }
    double wall_ms() const { return double(m_wall.nsecsElapsed()) / 1e6; }
    double cpu_ms() const { return double(zv_bench_thread_cpu_ns() - m_cpu) / 1e6; }

private:
    QElapsedTimer m_wall;
    qint64 m_cpu = 0;
};

// The longest stretch for which the work measured kept the event loop from running: the work itself,
// then what it posted (the paint of a shown window among it), run by the loop. longest_cpu_ms is the
// longest such stretch in the main thread's processor time (the benchmarks run the loop in it).
class zv_bench_blocks
{
public:
    double longest_ms = 0;
    double longest_cpu_ms = 0;

    template <typename Work>
    void run(Work work)
    {
        zv_bench_stretch stretch;
        work();
        note(stretch);
        stretch.restart();
        QCoreApplication::processEvents();
        note(stretch);
    }

    // Work that goes on in slices from the event loop: the work, then the loop pass by pass until
    // done() holds and one pass more for what the last slice left to the loop, each pass one stretch.
    template <typename Work, typename Done>
    void run_until(Work work, Done done)
    {
        run(work);
        for (bool last = false; !last;) {
            last = done();
            zv_bench_stretch stretch;
            QCoreApplication::processEvents();
            note(stretch);
        }
    }

    void reset() { longest_ms = longest_cpu_ms = 0; }

    // Both figures as the benchmark's counters.
    void report(benchmark::State& state, const char* name = "longest_block") const
    {
        state.counters[std::string(name) + "_ms"] = longest_ms;
        state.counters[std::string(name) + "_cpu_ms"] = longest_cpu_ms;
    }

private:
    void note(const zv_bench_stretch& stretch)
    {
        longest_ms = std::max(longest_ms, stretch.wall_ms());
        longest_cpu_ms = std::max(longest_cpu_ms, stretch.cpu_ms());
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
    double longest_cpu_ms = 0;

    template <typename Start, typename Done>
    void run(Start start, Done done, qint64 limit_ms = 120000)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 last_cpu = zv_bench_thread_cpu_ns();
        const auto note = [&]() {
            const qint64 now = clock.nsecsElapsed();
            const qint64 now_cpu = zv_bench_thread_cpu_ns();
            longest_ms = std::max(longest_ms, double(now - last) / 1e6);
            longest_cpu_ms = std::max(longest_cpu_ms, double(now_cpu - last_cpu) / 1e6);
            last = now;
            last_cpu = now_cpu;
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

    void report(benchmark::State& state, const char* name = "longest_block") const
    {
        state.counters[std::string(name) + "_ms"] = longest_ms;
        state.counters[std::string(name) + "_cpu_ms"] = longest_cpu_ms;
    }
};

// The longest gap between the ticks of a precise 1 ms timer while it runs, in wall and in the main
// thread's processor time: the longest the event loop could not turn meanwhile.
class zv_bench_tick_gaps
{
public:
    double longest_ms = 0;
    double longest_cpu_ms = 0;

    zv_bench_tick_gaps()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this]() {
            note();
            m_gap.restart();
        });
    }

    void start()
    {
        m_gap.restart();
        m_tick.start(1);
    }

    // The last gap counts too: it ends when the measured stretch ends.
    void stop()
    {
        if (!m_tick.isActive())
            return;
        note();
        m_tick.stop();
    }

    void report(benchmark::State& state, const char* name = "longest_block") const
    {
        state.counters[std::string(name) + "_ms"] = longest_ms;
        state.counters[std::string(name) + "_cpu_ms"] = longest_cpu_ms;
    }

private:
    void note()
    {
        longest_ms = std::max(longest_ms, m_gap.wall_ms());
        longest_cpu_ms = std::max(longest_cpu_ms, m_gap.cpu_ms());
    }

    QTimer m_tick;
    zv_bench_stretch m_gap;
};

// Work measured shown and settled, without spinning: the work, then the event loop waiting for
// `settle_ms` (what the work posted, its timers and the paint run meanwhile), with the tick gaps
// of the whole. cpu_ms is the main thread's processor time of the last run, the idle wait costing none.
class zv_bench_settled : public zv_bench_tick_gaps
{
public:
    double cpu_ms = 0;

    template <typename Work>
    void run(Work work, int settle_ms = 80)
    {
        QEventLoop loop;
        const qint64 cpu = zv_bench_thread_cpu_ns();
        start();
        work();
        QTimer::singleShot(settle_ms, &loop, &QEventLoop::quit);
        loop.exec();
        stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cpu_ms = double(zv_bench_thread_cpu_ns() - cpu) / 1e6;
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
