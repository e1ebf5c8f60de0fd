#pragma once

#include <QPainterPath>
#include <QRectF>

namespace tovrinel::ui {

struct CornerRadii {
    double topLeading = 0;
    double topTrailing = 0;
    double bottomTrailing = 0;
    double bottomLeading = 0;

    static CornerRadii all(double radius) { return { radius, radius, radius, radius }; }

    bool operator==(const CornerRadii&) const = default;
};

enum class CornerStyle {
    circular, // a quarter circle meeting the edges with a jump in curvature
    continuous, // curvature-continuous: the edges ease into a shorter circular arc
};

// The outline of `rect` with each corner rounded by its radius, clockwise from the top edge.
// Radii too large for the rectangle are shrunk so neighbouring corners never overlap; a
// continuous corner that lacks the room for its easing loses it gradually and becomes
// circular (so a continuous capsule has circular ends).
QPainterPath roundedRectPath(const QRectF& rect, const CornerRadii& radii, CornerStyle style);

} // namespace tovrinel::ui
