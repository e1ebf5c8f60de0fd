/*
 * Builds the path of a rectangle, rounded rectangle or capsule for a given rectangle, and wraps
 * the shape in views that fill or stroke it. A stroke's ring comes from the same path code, run on
 * a grown and a shrunk copy.
 */
#include "ui/paint/Shape.h"

#include "ui/paint/ShapeView.h"
#include "ui/node/View.h"

#include <algorithm>

namespace tovrinel::ui {

Shape::Shape(Kind kind, CornerRadii radii, CornerStyle style)
    : kind_(kind)
    , radii_(radii)
    , style_(style)
{
}

Shape Shape::rectangle() { return { Kind::rectangle, {}, CornerStyle::circular }; }

Shape Shape::roundedRectangle(double radius, CornerStyle style) { return { Kind::rounded, CornerRadii::all(radius), style }; }

Shape Shape::roundedRectangle(CornerRadii radii, CornerStyle style) { return { Kind::rounded, radii, style }; }

Shape Shape::capsule(CornerStyle style) { return { Kind::capsule, {}, style }; }

QPainterPath Shape::path(const QRectF& rect) const
{
    switch (kind_) {
    case Kind::rectangle: {
        QPainterPath path;
        path.addRect(rect);
        return path;
    }
    case Kind::rounded:
        return roundedRectPath(rect, radii_, style_);
    case Kind::capsule:
        // Taken from the rectangle at hand, so a capsule needs no stored radii: 100 by 40 gives
        // 20, and its outline at line width 4 gets 22 outside and 18 inside.
        return roundedRectPath(rect, CornerRadii::all(std::min(rect.width(), rect.height()) / 2), style_);
    }
    return {};
}

Shape Shape::withRadiiChangedBy(double delta) const
{
    // Square corners stay square even when the shape grows, and the rest stop at 0: a delta of -2
    // turns 8 into 6 and 1 into 0.
    const auto changed = [delta](double radius) { return radius > 0 ? std::max(0.0, radius + delta) : 0.0; };
    return { kind_, { changed(radii_.topLeading), changed(radii_.topTrailing), changed(radii_.bottomTrailing), changed(radii_.bottomLeading) }, style_ };
}

QPainterPath Shape::outline(const QRectF& rect, double lineWidth) const
{
    const double half = lineWidth / 2;
    QPainterPath ring = withRadiiChangedBy(half).path(rect.adjusted(-half, -half, half, half));
    // A line at least as wide as the shorter side leaves no hole, and the ring is then the whole
    // outer shape.
    const QRectF inner = rect.adjusted(half, half, -half, -half);
    // The hole runs the other way round under the winding rule, so where both edges fall in
    // one pixel their coverages subtract (the even-odd rule would add them).
    if (inner.width() > 0 && inner.height() > 0)
        ring.addPath(withRadiiChangedBy(-half).path(inner).toReversed());
    // QPainterPath starts with the odd-even rule, so the winding rule has to be set.
    ring.setFillRule(Qt::WindingFill);
    return ring;
}

View Shape::fill(QColor color) const { return View(std::make_shared<ShapeView>(*this, color, std::nullopt)); }

View Shape::stroke(QColor color, double lineWidth) const
{
    return View(std::make_shared<ShapeView>(*this, color, lineWidth));
}

} // namespace tovrinel::ui
