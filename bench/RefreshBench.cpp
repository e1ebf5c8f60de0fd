// One whole refresh of the island against the real system: mpv playing a track with its cover,
// six applications' windows, /proc, sysfs and the clock, through the ports the program uses.
#include "bench/BenchApplications.h"
#include "bench/PlayerPeers.h"
#include "core/IslandModel.h"
#include "platform/LinuxPorts.h"
#include "platform/x11/X11ApplicationRegistry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>


using namespace tovrinel;

namespace {

constexpr int appCount = 6;

} // namespace

static void RefreshUsefulWithPlayerAndSixApps(benchmark::State& state)
{
    auto& peers = bench::PlayerPeers::get();
    if (!peers.problem().empty()) {
        state.SkipWithError(peers.problem().c_str());
        return;
    }
    if (!qEnvironmentVariableIsSet("DISPLAY") || !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError("needs a display and a session bus; make bench runs it in a private desktop");
        return;
    }
    bench::BenchApplications apps(appCount);
    X11ApplicationRegistry windows;
    if (!apps.waitUntilListed(windows)) {
        state.SkipWithError("the six xlogo windows did not appear");
        return;
    }

    LinuxPorts platform;
    IslandModel model(platform.ports());
    for (auto _ : state) {
        // Each refresh in a turn of the event loop of its own, as in the island.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        model.refreshUseful();
    }
    if (model.apps().size() != appCount || !model.media().hasSession || !model.media().artwork)
        state.SkipWithError("the refresh did not see the player with its cover and the six applications");
}
BENCHMARK(RefreshUsefulWithPlayerAndSixApps)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
