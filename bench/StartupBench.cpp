// Start-up to the placement line: the real program from exec until it has written the line
// for its first placement, beside the floor of a bare Qt process that makes, places and
// announces a window of the same kind. Both run on the benchmark's desktop.
#include "bench/ProgramRun.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void startUntilFirstLine(benchmark::State& state, const char* program)
{
    const std::string path = tovrinel::bench::besideBenchmark(program);
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run it inside tests/harness/with-desktop");
        return;
    }
    for (auto _ : state) {
        if (!tovrinel::bench::runUntilFirstLine(path)) {
            state.SkipWithError(("no first line from " + path).c_str());
            return;
        }
    }
}

void StartupToPlacementLine(benchmark::State& state)
{
    startUntilFirstLine(state, "tovrinel");
}

void StartupToPlacementLineFloorBareQtWindow(benchmark::State& state)
{
    startUntilFirstLine(state, "tovrinel-bench-bare-window");
}

} // namespace

BENCHMARK(StartupToPlacementLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(StartupToPlacementLineFloorBareQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
