// The per-frame motion path: one spring update and one model tick of a moving island.
#include "bench/AllocationCounter.h"
#include "core/model/IslandModel.h"
#include "core/model/SpringSimulator.h"
#include "tests/support/FakePlatform.h"

#include <benchmark/benchmark.h>

using namespace tovrinel;

static void SpringSimulatorUpdate(benchmark::State& state)
{
    SpringSimulator spring(IslandModel::idleWidthFraction, 1.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(spring.update(1.0 / 120));
        if (spring.value == spring.target) { // keep it moving
            // Timing stops while a new spring is put in, so only update calls are measured.
            state.PauseTiming();
            spring = SpringSimulator(IslandModel::idleWidthFraction, 1.0);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(SpringSimulatorUpdate);

static void IslandModelTickMoving(benchmark::State& state)
{
    test::FakePlatform platform;
    IslandModel model(platform.ports());
    int observed = 0;
    // With a listener attached, a change the model announces has something to call, so that cost
    // belongs to the tick.
    model.objectWillChange.subscribe([&] { ++observed; });
    bool expanded = false;
    int frame = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        // Frame 0 expands, frame 40 collapses and frame 80 expands again: at 1/120 s a tick, that
        // is a turn after each third of a second of model time.
        if (frame++ % 40 == 0) { // turn around before the springs rest, so every tick moves
            state.PauseTiming();
            expanded = !expanded;
            model.setExpanded(expanded);
            state.ResumeTiming();
        }
        // Read after any turn and right before the tick, so what setExpanded allocates stays out
        // of the sum.
        const auto before = bench::allocationCount();
        model.tick(1.0 / 120);
        allocations += bench::allocationCount() - before;
    }
    benchmark::DoNotOptimize(observed);
    // An average over the iterations: one allocation in every fourth tick shows as 0.25.
    state.counters["allocs/tick"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
}
BENCHMARK(IslandModelTickMoving);
