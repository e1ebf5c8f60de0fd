// Start-up to the placement line: the real program from exec until it has written the line
// for its first placement, beside the floor of a bare Qt process that makes, places and
// announces a window of the same kind. Both run on the benchmark's desktop, in turn, so a
// busy spell of the machine weighs on both; the medians and their ratio are shown.
#include "bench/ProgramRun.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace tovrinel::bench;

namespace {

constexpr int runs = 40;

void StartupToPlacementLineBesideABareQtWindow(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run it inside tests/harness/with-desktop");
        return;
    }
    for (auto _ : state)
        showTimesToFirstLine(state, "island", { besideBenchmark("tovrinel") }, { besideBenchmark("tovrinel-bench-bare-window") }, runs, 1.15);
}

} // namespace

BENCHMARK(StartupToPlacementLineBesideABareQtWindow)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
