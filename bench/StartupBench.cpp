// Start-up to the placement line: the real program from exec until it has written the line
// for its first placement, beside the floor of a bare Qt process that makes, places and
// announces a window of the same kind. Both run on the benchmark's desktop, in turn, so a
// busy spell of the machine weighs on both; the medians and their ratio are shown.
#include "bench/ProgramRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int runs = 40;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from exec to the first line, or a negative number when none came.
double startUntilFirstLine(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    if (!tovrinel::bench::runUntilFirstLine(path))
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void StartupToPlacementLineBesideABareQtWindow(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run it inside tests/harness/with-desktop");
        return;
    }
    const std::string island = tovrinel::bench::besideBenchmark("tovrinel");
    const std::string floor = tovrinel::bench::besideBenchmark("tovrinel-bench-bare-window");
    for (auto _ : state) {
        std::vector<double> islandTimes, floorTimes;
        for (int i = 0; i < runs; ++i) {
            islandTimes.push_back(startUntilFirstLine(island));
            floorTimes.push_back(startUntilFirstLine(floor));
            if (islandTimes.back() < 0 || floorTimes.back() < 0) {
                state.SkipWithError("no first line from the island or the floor");
                return;
            }
        }
        state.counters["island_ms"] = median(islandTimes);
        state.counters["floor_ms"] = median(floorTimes);
        state.counters["ratio"] = median(islandTimes) / median(floorTimes);
        state.counters["goal_ratio"] = 1.2;
    }
}

} // namespace

BENCHMARK(StartupToPlacementLineBesideABareQtWindow)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
