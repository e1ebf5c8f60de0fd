// The blur and the shadow drawn from it.
#include "ui/paint/AlphaBlur.h"
#include "ui/paint/DropShadow.h"
#include "ui/paint/Shape.h"
#include "ui/node/View.h"
#include "ui/host/ViewTree.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tovrinel::ui;

namespace {

// Sums and averages over an 8-bit alpha image. The mass is in alpha units, so a single opaque
// pixel weighs 255; the means are in pixels and the variances in pixels squared.
struct Moments {
    double mass = 0;
    double meanX = 0, meanY = 0;
    double varianceX = 0, varianceY = 0;
};

// Needs one byte per pixel, since it indexes the scan line by x directly. The variances are taken
// in a second pass because they are measured from the finished means. An image without alpha has
// no mass and gives NaN, so something must be drawn first.
Moments moments(const QImage& image)
{
    Moments m;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double a = image.constScanLine(y)[x];
            m.mass += a;
            m.meanX += a * x;
            m.meanY += a * y;
        }
    m.meanX /= m.mass;
    m.meanY /= m.mass;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double a = image.constScanLine(y)[x];
            m.varianceX += a * (x - m.meanX) * (x - m.meanX);
            m.varianceY += a * (y - m.meanY) * (y - m.meanY);
        }
    m.varianceX /= m.mass;
    m.varianceY /= m.mass;
    return m;
}

TEST(AlphaBlur, SpreadsABlockByTheStandardDeviationOfEachAxisAndKeepsItsMass)
{
    struct Case {
        double sigmaX;
        double sigmaY;
    };
    for (const Case c : { Case { 4, 1 }, Case { 2.5, 2.5 }, Case { 0.1, 6 } }) {
        SCOPED_TRACE(::testing::Message() << c.sigmaX << " x " << c.sigmaY);
        QImage image(120, 120, QImage::Format_Alpha8);
        image.fill(0);
        // A block of 4 by 4 opaque pixels, mass 16 × 255 = 4080, centred at 59.5. It lies 58
        // pixels from the borders, more than nine times the largest sigma here, so no blurred
        // alpha is lost over the edge and the mass can be compared.
        for (int y = 58; y < 62; ++y)
            for (int x = 58; x < 62; ++x)
                image.scanLine(y)[x] = 255;
        const Moments before = moments(image);
        gaussianBlurAlpha(image, c.sigmaX, c.sigmaY);
        const Moments after = moments(image);
        EXPECT_NEAR(after.mass / before.mass, 1, 0.03);
        EXPECT_NEAR(after.meanX, before.meanX, 0.5);
        EXPECT_NEAR(after.meanY, before.meanY, 0.5);
        // Variances add; below a third of a pixel nothing is blurred.
        const double addedX = c.sigmaX > 0.3 ? c.sigmaX * c.sigmaX : 0;
        // For sigma 4 the variance must grow by 16, give or take 2.7; for sigma 0.1 it must stay
        // within 0.3 of what it was.
        EXPECT_NEAR(after.varianceX - before.varianceX, addedX, 0.15 * addedX + 0.3);
        EXPECT_NEAR(after.varianceY - before.varianceY, c.sigmaY * c.sigmaY, 0.15 * c.sigmaY * c.sigmaY + 0.3);
    }
}

TEST(AlphaBlur, LeavesOtherFormatsAlone)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // QImage shares its pixels until one copy is written to, so this copy costs nothing and keeps
    // the white picture for the comparison.
    const QImage before = image;
    gaussianBlurAlpha(image, 3, 3);
    EXPECT_EQ(image, before);
}

