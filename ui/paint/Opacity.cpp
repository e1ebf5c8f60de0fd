#include "ui/paint/Opacity.h"

namespace tovrinel::ui {

namespace {
// Within half a step of 8-bit alpha of either end, a picture cannot be told from fully
// transparent or fully opaque; springs only come that close to their targets.
constexpr double imperceptible = 0.5 / 255;
} // namespace

Opacity::Opacity(View content, std::function<double()> value)
    : Modifier(std::move(content))
    , value_(std::move(value))
{
}

double Opacity::value() const
{
    const double value = value_();
    return value > imperceptible ? (value < 1 - imperceptible ? value : 1) : 0; // NaN draws nothing, like 0
}

void Opacity::paint(const PaintContext& context, const LayoutNode& node) const
{
    const double value = this->value();
    if (value == 0)
        return;
    if (value == 1) {
        paintChildren(context, node);
        return;
    }
    paintChildrenFaded(context, node, value);
}

void Opacity::paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const
{
    const double value = this->value();
    if (value > 0)
        paintChildrenFaded(context, node, value * opacity);
}

QRectF Opacity::paintBounds(const LayoutNode& node) const { return value() > 0 ? Modifier::paintBounds(node) : QRectF(); }

} // namespace tovrinel::ui
