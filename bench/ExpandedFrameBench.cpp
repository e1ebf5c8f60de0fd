// One frame of the open island on each tab at device pixel ratio 2, with a playing track and
// its cover, six applications with icons, and the system and calendar texts: model tick, the
// host's tree (kept, as nothing but the motion changes), paint. Split into tree-and-layout and paint, with the allocations of one
// frame. Beside it the floor: the same pixels drawn by replaying the frame's painter calls,
// recorded once, with no tree, no layout and no caches to consult. Then a frame of the
// expanded layer fading out beside an opaque one.
#include "bench/AllocationCounter.h"
#include "bench/HostedIsland.h"
#include "bench/OffscreenGui.h"
#include "bench/RecordedCalls.h"
#include "tests/views/OpenIsland.h"
#include "ui/paint/RenderCaches.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace tovrinel;

namespace {

using Clock = std::chrono::steady_clock;

void fill(test::OpenIsland& island, IslandTab tab)
{
    island.platform.power.sources = std::vector<PowerSourceDescription> { { { "Type", std::string("InternalBattery") }, { "Current Capacity", std::int64_t(76) },
        { "Max Capacity", std::int64_t(100) }, { "Is Charging", true } } };
    island.playing("Harvest Moon (Live at the Old Mill)", "Neil Young & Crazy Horse", true, 600, 600);
    island.running({ "Firefox", "Terminal", "Files", "Text Editor", "Calculator", "Mail" });
    island.show(tab);
}

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// One frame as the host makes it, timed in its two halves.
struct FrameTimes {
    Clock::duration tree {};
    Clock::duration paint {};
};

FrameTimes frame(test::OpenIsland& island, bench::HostedIsland& hosted, QImage& image, bool tick)
{
    const auto start = Clock::now();
    if (tick)
        island.model.tick(1.0 / 120);
    hosted.host().rebuildIfNeeded();
    const auto laidOut = Clock::now();
    hosted.paint(image);
    return { laidOut - start, Clock::now() - laidOut };
}

// Frames of the island as it is, timed in halves, with their allocations.
void measureFrames(benchmark::State& state, test::OpenIsland& island, bool tick)
{
    bench::HostedIsland hosted(island.model, [&] { return island.view.body(); });
    QImage image = bench::frameImage();
    frame(island, hosted, image, tick); // the caches fill on the first frame after a change
    Clock::duration tree {}, paint {};
    std::size_t allocations = 0;
    for (auto _ : state) {
        const auto before = bench::allocationCount();
        const FrameTimes times = frame(island, hosted, image, tick);
        allocations += bench::allocationCount() - before;
        tree += times.tree;
        paint += times.paint;
    }
    const double n = double(state.iterations());
    state.counters["tree+layout_us"] = microseconds(tree) / n;
    state.counters["paint_us"] = microseconds(paint) / n;
    state.counters["allocs/frame"] = double(allocations) / n;
}

// The island open with its data on the tab the benchmark's argument names; false when
// nothing can be painted here.
bool openOnTab(benchmark::State& state, test::OpenIsland& island)
{
    if (!bench::guiApplication()) {
        state.SkipWithError("no GUI application");
        return false;
    }
    const IslandTab tab = allIslandTabs[state.range(0)];
    fill(island, tab);
    state.SetLabel(std::string(rawValue(tab)));
    return true;
}

void ExpandedFrame(benchmark::State& state)
{
    test::OpenIsland island;
    if (!openOnTab(state, island))
        return;
    measureFrames(state, island, true);
}
BENCHMARK(ExpandedFrame)->DenseRange(0, 3)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void ExpandedFrameFloor(benchmark::State& state)
{
    test::OpenIsland island;
    if (!openOnTab(state, island))
        return;
    ui::RenderCaches caches;
    QImage withTree = bench::frameImage();
    {
        bench::HostedIsland hosted(island.model, [&] { return island.view.body(); });
        frame(island, hosted, withTree, true);
    }

    // The frame's painter calls, recorded at the device's pixels.
    bench::RecordedCalls calls(withTree.size(), bench::islandDevicePixelRatio);
    {
        const ui::ViewTree tree(island.view.body(), bench::islandCanvas, &caches);
        QPainter recorder(&calls);
        tree.paint(recorder);
    }
    QImage image(withTree.size(), QImage::Format_ARGB32_Premultiplied);
    const auto replay = [&] {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        calls.replay(painter);
    };
    replay();
    // Text is replayed through the painter's own text path, which may put a glyph a fraction
    // of a pixel apart; everything else must match.
    const double differing = bench::differingShare(withTree, image, 24);
    state.counters["differing_px_%"] = differing * 100;
    if (differing > 0.01) {
        state.SkipWithError("the replayed calls do not draw what the tree draws");
        return;
    }
    for (auto _ : state) {
        island.model.tick(1.0 / 120);
        replay();
    }
}
BENCHMARK(ExpandedFrameFloor)->DenseRange(0, 3)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The music tab held at one moment: opaque (open, at rest) or halfway through fading out. No
// tick, so the fading frame stays at its opacity.
void MusicTabFrame(benchmark::State& state)
{
    if (!bench::guiApplication()) {
        state.SkipWithError("no GUI application");
        return;
    }
    const bool fading = state.range(0) != 0;
    state.SetLabel(fading ? "fading" : "opaque");
    test::OpenIsland island;
    fill(island, IslandTab::music);
    if (fading) {
        island.model.setExpanded(false);
        while (island.model.contentOpacity() > 0.5)
            island.model.tick(1.0 / 120);
    }
    measureFrames(state, island, false);
}
BENCHMARK(MusicTabFrame)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
