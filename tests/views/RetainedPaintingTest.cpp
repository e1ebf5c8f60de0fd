// Kept pictures and partial repaints against painting it all: the expanded body drawn once
// and composited (moved by whole pixels, faded, scaled), and the island moving through
// buffers shown in turn that each repaint only what changed since they were last shown, at
// device pixel ratios 1, 1.5 and 2.
#include "core/ports/PlayerScripts.h"
#include "tests/views/Island.h"
#include "tests/views/OpenIsland.h"
#include "tests/views/PixelDifference.h"
#include "ui/host/BufferedPainting.h"
#include "ui/host/ViewHost.h"
#include "ui/paint/Shape.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

using namespace tovrinel;
using test::Difference;
using test::difference;

namespace {

constexpr std::array<double, 3> ratios { 1, 1.5, 2 };

class RetainedPainting : public ::testing::TestWithParam<double> {
protected:
    RetainedPainting()
    {
        island.playing("Harvest Moon", "Neil Young", true, 600, 400);
        island.running({ "Firefox", "Terminal", "Files" });
        island.show(IslandTab::music);
    }

    double ratio() const { return GetParam(); }
    QImage render(const ui::View& view) const { return ui::ViewTree(view, test::OpenIsland::canvas).render(ratio()); }

    test::OpenIsland island;
};

} // namespace

TEST_P(RetainedPainting, AKeptPictureMovedByWholePixelsOrFadedIsTheDrawingItself)
{
    // Two points are whole pixels at each ratio.
    const ui::EdgeInsets moved { .top = 2, .leading = 2 };
    const ui::View body = island.view.expandedBody();
    const struct {
        const char* name;
        ui::View drawn, kept;
    } cases[] = {
        { "in place", body, body.retained() },
        { "moved", body.padding(moved), body.retained().padding(moved) },
        { "faded", body.opacity(0.4), body.retained().opacity(0.4) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(difference(render(c.kept), render(c.drawn)).largest, 1);
    }
}

TEST_P(RetainedPainting, AKeptPictureScaledDiffersFromTheDrawingByAtMostTwoLevelsOnAverage)
{
    const ui::View body = island.view.expandedBody();
    for (const auto& [x, y] : { std::pair { 0.8, 0.6 }, std::pair { 0.5, 0.9 } }) {
        SCOPED_TRACE(std::to_string(x) + " x " + std::to_string(y));
        const Difference d = difference(render(body.retained().scaleEffect(x, y, ui::UnitPoint::top)), render(body.scaleEffect(x, y, ui::UnitPoint::top)));
        EXPECT_LE(d.mean, 2);
        EXPECT_GT(d.largest, 0); // resampled, not drawn again
    }
}

TEST_P(RetainedPainting, AKeptPictureScaledToAFractionOfAPixelKeepsTheSoftEdgeOfItsDrawing)
{
    // A block that fills its picture to the edge, scaled so its edges fall inside pixels: those
    // pixels are partly covered, as when it is drawn, not cut off or filled whole.
    const ui::View block = ui::color(Qt::white).frame(41, 23).padding(ui::EdgeInsets { .top = 10, .leading = 150 });
    for (const auto& [x, y] : { std::pair { 0.83, 0.71 }, std::pair { 0.61, 0.93 } }) {
        SCOPED_TRACE(std::to_string(x) + " x " + std::to_string(y));
        const QImage kept = render(block.retained().scaleEffect(x, y, ui::UnitPoint::top));
        const QImage drawn = render(block.scaleEffect(x, y, ui::UnitPoint::top));
        EXPECT_LE(difference(kept, drawn).mean, 2);
        EXPECT_LE(difference(kept, drawn).largest, 64);
    }
}

TEST_P(RetainedPainting, AKeptOpaqueShapeScaledIsFilledWithinAndResampledRoundItsEdge)
{
    // Black with rounded lower corners, an outline and a shadow, like the island: its flat
    // middle is filled, the rest of its picture resampled. Neither may reach the other's part.
    const ui::Shape shape = ui::Shape::roundedRectangle(ui::CornerRadii { 0, 0, 22, 22 }, ui::CornerStyle::continuous);
    const ui::View island = shape.fill(Qt::black)
                                .overlay(shape.stroke(QColor::fromRgbF(1, 1, 1, 0.18f), 0.8))
                                .shadow(QColor::fromRgbF(0, 0, 0, 0.35f), 10, 0, 4)
                                .padding(ui::EdgeInsets { .bottom = 20 });
    for (const auto& [x, y] : { std::pair { 0.83, 0.71 }, std::pair { 0.47, 0.29 }, std::pair { 0.97, 0.93 } }) {
        SCOPED_TRACE(std::to_string(x) + " x " + std::to_string(y));
        const QImage kept = render(island.retainedAcrossScales().scaleEffect(x, y, ui::UnitPoint::top));
        const QImage drawn = render(island.scaleEffect(x, y, ui::UnitPoint::top));
        const Difference d = difference(kept, drawn);
        EXPECT_LE(d.mean, 2);
        EXPECT_LE(d.largest, 64);
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, RetainedPainting, ::testing::ValuesIn(ratios));

namespace {

// A host of the island's view fed by the model as the panels feed theirs, painting into
// three buffers in turn.
class BuffersInTurn : public ::testing::TestWithParam<double> {
protected:
    BuffersInTurn()
    {
        island.model.contentWillChange.subscribe([this] { host.invalidate(); });
        island.model.motionWillChange.subscribe([this] { host.motionChanged(); });
        for (Buffer& buffer : buffers) {
            buffer.image = QImage(pixels(), QImage::Format_ARGB32_Premultiplied);
            buffer.image.fill(Qt::red); // what a buffer holds before it is first painted
            buffer.stale = QRect(QPoint(0, 0), pixels());
        }
    }

    QSize pixels() const { return (test::Island::canvas * GetParam()).toSize(); }

    // Frames of 1/120 s, each painted into the next buffer.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            island.model.tick(1.0 / 120);
            const QRect damage = ui::BufferedPainting::frameDamage(host, pixels(), GetParam(), false);
            for (Buffer& buffer : buffers)
                buffer.stale |= damage;
            Buffer& shown = buffers[turn++ % buffers.size()];
            ui::BufferedPainting::paint(host, shown.image, GetParam(), shown.stale);
            shown.stale = {};
            last = &shown.image;
        }
    }

    // The last buffer shown beside the whole picture of the model as it is now.
    Difference fromWholePaint() const { return difference(*last, ui::ViewTree(island.view.body(), test::Island::canvas).render(GetParam())); }

    struct Buffer {
        QImage image;
        QRect stale;
    };
    test::Island island;
    ui::ViewHost host { [this] { return island.view.body(); }, test::Island::canvas, {} };
    std::array<Buffer, 3> buffers;
    std::size_t turn = 0;
    const QImage* last = nullptr;
};

} // namespace

