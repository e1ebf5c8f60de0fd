#pragma once

#include "ui/RoundedRectPath.h"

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

    // The shape as a view that fills the area offered to it.
    View fill(QColor color) const;
    // The outline drawn centred on the shape's edge: butt caps, miter joins, miter limit 10.
    View stroke(QColor color, double lineWidth) const;

private:
    enum class Kind { rectangle, rounded, capsule };
    Shape(Kind kind, CornerRadii radii, CornerStyle style);

    Kind kind_;
    CornerRadii radii_;
    CornerStyle style_;
};

} // namespace tovrinel::ui
