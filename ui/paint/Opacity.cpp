#include "ui/paint/Opacity.h"

#include <QPainter>

#include <algorithm>

namespace tovrinel::ui {

Opacity::Opacity(View content, double value)
    : Modifier(std::move(content))
    , value_(value > 0 ? std::min(value, 1.0) : 0) // NaN draws nothing, like 0
{
}

void Opacity::paint(QPainter& painter, const LayoutNode& node) const
{
    if (value_ == 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * value_);
    paintChildren(painter, node);
    painter.restore();
}

} // namespace tovrinel::ui
