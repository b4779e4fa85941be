// The benchmarks that run beside an anchor (SQLite) print, after their figures, each of their times as a
// ratio to the anchor's time at the same size, so that the comparison reads at a glance, and how each
// time grows with the size.
#ifndef ZV_BENCH_RATIOS_H
#define ZV_BENCH_RATIOS_H

#include "zv_bench.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
                m_times[plain_name(run.benchmark_name())] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // A run's family and sizes, without the options of how it was timed ("iterations:1",
    // "real_time", "manual_time"), so that a benchmark pairs with an anchor timed another way.
    static std::string plain_name(const std::string& name)
    {
        std::string plain;
        std::size_t from = 0;
        while (from <= name.size()) {
            std::size_t to = name.find('/', from);
            if (to == std::string::npos)
                to = name.size();
            const std::string part = name.substr(from, to - from);
            const bool option = part.find(':') != std::string::npos || part == "real_time" ||
                                part == "manual_time" || part == "process_time";
            if (!option && !part.empty())
                plain += (plain.empty() ? "" : "/") + part;
            from = to + 1;
        }
        return plain;
    }

    // For each pair (ours, anchor) of family names, every size that both ran: ours / anchor.
    void print_ratios(const std::vector<std::pair<std::string, std::string>>& pairs) const
    {
        std::printf("\n%-64s %10s\n", "ratio to the anchor (time / anchor's time)", "ratio");
        for (const auto& pair : pairs) {
            for (const auto& entry : m_times) {
                // A family of sizes pairs size by size; one of a single run (no size) pairs whole.
                if (entry.first != pair.first &&
                    entry.first.compare(0, pair.first.size() + 1, pair.first + "/") != 0) {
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

    // For each pair (whole, part) of family names, every size that both ran: whole - part, the time
    // that the whole spends beyond its part (in the families' own time unit), and its share of the whole.
    void print_differences(const std::vector<std::pair<std::string, std::string>>& pairs) const
    {
        if (pairs.empty()) {
            return;
        }
        std::printf("\n%-64s %10s %8s\n", "beyond the anchor (time - anchor's time)", "time", "share");
        for (const auto& pair : pairs) {
            for (const auto& entry : m_times) {
                if (entry.first.compare(0, pair.first.size() + 1, pair.first + "/") != 0) {
                    continue;
                }
                const auto found = m_times.find(pair.second + entry.first.substr(pair.first.size()));
                if (found != m_times.end() && entry.second > 0) {
                    std::printf("%-64s %10.2f %7.0f%%\n", (entry.first + " - " + pair.second).c_str(),
                                entry.second - found->second,
                                100.0 * (entry.second - found->second) / entry.second);
                }
            }
        }
        std::fflush(stdout);
    }

    // For each family, its time at every size as a multiple of its time at the smallest size, beside
    // how many times larger the size is: linear work grows as fast as the size, no faster.
    void print_growth(const std::vector<std::string>& families) const
    {
        std::printf("\n%-40s %12s %12s\n", "growth (to the smallest size)", "size", "time");
        for (const std::string& family : families) {
            std::map<long long, double> by_size;
            for (const auto& entry : m_times) {
                if (entry.first.compare(0, family.size() + 1, family + "/") == 0) {
                    by_size[std::atoll(entry.first.c_str() + family.size() + 1)] = entry.second;
                }
            }
            if (by_size.empty() || by_size.begin()->first <= 0 || by_size.begin()->second <= 0) {
                continue;
            }
            const auto first = *by_size.begin();
            for (const auto& size : by_size) {
                std::printf("%-40s %11.1fx %11.2fx\n", (family + "/" + std::to_string(size.first)).c_str(),
                            double(size.first) / double(first.first), size.second / first.second);
            }
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_times;
};

// Runs what was registered with the ratio reporter and prints the ratios of the pairs, and for the
// pairs of `differences` the time beyond the anchor.
inline int zv_bench_run_with_ratios(int argc, char** argv,
                                    const std::vector<std::pair<std::string, std::string>>& pairs,
                                    const std::vector<std::pair<std::string, std::string>>& differences = {})
{
    benchmark::Initialize(&argc, argv);
    zv_ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios(pairs);
    reporter.print_differences(differences);
    std::vector<std::string> families;
    for (const auto& pair : pairs) {
        for (const std::string& family : {pair.first, pair.second}) {
            if (std::find(families.begin(), families.end(), family) == families.end()) {
                families.push_back(family);
            }
        }
    }
    reporter.print_growth(families);
    benchmark::Shutdown();
    return 0;
}

#endif // ZV_BENCH_RATIOS_H
