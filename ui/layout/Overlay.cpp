#include "ui/layout/Overlay.h"

namespace tovrinel::ui {

Overlay::Overlay(View base, View content, Alignment alignment, Layer layer)
    : base_(std::move(base))
    , content_(std::move(content))
    , alignment_(alignment)
    , layer_(layer)
{
}

QSizeF Overlay::sizeThatFits(ProposedSize proposal) const { return base_.node().sizeThatFits(proposal); }

void Overlay::placeChildren(LayoutNode& node) const
{
    // Children are kept in drawing order, back first, which is also the hit-testing order.
    const QSizeF contentSize = content_.node().sizeThatFits(ProposedSize::exactly(node.frame.size()));
    const QRectF contentFrame = alignment_.place(contentSize, node.frame);
    node.children.reserve(2);
    if (layer_ == Layer::behind)
        placeChild(node, content_.node(), contentFrame);
    placeChild(node, base_.node(), node.frame);
    if (layer_ == Layer::front)
        placeChild(node, content_.node(), contentFrame);
}

} // namespace tovrinel::ui
