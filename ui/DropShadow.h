#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;

namespace tovrinel::ui {

struct DropShadowStyle {
    QColor color;
    double radius = 0; // the blur radius: the Gaussian's standard deviation is half of it
    QPointF offset;

    double sigma() const { return radius > 0 ? radius / 2 : 0; }
    // The area the shadow of a drawing within `content` can reach.
    QRectF area(const QRectF& content) const;
};

// Paints the shadow of whatever `draw` paints within `content` (both in the painter's current
// coordinates): its alpha, blurred and tinted in the style's colour, moved by the offset.
// The blur is computed in device pixels, so it follows any scale the painter applies, and
// only for the part that can show inside the painter's clip.
void paintDropShadow(QPainter& painter, const QRectF& content, const DropShadowStyle& style,
    const std::function<void(QPainter&)>& draw);

} // namespace tovrinel::ui
