/*
 * Lets the base alone decide the size, then measures the content against the final frame and adds
 * it before or after the base.
 */
#include "ui/layout/Overlay.h"

namespace tovrinel::ui {

Overlay::Overlay(View base, View content, Alignment alignment, Layer layer)
    : base_(std::move(base))
    , content_(std::move(content))
    , alignment_(alignment)
    , layer_(layer)
{
    // The content is left out because it never affects the size; counting it would only split
    // equal questions into separate measurements.
    dependence_ = base_.node().dependence();
}

QSizeF Overlay::sizeThatFits(ProposedSize proposal, const LayoutContext& context) const { return context.measure(base_, proposal); }

void Overlay::placeChildren(LayoutNode& node, const LayoutContext& context) const
{
    // Children are kept in drawing order, back first, which is also the hit-testing order.
    const QSizeF contentSize = context.measure(content_, ProposedSize::exactly(node.frame.size()));
    const QRectF contentFrame = alignment_.place(contentSize, node.frame);
    node.children.reserve(2);
    if (layer_ == Layer::behind)
        placeChild(node, content_, contentFrame, context);
    // The base gets the whole frame, with no alignment.
    placeChild(node, base_, node.frame, context);
    if (layer_ == Layer::front)
        placeChild(node, content_, contentFrame, context);
}

} // namespace tovrinel::ui
