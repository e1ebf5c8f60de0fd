// One now-playing refresh against a real player: mpv with its MPRIS plugin, playing a track
// whose cover is a 1000 × 1000 JPEG file beside it, as the music tab shows it (52 points at
// scale 2). The bench starts its own peers: the session bus it finds (make bench runs it in
// a private desktop) or else a bus daemon of its own, and its own mpv. When one of them
// cannot be started, the benchmarks that need it are skipped with the reason.
#include "bench/PlayerPeers.h"
#include "core/services/MediaService.h"
#include "platform/mpris/MprisPlayerRegistry.h"
#include "platform/mpris/MprisPlayers.h"
#include "platform/mpris/PlayerScriptHost.h"
#include "platform/qt/QtImageDecoder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace tovrinel;
using tovrinel::bench::PlayerPeers;

namespace {

constexpr int drawnSide = bench::drawnArtworkSide;

// The island's now-playing parts, wired as the application wires them.
struct NowPlaying {
    explicit NowPlaying(QDBusConnection& bus)
        : players(bus)
    {
    }
    MprisPlayers players;
    MprisPlayerRegistry registry { players };
    PlayerScriptHost host { players };
    QtImageDecoder images { drawnSide };
    MediaService media { registry, host, images };
};

} // namespace

// Runs refresh once per iteration, each in a turn of the event loop of its own as in the
// island; the turns themselves are not timed.
template <class Refresh>
void eachRefresh(benchmark::State& state, Refresh refresh)
{
    auto& peers = PlayerPeers::get();
    if (!peers.problem().empty()) {
        state.SkipWithError(peers.problem().c_str());
        return;
    }
    NowPlaying now(peers.bus());
    // The player is read once, without waiting; the refreshes then read what it told.
    const QDeadlineTimer margin(20000);
    while (!now.players.isSettled() || !now.players.player(PlayerRole::music)) {
        if (margin.hasExpired()) {
            state.SkipWithError("the player was not read");
            return;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!refresh(now)) {
            state.SkipWithError("the refresh did not give what the player has");
            break;
        }
    }
}

static void MediaSnapshotWithMpvAndCover(benchmark::State& state)
{
    eachRefresh(state, [](NowPlaying& now) {
        const auto media = now.media.snapshot();
        benchmark::DoNotOptimize(media);
        return media.artwork && media.artwork->width == drawnSide;
    });
}
BENCHMARK(MediaSnapshotWithMpvAndCover)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Its bus part alone: one listing of the players, which each refresh makes; from memory.
static void MprisPlayerRegistryListing(benchmark::State& state)
{
    eachRefresh(state, [](NowPlaying& now) {
        const auto apps = now.registry.runningApplications();
        benchmark::DoNotOptimize(apps);
        return apps.size() == 1;
    });
}
BENCHMARK(MprisPlayerRegistryListing)->Unit(benchmark::kMillisecond);

// Its largest part: decoding the 1000 × 1000 cover at the drawn size.
static void DecodeCoverAtDrawnSize(benchmark::State& state)
{
    auto& peers = PlayerPeers::get();
    if (peers.cover().isEmpty()) {
        state.SkipWithError(peers.problem().c_str());
        return;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(peers.cover().constData());
    const std::span<const std::uint8_t> cover(bytes, std::size_t(peers.cover().size()));
    for (auto _ : state) {
        QtImageDecoder decoder(drawnSide); // a new one: the decoder gives a cover it decoded last again
        benchmark::DoNotOptimize(decoder.decode(cover));
    }
}
BENCHMARK(DecodeCoverAtDrawnSize)->Unit(benchmark::kMillisecond);