TEST_P(BuffersInTurn, AfterEveryChangeTheBufferShownIsTheWholePicture)
{
    frames(3);
    const struct {
        const char* name;
        bool expanded;
        int frames;
    } steps[] = {
        { "opening", true, 5 },
        { "open", true, 120 },
        { "closing", false, 7 },
        { "opening again", true, 4 },
        { "closed", false, 120 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        island.model.setExpanded(step.expanded);
        frames(step.frames);
        EXPECT_LE(fromWholePaint().largest, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, BuffersInTurn, ::testing::ValuesIn(ratios));

TEST(KeptTree, TheMotionPaintsTheTreeBuiltWhenTheContentLastChanged)
{
    // Built when the island is told to open or close, and not again on any frame of the motion;
    // every frame still shows the model's values of the moment.
    test::Island island;
    int builds = 0;
    ui::ViewHost host([&] { return ++builds, island.view.body(); }, test::Island::canvas, {});
    island.model.contentWillChange.subscribe([&] { host.invalidate(); });
    island.model.motionWillChange.subscribe([&] { host.motionChanged(); });
    QImage shown((test::Island::canvas * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(2);
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            island.model.tick(1.0 / 120);
            QPainter painter(&shown);
            host.paint(painter);
        }
    };
    const int before = builds;
    for (const bool expanded : { true, false, true }) {
        island.model.setExpanded(expanded);
        frames(30);
        EXPECT_EQ(difference(shown, ui::ViewTree(island.view.body(), test::Island::canvas).render(2)).largest, 0);
    }
    EXPECT_EQ(builds - before, 3);
}

TEST(KeptTree, APlayingTracksTimeMovesOnInTheKeptHostAtEachRefresh)
{
    // The refresh while a track plays is a change of what the island shows: the host that
    // keeps its tree through motions shows the new time, as a whole paint does.
    test::OpenIsland island;
    island.platform.scripts.replyText(PlayerScripts::musicProgress, "150.000|300.000|true|");
    island.playing("Song", "Band");
    ui::ViewHost host([&] { return island.view.body(); }, test::OpenIsland::canvas, {});
    island.model.contentWillChange.subscribe([&] { host.invalidate(); });
    island.model.motionWillChange.subscribe([&] { host.motionChanged(); });
    QImage shown((test::OpenIsland::canvas * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(2);
    const auto paint = [&] {
        QPainter painter(&shown);
        host.paint(painter);
    };
    paint();
    const QImage before = shown.copy();
    for (const char* reply : { "151.000|300.000|true|", "152.000|300.000|true|" }) {
        SCOPED_TRACE(reply);
        island.platform.scripts.replyText(PlayerScripts::musicProgress, reply);
        island.model.refreshUseful();
        paint();
        EXPECT_EQ(difference(shown, island.render(2)).largest, 0);
    }
    EXPECT_GT(difference(shown, before).largest, 0);
}
