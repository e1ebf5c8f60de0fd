// The island as drawn: sizes, corners, glyph position and opacity, read back from pixels.
#include "tests/views/Island.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace tovrinel;
using test::Island;

namespace {

constexpr double idleWidth = IslandModel::idleWidthFraction;
constexpr double idleHeight = IslandModel::idleHeightFraction;

// One pixel as it shows over black: its alpha, and its red premultiplied by it.
struct Pixel {
    int alpha;
    int red;
};

// A render read in logical points, whatever its device pixel ratio.
class Picture {
public:
    Picture(QImage image) : image_(std::move(image)), dpr_(image_.devicePixelRatio()) {}

    Pixel at(double x, double y) const { return pixel(static_cast<int>(std::floor(x * dpr_)), static_cast<int>(std::floor(y * dpr_))); }

    // The first and last device pixel for which `accept` holds along a row (or column)
    // through the point, between `from` and `to`, as a span in points.
    struct Span {
        double begin = std::numeric_limits<double>::quiet_NaN();
        double end = std::numeric_limits<double>::quiet_NaN(); // past the last pixel
        double length() const { return std::isnan(begin) ? 0 : end - begin; }
    };
    Span row(double y, double from, double to, const std::function<bool(Pixel)>& accept) const { return span(y, from, to, true, accept); }
    Span column(double x, double from, double to, const std::function<bool(Pixel)>& accept) const
    {
        return span(x, from, to, false, accept);
    }

