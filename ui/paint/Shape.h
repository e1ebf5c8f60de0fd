#pragma once

#include "ui/paint/RoundedRectPath.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

namespace tovrinel::ui {

class View;

// An outline that fits itself to whatever rectangle it is given.
class Shape {
public:
    static Shape rectangle();
    static Shape roundedRectangle(double radius, CornerStyle style = CornerStyle::circular);
    static Shape roundedRectangle(CornerRadii radii, CornerStyle style = CornerStyle::circular);
    // Fully rounded ends along the shorter side.
    static Shape capsule(CornerStyle style = CornerStyle::circular);

    QPainterPath path(const QRectF& rect) const;
    bool operator==(const Shape&) const = default;
    // The area a stroke of the given width centred on the outline covers: the ring between
    // the shape grown and shrunk by half the width. Exact for square and circular corners,
    // and for continuous ones within a tiny fraction of the width. A closed outline has no
    // caps, and its only joins are square corners whose miters (√2 × width) stay well inside
    // a miter limit of 10, so this is what butt caps and miter joins draw.
    QPainterPath outline(const QRectF& rect, double lineWidth) const;

    // The shape as a view that fills the area offered to it.
    View fill(QColor color) const;
    // The outline drawn centred on the shape's edge: butt caps, miter joins, miter limit 10.
    View stroke(QColor color, double lineWidth) const;

private:
    enum class Kind { rectangle, rounded, capsule };
    Shape(Kind kind, CornerRadii radii, CornerStyle style);
    // The same shape with every rounded corner's radius changed by `delta` (at least 0).
    Shape withRadiiChangedBy(double delta) const;

    Kind kind_;
    CornerRadii radii_;
    CornerStyle style_;
};

} // namespace tovrinel::ui
