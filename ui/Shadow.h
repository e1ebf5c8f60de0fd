#pragma once

#include "ui/Modifier.h"

#include <QColor>

namespace tovrinel::ui {

// Draws, behind the content, a copy of the content's drawing in one colour, blurred by the
// radius and moved by the offset. It takes no input of its own.
class Shadow : public Modifier {
public:
    Shadow(View content, QColor color, double radius, QPointF offset);

    void paint(QPainter& painter, const LayoutNode& node) const override;
    QRectF paintBounds(const LayoutNode& node) const override;

private:
    QColor color_;
    double radius_;
    QPointF offset_;
};

} // namespace tovrinel::ui
