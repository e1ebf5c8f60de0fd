#include "ui/input/Button.h"

#include "ui/paint/Layer.h"

namespace tovrinel::ui {

void Button::paint(const PaintContext& context, const LayoutNode& node) const
{
    if (context.pressed != node.identity) {
        paintChildren(context, node);
        return;
    }
    paintFaded(context, paintBounds(node), pressedOpacity, [&](const PaintContext& layer) { paintChildren(layer, node); });
}

} // namespace tovrinel::ui