// Under a straight edge the shadow of a large opaque shape is half its colour's alpha at the
// edge moved by the offset, and Φ(−1) ≈ 0.16 of it one standard deviation (half the radius)
// farther out.
TEST(DropShadow, FallsOffAsAGaussianOfHalfTheRadiusFromTheOffsetEdge)
{
    struct Case {
        double dpr;
        double scaleY; // a scale effect outside the shadow scales its offset and its blur
    };
    for (const Case c : { Case { 1, 1 }, Case { 2, 1 }, Case { 2, 0.5 } }) {
        SCOPED_TRACE(::testing::Message() << "dpr " << c.dpr << ", scale " << c.scaleY);
        // The shape hangs from the top of the canvas and the scale is anchored there too, so its
        // bottom edge lands at 100 × scaleY.
        const View view = color(Qt::black)
                              .frame(200, 100)
                              .shadow(Qt::black, 10, 0, 4)
                              .frame(300, 300, Alignment::top)
                              .scaleEffect(1, c.scaleY, UnitPoint::top);
        const QImage image = ViewTree(view, { 300, 300 }).render(c.dpr);
        // Alpha on the vertical line x = 150, through the middle of the shape and 100 points from
        // either side, where just the bottom edge shapes the falloff.
        const auto alphaAt = [&](double y) {
            const int row = static_cast<int>(std::floor(y * c.dpr));
            return qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(row))[static_cast<int>(150 * c.dpr)]);
        };
        // At scaleY 0.5 the moved edge is at 52 and sigma is 2.5: alpha is about 128 at 52, about
        // 41 at 54.5 and nearly gone at 60.75.
        const double edge = (100 + 4) * c.scaleY;
        const double sigma = 5 * c.scaleY;
        EXPECT_NEAR(alphaAt(edge), 128, 16);
        EXPECT_NEAR(alphaAt(edge + sigma), 0.159 * 255, 12);
        EXPECT_LT(alphaAt(edge + 3.5 * sigma), 4);
        // That is 99.5 × scaleY, the last pixel row of the shape above its unmoved edge.
        EXPECT_EQ(alphaAt(edge - 4.5 * c.scaleY), 255); // the shape itself
    }
}

TEST(DropShadow, AShadowKeptFromOneTreeIsMadeAgainWhenItsContentChangesSize)
{
    // One shadowed view in trees that give it different sizes draws what a new one would.
    const View kept = color(Qt::black).shadow(Qt::black, 10, 0, 4);
    const auto render = [](const View& shadowed, QSizeF size, double scale) {
        return ViewTree(shadowed.frame(size.width(), size.height()).frame(300, 300).scaleEffect(scale, scale), { 300, 300 }).render(2);
    };
    struct Case {
        QSizeF size;
        double scale;
    };
    // The second case changes the scale alone. The last returns to the first size after a larger
    // one, so a shadow left over from the case before would show.
    for (const Case c : { Case { { 100, 50 }, 1 }, Case { { 100, 50 }, 0.5 }, Case { { 200, 120 }, 1 }, Case { { 100, 50 }, 1 } }) {
        SCOPED_TRACE(::testing::Message() << c.size.width() << " x " << c.size.height() << " at " << c.scale);
        const View fresh = color(Qt::black).shadow(Qt::black, 10, 0, 4);
        EXPECT_EQ(render(kept, c.size, c.scale), render(fresh, c.size, c.scale));
    }
}

TEST(DropShadow, OutlandishValuesStillDrawTheContent)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double side;
        double radius;
        QPointF offset;
    };
    for (const Case& c : {
             Case { "huge and sharp", 1e7, 0, { 0, 0 } },
             Case { "blur not a number", 50, nan, { 0, 4 } },
             Case { "infinite blur", 50, inf, { 0, 4 } },
             Case { "offset not a number", 50, 10, { nan, 4 } },
             Case { "infinite offset", 50, 10, { 0, inf } },
         }) {
        const View view = color(Qt::black).frame(c.side, c.side).shadow(Qt::black, c.radius, c.offset.x(), c.offset.y()).frame(100, 100);
        const QImage image = ViewTree(view, { 100, 100 }).render(1);
        // The middle of the canvas lies in the content; what becomes of the shadow itself is left
        // open.
        EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::black)) << c.name;
    }
}

TEST(DropShadow, TheShadowAreaReachesThreeStandardDeviationsAroundTheMovedContent)
{
    const DropShadowStyle style { Qt::black, 10, { 0, 4 } };
    // Radius 10 is a sigma of 5, so 15 is added on each side: left 0 − 15, top 0 + 4 − 15 = −11,
    // width 100 + 30, height 50 + 30. A negative radius, below, adds nothing.
    EXPECT_EQ(style.area({ 0, 0, 100, 50 }), QRectF(-15, -11, 130, 80));
    const DropShadowStyle unblurred { Qt::black, -3, {} };
    EXPECT_EQ(unblurred.area(QRectF(0, 0, 10, 10)), QRectF(0, 0, 10, 10));
}

} // namespace
