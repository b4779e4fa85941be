// The benchmarks that run beside an anchor (SQLite) print, after their figures, each of their times as a
// ratio to the anchor's time at the same size, so that the comparison reads at a glance.
#ifndef ZV_BENCH_RATIOS_H
#define ZV_BENCH_RATIOS_H

#include "zv_bench.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class zv_ratio_reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // For each pair (ours, anchor) of family names, every size that both ran: ours / anchor.
    void print_ratios(const std::vector<std::pair<std::string, std::string>>& pairs) const
    {
        std::printf("\n%-64s %10s\n", "ratio to the anchor (time / anchor's time)", "ratio");
        for (const auto& pair : pairs) {
            for (const auto& entry : m_times) {
                if (entry.first.compare(0, pair.first.size() + 1, pair.first + "/") != 0) {
                    continue;
                }
                const std::string anchor = pair.second + entry.first.substr(pair.first.size());
                const auto found = m_times.find(anchor);
                if (found != m_times.end() && found->second > 0) {
                    std::printf("%-64s %10.2f\n", (entry.first + " : " + pair.second).c_str(),
                                entry.second / found->second);
                }
            }
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_times;
};

// Runs what was registered with the ratio reporter and prints the ratios of the pairs.
inline int zv_bench_run_with_ratios(int argc, char** argv,
                                    const std::vector<std::pair<std::string, std::string>>& pairs)
{
    benchmark::Initialize(&argc, argv);
    zv_ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios(pairs);
    benchmark::Shutdown();
    return 0;
}

#endif // ZV_BENCH_RATIOS_H
