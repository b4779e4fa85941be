// What every benchmark program shares: the smoke run that ctest makes (ZV_BENCH_SMOKE=1 runs the
// smallest sizes only, so that it stays fast under the sanitizers) and the run of what was registered.
#ifndef ZV_BENCH_H
#define ZV_BENCH_H

#include <QtGlobal>

#include <benchmark/benchmark.h>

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

inline int zv_bench_run(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#endif // ZV_BENCH_H
