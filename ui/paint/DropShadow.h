#pragma once

#include <QColor>
#include <QImage>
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
    bool operator==(const DropShadowStyle&) const = default;
    // The area the shadow of a drawing within `content` can reach.
    QRectF area(const QRectF& content) const;
};

// Paints a drawing over its shadow: its alpha, blurred and tinted in the style's colour,
// moved by the offset. The shadow is made in the drawing's own coordinates, so whatever
// transform the painter applies (a scale effect, the device pixel ratio) applies to the
// shadow as to the drawing, blur and offset included. It is made once and kept while the
// drawing's area stays the same: the drawing must depend on nothing else.
class DropShadow {
public:
    explicit DropShadow(DropShadowStyle style) : style_(std::move(style)) {}

    const DropShadowStyle& style() const { return style_; }

    // Paints what `draw` paints within `content` (in the painter's current coordinates) over
    // its shadow.
    void paint(QPainter& painter, const QRectF& content, const std::function<void(QPainter&)>& draw);

private:
    void make(const QRectF& content, const std::function<void(QPainter&)>& draw);

    DropShadowStyle style_;
    QRectF content_; // what the kept shadow was made for
    QImage shadow_; // tinted and premultiplied, covering style_.area(content_)
    double resolution_ = 1; // of shadow_, in pixels per unit of the drawing's coordinates
};

} // namespace tovrinel::ui
