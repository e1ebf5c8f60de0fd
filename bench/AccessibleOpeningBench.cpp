// The island opening and closing frame by frame while a screen reader is served, beside the
// same frames with none: each frame's tree is read for the screen reader once, when its
// changes are compared after the frame, and that must cost little beside the frame itself.
#include "bench/OffscreenGui.h"
#include "core/model/IslandModel.h"
#include "tests/support/FakePlatform.h"
#include "ui/access/HostAccessibility.h"
#include "ui/host/ViewHost.h"
#include "views/NotchView.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace tovrinel;

namespace {

void OpeningFrames(benchmark::State& state, bool screenReader)
{
    if (!bench::guiApplication()) {
        state.SkipWithError("no GUI application");
        return;
    }
    test::FakePlatform platform;
    IslandModel model { platform.ports() };
    const NotchView view(model, platform.registry, [] { });
    ui::ViewHost host([&view] { return view.body(); }, bench::islandCanvas, {});
    model.objectWillChange.subscribe([&host] { host.invalidate(); });
    QObject surface;
    const ui::HostAccessibility access(host,
        { .object = &surface,
            .window = {},
            .origin = [] { return QPointF(); },
            .showMenu = {},
            .parent = {},
            .served = [screenReader] { return screenReader; } });
    QImage image = bench::frameImage();
    int frame = 0;
    bool expanded = false;
    for (auto _ : state) {
        // Turns around every 40 frames, before the springs rest: every frame moves.
        if (frame++ % 40 == 0) {
            state.PauseTiming();
            expanded = !expanded;
            model.setExpanded(expanded);
            state.ResumeTiming();
        }
        model.tick(1.0 / 120);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            host.paint(painter);
        }
        // The announcement queued after the frame's rebuild.
        QCoreApplication::processEvents();
    }
}
BENCHMARK_CAPTURE(OpeningFrames, WithScreenReader, true)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(OpeningFrames, Floor, false)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
