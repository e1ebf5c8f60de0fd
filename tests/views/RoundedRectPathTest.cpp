// The rounded outlines: per-corner radii, continuous corners, radii too large for the room.
#include "ui/paint/RoundedRectPath.h"
#include "ui/paint/Shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tovrinel::ui;

namespace {

TEST(RoundedRectPath, EachCornerHasItsOwnRadius)
{
    // The island: square at the top, radius 22 at the bottom.
    for (const CornerStyle style : { CornerStyle::circular, CornerStyle::continuous }) {
        const QPainterPath path = roundedRectPath({ 0, 0, 380, 152 }, { 0, 0, 22, 22 }, style);
        EXPECT_TRUE(path.contains(QPointF(0.01, 0.01)));
        EXPECT_TRUE(path.contains(QPointF(379.99, 0.01)));
        // On the diagonal of a corner of radius 22 the outline is 22 − 22/√2 ≈ 6.44 in.
        for (const double d : { 7.0, 8.0 }) {
            EXPECT_TRUE(path.contains(QPointF(d, 152 - d))) << d;
            EXPECT_TRUE(path.contains(QPointF(380 - d, 152 - d))) << d;
        }
        for (const double d : { 5.0, 6.0 }) {
            EXPECT_FALSE(path.contains(QPointF(d, 152 - d))) << d;
            EXPECT_FALSE(path.contains(QPointF(380 - d, 152 - d))) << d;
        }
        EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 380, 152));
    }
}

TEST(RoundedRectPath, ContinuousCornersEaseInFromTheEdgesInsteadOfAQuarterCircle)
{
    // A big corner so the difference is many points wide: radius 1000 at the top left.
    const QRectF rect(0, 0, 5000, 5000);
    const QPainterPath circular = roundedRectPath(rect, CornerRadii::all(1000), CornerStyle::circular);
    const QPainterPath continuous = roundedRectPath(rect, CornerRadii::all(1000), CornerStyle::continuous);

    // The continuous curve leaves the edge earlier, and gently: 1100 from the corner, where a
    // quarter circle has not begun, it is already a few points in...
    EXPECT_TRUE(circular.contains(QPointF(1, 1100)));
    EXPECT_FALSE(continuous.contains(QPointF(1, 1100)));
    // ...and 800 from the corner, where the quarter circle is 20.2 in, it is farther in still...
    EXPECT_TRUE(circular.contains(QPointF(25, 800)));
    EXPECT_FALSE(continuous.contains(QPointF(25, 800)));
    // ...to meet the same circle at 45°, 292.9 in along the diagonal.
    EXPECT_TRUE(continuous.contains(QPointF(296, 296)));
    EXPECT_FALSE(continuous.contains(QPointF(290, 290)));
    // The easing reaches 1.6 radii along each edge and no farther.
    EXPECT_TRUE(continuous.contains(QPointF(0.01, 1601)));
    EXPECT_TRUE(continuous.contains(QPointF(1601, 0.01)));
    EXPECT_FALSE(continuous.contains(QPointF(0.01, 1500)));
}

TEST(RoundedRectPath, AContinuousCapsuleHasCircularEnds)
{
    // No room is left along the short side for the easing, so the ends are half circles.
    for (const QRectF rect : { QRectF(187, 10, 6, 13), QRectF(0, 0, 100, 28) }) {
        const QPainterPath continuous = Shape::capsule(CornerStyle::continuous).path(rect);
        const QPainterPath circular = Shape::capsule(CornerStyle::circular).path(rect);
        for (double y = rect.top(); y <= rect.bottom(); y += rect.height() / 37) {
            for (double x = rect.left(); x <= rect.right(); x += rect.width() / 41)
                EXPECT_EQ(continuous.contains(QPointF(x, y)), circular.contains(QPointF(x, y))) << x << "," << y;
        }
        const double r = std::min(rect.width(), rect.height()) / 2;
        EXPECT_FALSE(circular.contains(rect.topLeft() + QPointF(0.1 * r, 0.1 * r)));
        EXPECT_TRUE(circular.contains(rect.center()));
    }
}

TEST(RoundedRectPath, RadiiAreKeptWithinTheRoomAndBadOnesAreSquare)
{
    struct Case {
        const char* name;
        CornerRadii radii;
        bool squareTopLeading;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {
             Case { "too large", CornerRadii::all(500), false },
             Case { "infinite", CornerRadii::all(inf), false },
             Case { "negative", CornerRadii::all(-5), true },
             Case { "not a number", CornerRadii { nan, 10, 10, 10 }, true },
         }) {
        for (const CornerStyle style : { CornerStyle::circular, CornerStyle::continuous }) {
            SCOPED_TRACE(c.name);
            const QPainterPath path = roundedRectPath({ 0, 0, 100, 40 }, c.radii, style);
            EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 100, 40));
            EXPECT_TRUE(path.contains(QPointF(50, 20)));
            EXPECT_TRUE(path.contains(QPointF(50, 0.5)));
            EXPECT_EQ(path.contains(QPointF(0.5, 0.5)), c.squareTopLeading);
        }
    }
}

} // namespace
