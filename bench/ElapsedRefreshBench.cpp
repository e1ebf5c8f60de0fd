// The refresh of an open music tab in which only the playing track's elapsed time moved on
// (every 0.8 s while it plays): the model's refresh, the tree built again, and the paint of
// what it changed, at device pixel ratio 2. Beside it, in the same run, the same refresh
// painted as it was before the host compared trees: the whole canvas, and the expanded
// body's kept picture drawn whole.
#include "bench/HostedIsland.h"
#include "bench/OffscreenGui.h"
#include "core/ports/PlayerScripts.h"
#include "tests/views/OpenIsland.h"
#include "ui/paint/RenderCaches.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

using namespace tovrinel;

namespace {

// The island open on the music tab with a track halfway through; false when nothing can be
// painted here.
bool playing(benchmark::State& state, test::OpenIsland& island)
{
    if (!bench::guiApplication()) {
        state.SkipWithError("no GUI application");
        return false;
    }
    island.platform.scripts.replyText(PlayerScripts::musicProgress, "150.000|300.000|true|");
    island.playing("Harvest Moon (Live at the Old Mill)", "Neil Young & Crazy Horse", true, 600, 600);
    island.running({ "Firefox", "Terminal", "Files", "Text Editor", "Calculator", "Mail" });
    island.show(IslandTab::music);
    return true;
}

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The parts of the refreshes, in microseconds each.
struct Parts {
    Clock::duration refresh {}, tree {}, paint {};

    void report(benchmark::State& state) const
    {
        const double n = double(state.iterations());
        state.counters["refresh_us"] = microseconds(refresh) / n;
        state.counters["tree_us"] = microseconds(tree) / n;
        state.counters["paint_us"] = microseconds(paint) / n;
    }
};

// The player's next answer: a second later than the last.
void tickTrack(test::OpenIsland& island, int& second)
{
    second = second == 299 ? 150 : second + 1;
    island.platform.scripts.replyText(PlayerScripts::musicProgress, std::to_string(second) + ".000|300.000|true|");
    island.model.refreshUseful();
}

void ElapsedTimeRefreshPaintsItsDamage(benchmark::State& state)
{
    test::OpenIsland island;
    if (!playing(state, island))
        return;
    bench::HostedIsland hosted(island.model, [&] { return island.view.body(); });
    QImage image = bench::frameImage();
    hosted.paint(image);
    int second = 150;
    double damaged = 0;
    Parts parts;
    for (auto _ : state) {
        const auto start = Clock::now();
        tickTrack(island, second);
        const auto refreshed = Clock::now();
        // As the X11 surface repaints its widget's update region.
        const QRegion damage = hosted.host().damage();
        const auto built = Clock::now();
        for (const QRect& rect : damage)
            damaged += double(rect.width()) * rect.height();
        {
            QPainter painter(&image);
            painter.setClipRegion(damage);
            hosted.host().paint(painter);
        }
        parts.refresh += refreshed - start;
        parts.tree += built - refreshed;
        parts.paint += Clock::now() - built;
    }
    parts.report(state);
    state.counters["damaged_%"] = 100 * damaged / (double(state.iterations()) * bench::islandCanvas.width() * bench::islandCanvas.height());
}
BENCHMARK(ElapsedTimeRefreshPaintsItsDamage)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void ElapsedTimeRefreshPaintsItsDamageFloorWholeCanvas(benchmark::State& state)
{
    test::OpenIsland island;
    if (!playing(state, island))
        return;
    // A tree built anew for each refresh, its kept pictures with it, all of it painted.
    ui::RenderCaches caches;
    QImage image = bench::frameImage();
    int second = 150;
    Parts parts;
    for (auto _ : state) {
        const auto start = Clock::now();
        tickTrack(island, second);
        const auto refreshed = Clock::now();
        const ui::ViewTree tree(island.view.body(), bench::islandCanvas, &caches);
        const auto built = Clock::now();
        {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            tree.paint(painter);
        }
        caches.endFrame();
        parts.refresh += refreshed - start;
        parts.tree += built - refreshed;
        parts.paint += Clock::now() - built;
    }
    parts.report(state);
}
BENCHMARK(ElapsedTimeRefreshPaintsItsDamageFloorWholeCanvas)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
