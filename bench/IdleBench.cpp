// CPU the island takes while it rests collapsed, beside the floor of a bare Qt process that
// runs a frame timer at the same rate and does nothing else. The figure is the share of one
// core over a quiet spell after start-up: the process's CPU time over a long run minus that
// over a short one, so start-up itself cancels out.
#include "bench/ProgramRun.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr double shortRunSeconds = 1.0;
constexpr double longRunSeconds = 6.0;

void idleCpu(benchmark::State& state, const char* program, const char* argument)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run it inside tests/harness/with-desktop");
        return;
    }
    const std::string path = tovrinel::bench::besideBenchmark(program);
    double share = 0;
    for (auto _ : state) {
        const auto shortRun = tovrinel::bench::runUntilFirstLine(path, argument, shortRunSeconds);
        const auto longRun = tovrinel::bench::runUntilFirstLine(path, argument, longRunSeconds);
        if (!shortRun || !longRun) {
            state.SkipWithError(("no first line from " + path).c_str());
            return;
        }
        share = (*longRun - *shortRun) / (longRunSeconds - shortRunSeconds);
    }
    state.counters["cpu%"] = share * 100;
}

void IdleCollapsedCpu(benchmark::State& state) { idleCpu(state, "tovrinel", nullptr); }
void IdleCpuFloorBareQtFrameTimer(benchmark::State& state) { idleCpu(state, "tovrinel-bench-bare-window", "--frame-timer"); }

} // namespace

BENCHMARK(IdleCollapsedCpu)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(IdleCpuFloorBareQtFrameTimer)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
