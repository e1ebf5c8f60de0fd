/*
 * Hands the content's bounds and a callback that paints the children to the cached shadow, and
 * widens the paint bounds by the area the shadow covers.
 */
#include "ui/paint/Shadow.h"

#include "ui/paint/RenderCaches.h"

namespace tovrinel::ui {

Shadow::Shadow(View content, QColor color, double radius, QPointF offset)
    : Modifier(std::move(content))
    , style_({ color, radius, offset })
{
}

void Shadow::paint(const PaintContext& context, const LayoutNode& node) const
{
    // The base class's bounds, since the override already counts the shadow in.
    context.caches->shadow(*this, style_).paint(context.p(), Modifier::paintBounds(node), [&](QPainter& p) { paintChildren(context.into(p), node); });
}

QRectF Shadow::paintBounds(const LayoutNode& node) const
{
    const QRectF content = Modifier::paintBounds(node);
    return content | style_.area(content);
}

} // namespace tovrinel::ui
