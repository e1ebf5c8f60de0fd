/*
 * Paints the children, faded by pressedOpacity while context.pressed is this node.
 */
#include "ui/input/Button.h"

namespace tovrinel::ui {

void Button::paint(const PaintContext& context, const LayoutNode& node) const
{
    if (context.pressed != node.identity) {
        paintChildren(context, node);
        return;
    }
    paintChildrenFaded(context, node, pressedOpacity);
}

void Button::paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const
{
    // Fades multiply: at opacity 0.5 a held button paints at 0.275.
    paintChildrenFaded(context, node, context.pressed == node.identity ? opacity * pressedOpacity : opacity);
}

} // namespace tovrinel::ui