    const QImage& image() const { return image_; }

private:
    Span span(double at, double from, double to, bool horizontal, const std::function<bool(Pixel)>& accept) const
    {
        const int fixed = static_cast<int>(std::floor(at * dpr_));
        int first = -1, last = -1;
        for (int i = static_cast<int>(std::floor(from * dpr_)); i < static_cast<int>(std::ceil(to * dpr_)); ++i) {
            const Pixel c = horizontal ? pixel(i, fixed) : pixel(fixed, i);
            if (accept(c)) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        if (first < 0)
            return {};
        return { first / dpr_, (last + 1) / dpr_ };
    }

    Pixel pixel(int x, int y) const
    {
        const QRgb premultiplied = reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
        return { qAlpha(premultiplied), qRed(premultiplied) };
    }

    QImage image_;
    double dpr_;
};

bool opaque(Pixel p) { return p.alpha >= 250; }
bool opaqueBlack(Pixel p) { return p.alpha >= 250 && p.red <= 8; }
bool glyphAtFullOpacity(Pixel p) { return p.red >= 20; } // the glyph's grey is 46 over black
bool glyphAtTenthOpacity(Pixel p) { return p.red >= 2; } // a tenth of it, about 5

// The glyph is looked for near it only: the island's outline is as light as the glyph.
constexpr double glyphLeft = 175, glyphRight = 205, glyphBottom = 40;
// Its outline reaches half its 0.6 width beyond the 6 × 13 capsule.
constexpr double outlineReach = 0.3;

Picture render(const ui::View& view, double dpr, const QString& name)
{
    const ui::ViewTree tree(view, Island::canvas);
    QImage image = tree.render(dpr);
    test::saveRender(image, QString("%1@%2x").arg(name).arg(dpr));
    return Picture(std::move(image));
}

class NotchViewRender : public ::testing::TestWithParam<double> {
protected:
    double dpr() const { return GetParam(); }
    // Half a device pixel, plus what antialiasing blurs at an edge.
    double tolerance() const { return 1 / dpr(); }
};

TEST_P(NotchViewRender, IdleIslandIsABlack168By34ShapeCentredOnTheTopEdge)
{
    Island island;
    const Picture picture = render(island.view.body(), dpr(), "idle");

    const auto width = picture.row(17, 0, 380, opaque);
    EXPECT_NEAR(width.length(), 168, 2 * tolerance());
    EXPECT_NEAR((width.begin + width.end) / 2, 190, tolerance());
    const auto height = picture.column(150, 0, 152, opaque);
    EXPECT_NEAR(height.begin, 0, tolerance());
    EXPECT_NEAR(height.end, 34, tolerance());

    EXPECT_TRUE(opaqueBlack(picture.at(150, 17)));
    EXPECT_TRUE(opaqueBlack(picture.at(110, 30)));
    // Outside it: a faint black shadow at its side and below it, nothing farther away.
    for (const QPointF p : { QPointF(104, 17), QPointF(150, 35.5) }) {
        const Pixel c = picture.at(p.x(), p.y());
        EXPECT_GT(c.alpha, 0) << p.x() << "," << p.y();
        EXPECT_LT(c.alpha, 128) << p.x() << "," << p.y();
        EXPECT_LE(c.red, 2);
    }
    EXPECT_EQ(picture.at(20, 100).alpha, 0);
    EXPECT_EQ(picture.at(190, 60).alpha, 0);
}

TEST_P(NotchViewRender, IdleGlyphIsOpaqueAndItsTopIsAbout1Point07BelowTheEdge)
{
    Island island;
    const Picture picture = render(island.view.body(), dpr(), "idle");

    const auto glyphColumn = picture.column(190, 0, glyphBottom, glyphAtFullOpacity);
    EXPECT_NEAR(glyphColumn.begin, 11.5 * idleHeight - 1.5 - outlineReach, tolerance());
    EXPECT_NEAR(glyphColumn.length(), 13 + 2 * outlineReach, 2 * tolerance());
    const auto glyphRow = picture.row(7.5, glyphLeft, glyphRight, glyphAtFullOpacity);
    EXPECT_NEAR(glyphRow.length(), 6 + 2 * outlineReach, 2 * tolerance());
    EXPECT_NEAR((glyphRow.begin + glyphRow.end) / 2, 190, tolerance());
    // Fully opaque: its grey of white level 0.18 shows unmixed in its middle.
    EXPECT_NEAR(picture.at(189.5, 7.5).red, 46, 3);
}

TEST_P(NotchViewRender, ExpandedIslandFillsTheCanvasWithBottomCornersOfRadius22)
{
    Island island;
    island.expandToRest();
    const Picture picture = render(island.view.body(), dpr(), "expanded");

    // Square top corners, straight sides down to the rounded bottom corners.
    for (const QPointF p : { QPointF(0, 0), QPointF(379, 0), QPointF(100, 151), QPointF(0, 115), QPointF(379, 115) })
        EXPECT_TRUE(opaque(picture.at(p.x(), p.y()))) << p.x() << "," << p.y();
    for (const QPointF p : { QPointF(100, 100), QPointF(300, 20) })
        EXPECT_TRUE(opaqueBlack(picture.at(p.x(), p.y()))) << p.x() << "," << p.y();
    // Along the diagonal of a corner of radius 22 the outline lies 22 − 22/√2 ≈ 6.44 from
    // either edge: inside at 8, and beyond it at 5 only the shadow shows.
    for (const double d : { 8.0, 10.0 }) {
        EXPECT_TRUE(opaqueBlack(picture.at(d, 152 - d))) << d;
        EXPECT_TRUE(opaqueBlack(picture.at(380 - d, 152 - d))) << d;
    }
    for (const QPointF p : { QPointF(5, 147), QPointF(375, 147), QPointF(2, 150), QPointF(378, 150) }) {
        const Pixel c = picture.at(p.x(), p.y());
        EXPECT_GT(c.alpha, 0) << p.x() << "," << p.y();
        EXPECT_LT(c.alpha, 128) << p.x() << "," << p.y();
    }
    // The curve meets the bottom edge farther than 22 from the side: it eases in.
    const auto bottomRow = picture.row(151.75, 0, 380, opaque);
    EXPECT_GT(bottomRow.begin, 19);
    EXPECT_LT(bottomRow.begin, 22 * 1.6);
    EXPECT_NEAR(bottomRow.begin + bottomRow.end, 380, 2 * tolerance());
}

TEST_P(NotchViewRender, ExpandedGlyphIsFaintAndItsTopIs10BelowTheEdge)
{
    Island island;
    island.expandToRest();
    const Picture picture = render(island.view.body(), dpr(), "expanded");

    // Above the expanded content, which begins 26 below the edge.
    const auto glyphColumn = picture.column(190, 2, 26, glyphAtTenthOpacity);
    EXPECT_NEAR(glyphColumn.begin, 10 - outlineReach, tolerance());
    EXPECT_NEAR(glyphColumn.end, 23 + outlineReach, tolerance());
    EXPECT_NEAR(picture.row(16.5, glyphLeft, glyphRight, glyphAtTenthOpacity).length(), 6 + 2 * outlineReach, 2 * tolerance());
    EXPECT_NEAR(picture.at(189.5, 16.5).red, 0.1 * 46, 2);
}

TEST_P(NotchViewRender, AScaleOfExactly0Point001IsNotUndoneInTheGlyph)
{
    struct Case {
        double widthScale;
        double heightScale;
        double glyphWidth; // on screen
        double glyphHeight;
    };
    // Just above the limit the glyph keeps its 6 × 13 while the island all but vanishes; at
    // the limit it shrinks with the island on that axis, to nothing.
    const Island island;
    for (const Case c : {
             Case { 0.0011, idleHeight, 6 + 2 * outlineReach, 13 + 2 * outlineReach },
             Case { 0.001, idleHeight, 0, 0 },
             // Its top then lies above the canvas: 11.5 × scale − 1.5.
             Case { idleWidth, 0.0011, 6 + 2 * outlineReach, 11.5 * 0.0011 - 1.5 + 13 + outlineReach },
             Case { idleWidth, 0.001, 0, 0 },
         }) {
        SCOPED_TRACE(::testing::Message() << c.widthScale << " x " << c.heightScale);
        const QString name = QString("scale-%1x%2").arg(c.widthScale).arg(c.heightScale);
        const Picture picture = render(island.view.visualNotch(c.widthScale, c.heightScale, 0), dpr(), name);
        double drawnWidth = 0, drawnHeight = 0;
        for (double y = 0.25; y < glyphBottom; y += 0.5)
            drawnWidth = std::max(drawnWidth, picture.row(y, glyphLeft, glyphRight, glyphAtFullOpacity).length());
        for (double x = glyphLeft; x < glyphRight; x += 0.5)
            drawnHeight = std::max(drawnHeight, picture.column(x, 0, glyphBottom, glyphAtFullOpacity).length());
        EXPECT_NEAR(drawnWidth, c.glyphWidth, 2 * tolerance());
        EXPECT_NEAR(drawnHeight, c.glyphHeight, 2 * tolerance());
    }
}

TEST_P(NotchViewRender, ScalesThatAreNotNumbersDrawNothingAndDoNotFail)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Island island;
    const QImage image = render(island.view.visualNotch(nan, nan, nan), dpr(), "nan").image();
    EXPECT_EQ(image, [&] {
        QImage transparent(image.size(), image.format());
        transparent.setDevicePixelRatio(image.devicePixelRatio());
        transparent.fill(Qt::transparent);
        return transparent;
    }());
}

INSTANTIATE_TEST_SUITE_P(DevicePixelRatio, NotchViewRender, ::testing::Values(1.0, 2.0),
    [](const auto& info) { return info.param == 1 ? std::string("x1") : std::string("x2"); });

} // namespace
