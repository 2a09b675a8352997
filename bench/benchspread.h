#pragma once
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace juanzi {

// Single runs of a whole path, repeated, reported as min, median and max; run with
// --benchmark_enable_random_interleaving=true to interleave them with their floor's runs.
inline void singleRunsWithSpread(benchmark::internal::Benchmark* b, int repetitions) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(repetitions);
    b->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics(
        "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
    b->ReportAggregatesOnly(true);
}

} // namespace juanzi
