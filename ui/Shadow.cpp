/*
 * Paints the content twice, first through paintDropShadow as a blurred tint and then normally on
 * top, and reports bounds covering both.
 */
#include "ui/Shadow.h"

#include "ui/DropShadow.h"

namespace tovrinel::ui {

Shadow::Shadow(View content, QColor color, double radius, QPointF offset)
    : Modifier(std::move(content))
    , color_(color)
    , radius_(radius)
    , offset_(offset)
{
}

void Shadow::paint(QPainter& painter, const LayoutNode& node) const
{
    const QRectF content = Modifier::paintBounds(node);
    paintDropShadow(painter, content, { color_, radius_, offset_ }, [&](QPainter& p) { paintChildren(p, node); });
    paintChildren(painter, node);
}

QRectF Shadow::paintBounds(const LayoutNode& node) const
{
    const QRectF content = Modifier::paintBounds(node);
    // Radius 8 gives a reach of 12 around the moved content; the union keeps what the offset
    // leaves uncovered.
    return content | DropShadowStyle { color_, radius_, offset_ }.area(content);
}

} // namespace tovrinel::ui
