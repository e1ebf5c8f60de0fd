#include "ui/paint/Opacity.h"

#include <algorithm>

namespace tovrinel::ui {

namespace {
// Within half a step of 8-bit alpha of either end, a picture cannot be told from fully
// transparent or fully opaque; springs only come that close to their targets.
constexpr double imperceptible = 0.5 / 255;
} // namespace

Opacity::Opacity(View content, double value)
    : Modifier(std::move(content))
    , value_(value > imperceptible ? (value < 1 - imperceptible ? value : 1) : 0) // NaN draws nothing, like 0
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
    paintChildrenFaded(context, node, value_);
}

void Opacity::paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const
{
    if (value_ > 0)
        paintChildrenFaded(context, node, value_ * opacity);
}

} // namespace tovrinel::ui
