#include "ui/paint/Opacity.h"

#include "ui/paint/Layer.h"

#include <algorithm>

namespace tovrinel::ui {

Opacity::Opacity(View content, double value)
    : Modifier(std::move(content))
    , value_(value > 0 ? std::min(value, 1.0) : 0) // NaN draws nothing, like 0
{
}

void Opacity::paint(const PaintContext& context, const LayoutNode& node) const
{
    if (value_ == 0)
        return;
    if (value_ == 1) {
        paintChildren(context, node);
        return;
    }
    paintFaded(context, paintBounds(node), value_, [&](const PaintContext& layer) { paintChildren(layer, node); });
}

} // namespace tovrinel::ui
