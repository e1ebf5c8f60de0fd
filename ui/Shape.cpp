/*
 * Holds a kind, corner radii and a corner style, and builds an outline only when path() is given a
 * rectangle. fill() and stroke() hand a copy of the shape to a new ShapeView, so one Shape can
 * serve several views.
 */
#include "ui/Shape.h"

#include "ui/ShapeView.h"
#include "ui/View.h"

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
        // The stored radii are ignored here: a 100 by 20 rectangle gets radius 10, half its
        // shorter side.
        return roundedRectPath(rect, CornerRadii::all(std::min(rect.width(), rect.height()) / 2), style_);
    }
    return {};
}

// An absent line width, not a zero one, tells the view to fill.
View Shape::fill(QColor color) const { return View(std::make_shared<ShapeView>(*this, color, std::nullopt)); }

View Shape::stroke(QColor color, double lineWidth) const
{
    return View(std::make_shared<ShapeView>(*this, color, lineWidth));
}

} // namespace tovrinel::ui
