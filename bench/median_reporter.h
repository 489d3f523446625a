// Prints Google Benchmark's usual table and keeps each benchmark's median
// time per iteration, in nanoseconds, for the figures a benchmark prints
// after it (ratios, per-call times). Medians of several repetitions: single
// runs swing with where the scheduler puts the processes.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class median_reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    // Benchmarks whose CPU time is the figure (the rest keep real time).
    std::set<std::string> cpu_time;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.aggregate_name == "median")
                ns[run.run_name.function_name] = cpu_time.count(run.run_name.function_name)
                                                     ? run.GetAdjustedCPUTime()
                                                     : run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};
