#include "ui/paint/Shadow.h"

namespace tovrinel::ui {

Shadow::Shadow(View content, QColor color, double radius, QPointF offset)
    : Modifier(std::move(content))
    , shadow_({ color, radius, offset })
{
}

void Shadow::paint(QPainter& painter, const LayoutNode& node) const
{
    shadow_.paint(painter, Modifier::paintBounds(node), [&](QPainter& p) { paintChildren(p, node); });
}

QRectF Shadow::paintBounds(const LayoutNode& node) const
{
    const QRectF content = Modifier::paintBounds(node);
    return content | shadow_.style().area(content);
}

} // namespace tovrinel::ui
