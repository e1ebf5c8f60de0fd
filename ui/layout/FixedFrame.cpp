/*
 * Measures content with the fixed dimensions replacing the offered ones, then aligns it within the
 * resulting frame.
 */
#include "ui/layout/FixedFrame.h"

namespace tovrinel::ui {

FixedFrame::FixedFrame(View content, std::optional<double> width, std::optional<double> height, Alignment alignment)
    : content_(std::move(content))
    , width_(width)
    , height_(height)
    , alignment_(alignment)
{
    const Dependence inner = content_.node().dependence();
    // A fixed dimension hides the offer from the content as well, so the frame's answer cannot
    // vary with it.
    dependence_ = { !width_ && inner.width, !height_ && inner.height };
}

QSizeF FixedFrame::sizeThatFits(ProposedSize proposal, const LayoutContext& context) const
{
    if (width_ && height_) // the content cannot change the answer; do not ask it
        return { *width_, *height_ };
    const QSizeF content = context.measure(content_, contentProposal(proposal));
    return { width_.value_or(content.width()), height_.value_or(content.height()) };
}

void FixedFrame::placeChildren(LayoutNode& node, const LayoutContext& context) const
{
    // The fixed dimensions still override the frame's size here, so the content gets the same
    // offer as when measured.
    const QSizeF content = context.measure(content_, contentProposal(ProposedSize::exactly(node.frame.size())));
    placeChild(node, content_, alignment_.place(content, node.frame), context);
}

} // namespace tovrinel::ui
