/*
 * Subtracts the insets from the offer, measures the content, and adds them back to the answer.
 */
#include "ui/layout/Padding.h"

#include <algorithm>

namespace tovrinel::ui {

Padding::Padding(View content, EdgeInsets insets)
    : content_(std::move(content))
    , insets_(insets)
{
    dependence_ = content_.node().dependence();
}

QSizeF Padding::sizeThatFits(ProposedSize proposal, const LayoutContext& context) const
{
    ProposedSize inner = proposal;
    // An absent dimension stays absent. An offer of 10 with 16 of insets becomes 0, not negative,
    // and the padding still adds its full 16.
    if (inner.width)
        inner.width = std::max(0.0, *inner.width - insets_.horizontal());
    if (inner.height)
        inner.height = std::max(0.0, *inner.height - insets_.vertical());
    const QSizeF content = context.measure(content_, inner);
    return { content.width() + insets_.horizontal(), content.height() + insets_.vertical() };
}

void Padding::placeChildren(LayoutNode& node, const LayoutContext& context) const
{
    const QRectF inner = insets_.inset(node.frame);
    const QSizeF content = context.measure(content_, ProposedSize::exactly(inner.size()));
    // Content smaller than the inset room is centered in it.
    placeChild(node, content_, Alignment::center.place(content, inner), context);
}

} // namespace tovrinel::ui
