// The figures the benchmarks stand for: each a ratio of two measures made in
// the same run, printed after the usual table with its goal. A ratio of two
// benchmarks divides their medians (with --benchmark_repetitions) or their
// one runs; a ratio a benchmark pairs itself, run by run, is its counter.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace luma::bench {

struct Goal {
    std::string what;
    std::string measure;    // a benchmark's whole name, e.g. "BM_Page/2/1"
    std::string yardstick;  // another benchmark's, or empty: `counter` of `measure`
    std::string counter;
    double atMost;  // 0: a figure shown without a goal
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration) continue;
            // The name as the goals give it: the function and its arguments.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            Figures& f = figures_[name];
            if (median || !f.median) {
                f.median = median;
                f.time = run.GetAdjustedRealTime() * Scale(run.time_unit);
                for (const auto& [key, counter] : run.counters) f.counters[key] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints every goal whose measures ran; returns how many were missed.
    int PrintGoals(const std::vector<Goal>& goals) const {
        std::printf("\nratios (%u cores)\n", std::thread::hardware_concurrency());
        int missed = 0;
        for (const Goal& g : goals) {
            const auto m = figures_.find(g.measure);
            if (m == figures_.end()) continue;
            double ratio = 0;
            if (g.yardstick.empty()) {
                const auto c = m->second.counters.find(g.counter);
                if (c == m->second.counters.end()) continue;
                ratio = c->second;
            } else {
                const auto y = figures_.find(g.yardstick);
                if (y == figures_.end() || y->second.time <= 0) continue;
                ratio = m->second.time / y->second.time;
            }
            if (g.atMost <= 0) {
                std::printf("  %-58s %6.2f x\n", g.what.c_str(), ratio);
                continue;
            }
            const bool met = ratio <= g.atMost;
            missed += met ? 0 : 1;
            std::printf("  %-58s %6.2f x  (goal <= %.2f: %s)\n", g.what.c_str(), ratio, g.atMost,
                        met ? "met" : "missed");
        }
        return missed;
    }

  private:
    struct Figures {
        bool median = false;
        double time = 0;  // nanoseconds per iteration
        std::map<std::string, double> counters;
    };
    std::map<std::string, Figures> figures_;

    static double Scale(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond:
                return 1.0;
            case benchmark::kMicrosecond:
                return 1e3;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kSecond:
                return 1e9;
        }
        return 1.0;
    }
};

// Runs the benchmarks the command line selects and prints the goals.
inline int RunWithGoals(int argc, char** argv, const std::vector<Goal>& goals) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintGoals(goals);
    return 0;
}

}  // namespace luma::bench
