// The collapsed island as a user sees it, measured from a fine render against what its
// drawing is made of: an outline of white at 0.18, 0.8 wide; a black shadow blurred by a
// radius of 10; bottom corners of radius 22; all scaled to the idle size.
#include "tests/views/Island.h"
#include "ui/paint/RoundedRectPath.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace tovrinel;
using test::Island;

namespace {

constexpr double sx = IslandModel::idleWidthFraction;
constexpr double sy = IslandModel::idleHeightFraction;
constexpr double dpr = 4;
// The idle island's edges on the canvas.
constexpr double left = 190 - 168 / 2.0, right = 190 + 168 / 2.0, bottom = 34;

class Render {
public:
    Render()
    {
        const Island island;
        image_ = ui::ViewTree(island.view.visualNotch(sx, sy, 0), Island::canvas).render(dpr);
        image_ = image_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        test::saveRender(image_, "collapsed-drawing");
    }

    QRgb at(int x, int y) const { return reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]; }

    // The sum of a channel (0 to 1, premultiplied) over a run of pixels, in points: the width
    // of solid colour it amounts to.
    template <class Channel>
    double rowSum(double y, double from, double to, Channel channel) const
    {
        double sum = 0;
        const int row = int(y * dpr);
        for (int x = int(from * dpr); x < int(to * dpr); ++x)
            sum += channel(at(x, row)) / 255.0;
        return sum / dpr;
    }
    template <class Channel>
    double columnSum(double x, double from, double to, Channel channel) const
    {
        double sum = 0;
        const int column = int(x * dpr);
        for (int y = int(from * dpr); y < int(to * dpr); ++y)
            sum += channel(at(column, y)) / 255.0;
        return sum / dpr;
    }

private:
    QImage image_;
};

int red(QRgb c) { return qRed(c); }
int green(QRgb c) { return qGreen(c); }
int blue(QRgb c) { return qBlue(c); }
int alpha(QRgb c) { return qAlpha(c); }

// The shadow's alpha summed from `from` points outside an edge to far away: the tail of a
// half-plane of black at 0.35 blurred by a Gaussian of half the blur radius, here scaled.
double shadowTail(double from, double sigma)
{
    double sum = 0;
    const double step = 0.01;
    for (double t = from; t < from + 10 * sigma; t += step)
        sum += 0.35 * 0.5 * std::erfc(t / (sigma * std::sqrt(2.0))) * step;
    return sum;
}

} // namespace

TEST(CollapsedIslandDrawing, TheOutlineIsWhiteAt0Point18AndScaledFrom0Point8Wide)
{
    const Render render;
    // Inside the fill and the shadow all is black: only the outline gives light. Across a
    // side it amounts to 0.18 of white over 0.8 × the width scale, across the bottom over
    // 0.8 × the height scale.
    const struct {
        const char* edge;
        double light[3]; // red, green, blue
        double expected;
    } edges[] = {
        { "left", { render.rowSum(17, left - 6, left + 6, red), render.rowSum(17, left - 6, left + 6, green), render.rowSum(17, left - 6, left + 6, blue) }, 0.18 * 0.8 * sx },
        { "right", { render.rowSum(17, right - 6, right + 6, red), render.rowSum(17, right - 6, right + 6, green), render.rowSum(17, right - 6, right + 6, blue) }, 0.18 * 0.8 * sx },
        { "bottom", { render.columnSum(150, bottom - 6, bottom + 6, red), render.columnSum(150, bottom - 6, bottom + 6, green), render.columnSum(150, bottom - 6, bottom + 6, blue) }, 0.18 * 0.8 * sy },
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(e.edge);
        for (double light : e.light)
            EXPECT_NEAR(light, e.expected, 0.15 * e.expected);
        EXPECT_NEAR(e.light[1], e.light[0], 0.02 * e.expected); // white: no tint
        EXPECT_NEAR(e.light[2], e.light[0], 0.02 * e.expected);
    }
}

TEST(CollapsedIslandDrawing, TheShadowIsBlurredByARadiusOf10Scaled)
{
    const Render render;
    // Beyond the outline's outer half, only the shadow: to the side it is blurred by
    // 10/2 × the width scale, below by 10/2 × the height scale and moved down by 4 × it.
    const double side = render.rowSum(17, 0, left - 0.5, alpha);
    EXPECT_NEAR(side, shadowTail(0.5, 5 * sx), 0.15 * shadowTail(0.5, 5 * sx));
    const double otherSide = render.rowSum(17, right + 0.5, 380, alpha);
    EXPECT_NEAR(otherSide, side, 0.02 * side);
    const double below = render.columnSum(150, bottom + 0.5, 152, alpha);
    EXPECT_NEAR(below, shadowTail(0.5 - 4 * sy, 5 * sy), 0.15 * shadowTail(0.5 - 4 * sy, 5 * sy));
}

TEST(CollapsedIslandDrawing, TheBottomCornersAreThoseOfRadius22Scaled)
{
    const Render render;
    // What each bottom corner cuts from the island's rectangle, beside what a corner of
    // radius 22 cuts from the full-size drawing, scaled down by both scales.
    const QPainterPath full = ui::roundedRectPath(QRectF(0, 0, 380, 152), ui::CornerRadii { 0, 0, 22, 22 }, ui::CornerStyle::continuous);
    double expected = 0;
    const double step = 0.05;
    for (double x = step / 2; x < 44; x += step)
        for (double y = 152 - 44 + step / 2; y < 152; y += step)
            expected += full.contains(QPointF(x, y)) ? 0 : step * step;
    expected *= sx * sy;

    // A pixel counts as island once the fill covers half of it: the fill is opaque, what lies
    // outside it (shadow, outer half of the outline) is under 0.35 + 0.18 of alpha.
    auto cut = [&](double fromX, double toX) {
        double area = 0;
        for (int x = int(fromX * dpr); x < int(toX * dpr); ++x)
            for (int y = int((bottom - 44 * sy) * dpr); y < int(bottom * dpr); ++y)
                area += alpha(render.at(x, y)) < 172 ? 1 / (dpr * dpr) : 0;
        return area;
    };
    EXPECT_NEAR(cut(left, left + 44 * sx), expected, 0.12 * expected);
    EXPECT_NEAR(cut(right - 44 * sx, right), expected, 0.12 * expected);
}
