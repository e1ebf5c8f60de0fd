// One whole refresh of the island against the real system: mpv playing a track with its cover,
// six applications' windows, /proc, sysfs and the clock, through the ports the program uses.
// Beside the time, each prints what the refresh asked of others: the messages the island sent
// on the session bus (as dbus-monitor sees them) and the replies of the X server it waited for.
// Before the platform followed the desktop's signals and events, one refresh cost 3.2 ms on a
// loaded machine, with about 70 X round trips, and an open island sent 17 bus messages in 4 s.
#include "bench/BenchApplications.h"
#include "bench/BusMessageCounter.h"
#include "bench/PlayerPeers.h"
#include "core/model/IslandModel.h"
#include "core/services/MediaService.h"
#include "core/ports/PlayerScripts.h"
#include "platform/LinuxPorts.h"
#include "platform/x11/X11ApplicationRegistry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <memory>

using namespace tovrinel;

namespace {

constexpr int appCount = 6;

// The island on the real platform, once it knows the player with its cover and the six
// applications; null with the reason when the peers are missing.
struct Island {
    LinuxPorts platform;
    IslandModel model { platform.ports() };

    // What the players' picture says plays now; nothing is sent to ask.
    std::string title() { return MediaService::parse(platform.ports().scripts.execute(PlayerScripts::musicStatus)->stringValue).value_or(MediaSnapshot {}).title; }
};

std::unique_ptr<Island> readyIsland(benchmark::State& state, bench::BenchApplications& apps)
{
    auto& peers = bench::PlayerPeers::get();
    if (!peers.problem().empty()) {
        state.SkipWithError(peers.problem().c_str());
        return nullptr;
    }
    if (!qEnvironmentVariableIsSet("DISPLAY") || !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError("needs a display and a session bus; make bench runs it in a private desktop");
        return nullptr;
    }
    X11ApplicationRegistry windows;
    if (!apps.waitUntilListed(windows)) {
        state.SkipWithError("the six applications' windows did not appear");
        return nullptr;
    }
    auto island = std::make_unique<Island>();
    const QDeadlineTimer margin(20000);
    for (;;) {
        QCoreApplication::processEvents();
        island->model.refreshUseful();
        const auto& model = island->model;
        if (island->platform.isSettled() && island->platform.busName() && model.apps().size() == appCount && model.media().hasSession && model.media().artwork)
            return island;
        if (margin.hasExpired()) {
            state.SkipWithError("the island did not come to know the player with its cover and the six applications");
            return nullptr;
        }
        QThread::msleep(20);
    }
}

void countOthers(benchmark::State& state, bench::BusMessageCounter& bus, std::uint64_t repliesBefore, const Island& island)
{
    state.counters["bus_messages"] = bus.count();
    state.counters["x_replies"] = double(island.platform.windowRepliesAwaited() - repliesBefore);
}

} // namespace

static void RefreshUsefulWithPlayerAndSixAppsNothingChanged(benchmark::State& state)
{
    bench::BenchApplications apps(appCount);
    const auto island = readyIsland(state, apps);
    if (!island)
        return;
    bench::BusMessageCounter bus(*island->platform.busName());
    const auto replies = island->platform.windowRepliesAwaited();
    for (auto _ : state) {
        // Each refresh in a turn of the event loop of its own, as in the island.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        island->model.refreshUseful();
    }
    countOthers(state, bus, replies, *island);
}
BENCHMARK(RefreshUsefulWithPlayerAndSixAppsNothingChanged)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The refresh that first shows a new track: its status and its new cover, decoded.
static void RefreshUsefulRightAfterATrackChange(benchmark::State& state)
{
    bench::BenchApplications apps(appCount);
    const auto island = readyIsland(state, apps);
    if (!island)
        return;
    bench::BusMessageCounter bus(*island->platform.busName());
    const auto replies = island->platform.windowRepliesAwaited();
    auto& peers = bench::PlayerPeers::get();
    for (auto _ : state) {
        state.PauseTiming();
        const auto before = island->title();
        peers.nextTrack();
        const QDeadlineTimer margin(10000);
        while (island->title() == before && !margin.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        island->model.refreshUseful();
    }
    countOthers(state, bus, replies, *island);
}
BENCHMARK(RefreshUsefulRightAfterATrackChange)->Unit(benchmark::kMicrosecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

// What an open island sends over the bus in 4 s while nothing changes: its refreshes every
// 0.8 s ask the picture, never the players.
static void BusMessagesWhileOpenFourSecondsNothingChanging(benchmark::State& state)
{
    bench::BenchApplications apps(appCount);
    const auto island = readyIsland(state, apps);
    if (!island)
        return;
    bench::BusMessageCounter bus(*island->platform.busName());
    const auto replies = island->platform.windowRepliesAwaited();
    for (auto _ : state) {
        island->model.setExpanded(true);
        const QDeadlineTimer open(4000);
        while (!open.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        island->model.setExpanded(false);
    }
    countOthers(state, bus, replies, *island);
}
BENCHMARK(BusMessagesWhileOpenFourSecondsNothingChanging)->Unit(benchmark::kMillisecond)->Iterations(1);
