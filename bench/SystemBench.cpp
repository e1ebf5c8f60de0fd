// The system tab's and apps tab's readings against the real system: the running-apps list
// with twenty application windows on the display, and one processor, memory and battery
// reading from /proc and sysfs. Beside them, the floors they stand on: one X round trip and
// the plain reads of the /proc files.
#include "bench/BenchApplications.h"
#include "core/services/AppsService.h"
#include "core/services/BatteryService.h"
#include "core/services/SystemMetricsService.h"
#include "platform/linux/ProcHostStatistics.h"
#include "platform/linux/SmallFile.h"
#include "platform/linux/SysfsPowerSources.h"
#include "platform/x11/X11ApplicationRegistry.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace tovrinel;

namespace {
constexpr int windowCount = 20;
} // namespace

static void RunningAppsOfTwentyWindows(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: the running-apps list needs an X display with a window manager (make bench runs one)");
        return;
    }
    X11ApplicationRegistry registry; // the real desktop-entry folders, as the island reads them
    bench::BenchApplications apps(windowCount);
    if (!apps.waitUntilListed(registry)) {
        state.SkipWithError("the twenty windows were never listed: is a window manager running?");
        return;
    }
    std::size_t shown = AppsService::runningApps(registry, 6).size(); // reads the desktop entries once
    for (auto _ : state) {
        auto list = AppsService::runningApps(registry, 6);
        shown = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["listed"] = double(registry.runningApplications().size());
    state.counters["shown"] = double(shown);
}
BENCHMARK(RunningAppsOfTwentyWindows)->Unit(benchmark::kMicrosecond);

static void XRoundTripFloor(benchmark::State& state)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        state.SkipWithError("no X display");
        return;
    }
    const auto root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (auto _ : state)
        std::free(xcb_get_property_reply(c, xcb_get_property(c, 0, root, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 1), nullptr));
    xcb_disconnect(c);
}
BENCHMARK(XRoundTripFloor)->Unit(benchmark::kMicrosecond);

static void ProcessorMemoryAndBatteryReading(benchmark::State& state)
{
    ProcHostStatistics host;
    SysfsPowerSources power;
    SystemMetricsService metrics(host);
    metrics.sampleCPU();
    for (auto _ : state) {
        benchmark::DoNotOptimize(metrics.sampleCPU());
        benchmark::DoNotOptimize(metrics.sampleRAM());
        benchmark::DoNotOptimize(BatteryService::sample(power));
    }
    const auto sources = power.powerSources();
    state.counters["batteries"] = double(sources ? sources->size() : 0);
}
BENCHMARK(ProcessorMemoryAndBatteryReading)->Unit(benchmark::kMicrosecond);

static void ProcFilesReadFloor(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(readSmallFile("/proc/stat", 1024 * 1024));
        benchmark::DoNotOptimize(readSmallFile("/proc/meminfo"));
    }
}
BENCHMARK(ProcFilesReadFloor)->Unit(benchmark::kMicrosecond);
