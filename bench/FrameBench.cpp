// One whole frame of the island in mid-motion: model tick and paint of the host's kept tree
// into a 760 × 304 image (380 × 152 at device pixel ratio 2). Beside it the floor: the same
// picture painted by direct QPainter calls, with no view tree. Then one frame while opening
// beside the retained floor's: one picture of the open island, drawn once, composited at the
// frame's size.
#include "bench/AllocationCounter.h"
#include "bench/HostedIsland.h"
#include "bench/OffscreenGui.h"
#include "core/model/IslandModel.h"
#include "tests/support/FakePlatform.h"
#include "ui/paint/DropShadow.h"
#include "ui/paint/Shape.h"
#include "ui/host/ViewTree.h"
#include "views/NotchView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace tovrinel;

namespace {

using bench::frameImage;
using bench::guiApplication;
constexpr QSizeF canvas = bench::islandCanvas;

// A model kept moving: the pointer comes and goes every 40 frames, before the springs rest,
// so every frame draws the island at new scales.
class MovingIsland {
public:
    MovingIsland() { model.setExpanded(expanded_); }

    // One frame of motion; turning around is not timed.
    void tick(benchmark::State& state)
    {
        if (++frame_ % 40 == 0) {
            state.PauseTiming();
            expanded_ = !expanded_;
            model.setExpanded(expanded_);
            state.ResumeTiming();
        }
        model.tick(1.0 / 120);
    }

    test::FakePlatform platform;
    IslandModel model { platform.ports() };

private:
    bool expanded_ = true;
    int frame_ = 0;
};

// A tree built for the one frame, as a reference.
void paintWithTree(const NotchView& view, ui::RenderCaches& caches, QImage& image)
{
    const ui::ViewTree tree(view.body(), canvas, &caches);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        tree.paint(painter);
    }
    caches.endFrame();
}

// The island as direct painter calls: the same outlines, transforms and shadow (made once and
// kept, like the view's), without a tree.
void paintDirectly(const IslandModel& model, ui::DropShadow& shadow, QImage& image)
{
    const double w = model.widthScale(), h = model.heightScale(), o = model.contentOpacity();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(QRectF(QPointF(0, 0), canvas));

    painter.translate(190, 0);
    painter.scale(w, h);
    painter.translate(-190, 0);
    const ui::Shape shape = ui::Shape::roundedRectangle(ui::CornerRadii { 0, 0, 22, 22 }, ui::CornerStyle::continuous);
    const QPainterPath island = shape.path({ 0, 0, 380, 152 });
    const QPainterPath outline = shape.outline({ 0, 0, 380, 152 }, 0.8);
    const auto drawIsland = [&](QPainter& p) {
        p.fillPath(island, Qt::black);
        p.fillPath(outline, QColor::fromRgbF(1, 1, 1, 0.18f));
    };
    // The outline reaches half its width beyond the shape.
    shadow.paint(painter, QRectF(-0.4, -0.4, 380.8, 152.8), drawIsland);

    painter.translate(190, 11.5);
    painter.scale(w > 0.001 ? 1 / w : 1, h > 0.001 ? 1 / h : 1);
    painter.translate(-190, -11.5);
    painter.setOpacity(1 - 0.9 * o);
    const ui::Shape capsule = ui::Shape::capsule(ui::CornerStyle::continuous);
    painter.fillPath(capsule.path({ 187, 10, 6, 13 }), QColor::fromRgbF(0.18f, 0.18f, 0.18f));
    painter.fillPath(capsule.outline({ 187, 10, 6, 13 }, 0.6), QColor::fromRgbF(1, 1, 1, 0.25f));
}

void IslandFrame(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("no GUI application");
        return;
    }
    MovingIsland island;
    const NotchView view(island.model, island.platform.registry, [] { });
    bench::HostedIsland hosted(island.model, [&] { return view.body(); });
    QImage image = frameImage();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const auto before = bench::allocationCount();
        island.tick(state);
        hosted.paint(image);
        allocations += bench::allocationCount() - before;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
}
BENCHMARK(IslandFrame)->Repetitions(5)->ReportAggregatesOnly(true);

void IslandFrameFloor(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("no GUI application");
        return;
    }
    MovingIsland island;
    QImage image = frameImage();
    ui::DropShadow shadow({ QColor::fromRgbF(0, 0, 0, 0.35f), 10, { 0, 4 } });
    {
        // The floor must draw what the tree draws, or the comparison means nothing.
        island.model.tick(1.0 / 120);
        const NotchView view(island.model, island.platform.registry, [] { });
        QImage withTree = frameImage();
        ui::RenderCaches caches;
        paintWithTree(view, caches, withTree);
        paintDirectly(island.model, shadow, image);
        // The tree composites the island and its glyph from kept pictures, resampled: its
        // edges may differ a little, nothing else.
        const double differing = bench::differingShare(withTree, image, 24);
        state.counters["differing_px_%"] = differing * 100;
        if (differing > 0.01) {
            state.SkipWithError("the direct painting differs from the view tree's");
            return;
        }
    }
    for (auto _ : state) {
        island.tick(state);
        paintDirectly(island.model, shadow, image);
    }
}
BENCHMARK(IslandFrameFloor)->Repetitions(5)->ReportAggregatesOnly(true);

// Opening from rest to open, over and over: the timed frames are those of the opening alone.
class OpeningIsland {
public:
    // One frame of the opening; a new opening (from rest, closed) is not timed.
    void tick(benchmark::State& state, const std::function<void()>& paintUntimed)
    {
        if (frame_++ % openingFrames == 0) {
            state.PauseTiming();
            model.setExpanded(false);
            for (int i = 0; i < 120; ++i)
                model.tick(1.0 / 120);
            paintUntimed();
            model.setExpanded(true);
            state.ResumeTiming();
        }
        model.tick(1.0 / 120);
    }

    test::FakePlatform platform;
    IslandModel model { platform.ports() };

private:
    static constexpr int openingFrames = 60; // the springs rest after about 0.6 s
    int frame_ = 0;
};

void OpeningFrame(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("no GUI application");
        return;
    }
    OpeningIsland island;
    const NotchView view(island.model, island.platform.registry, [] { });
    bench::HostedIsland hosted(island.model, [&] { return view.body(); });
    QImage image = frameImage();
    for (auto _ : state) {
        island.tick(state, [&] { hosted.paint(image); });
        hosted.paint(image);
    }
    state.counters["goal_us"] = 400;
}
BENCHMARK(OpeningFrame)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The retained floor: the open island drawn once into a picture at the device's pixels, and
// each frame that picture composited at the island's size of the moment.
void OpeningFrameRetainedFloor(benchmark::State& state)
{
    if (!guiApplication()) {
        state.SkipWithError("no GUI application");
        return;
    }
    OpeningIsland island;
    const NotchView view(island.model, island.platform.registry, [] { });
    const QImage picture = ui::ViewTree(view.body({ true, 1, 1, 1 }), canvas).render(bench::islandDevicePixelRatio);
    QImage image = frameImage();
    const auto composite = [&] {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double w = island.model.widthScale(), h = island.model.heightScale();
        painter.drawImage(QRectF(190 - 190 * w, 0, 380 * w, 152 * h), picture);
    };
    for (auto _ : state) {
        island.tick(state, composite);
        composite();
    }
}
BENCHMARK(OpeningFrameRetainedFloor)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
