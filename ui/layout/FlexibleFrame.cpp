/*
 * Measures and places content through a per-axis helper that works out two separate lengths: what
 * the content is offered and what the frame itself takes. Measuring starts from the parent's
 * proposal, while placing starts from the final frame size and then aligns the content in it.
 */
#include "ui/layout/FlexibleFrame.h"

#include <algorithm>

namespace tovrinel::ui {

namespace {
struct Axis {
    std::optional<double> min, ideal, max;

    // An ideal alone is not a bound: it changes what the content is offered, but the frame then
    // keeps the content's length.
    bool bounded() const { return min || max; }

    // What the content is offered: the frame's offer (its ideal where none) within bounds.
    std::optional<double> offer(std::optional<double> offered) const
    {
        // With neither an offer nor an ideal the value stays absent, even if bounds are set,
        // leaving the content to choose.
        std::optional<double> value = offered ? offered : ideal;
        if (value && min)
            value = std::max(*value, *min);
        if (value && max)
            value = std::min(*value, *max);
        return value;
    }

    // The frame's own length: what it is offered (its ideal, else the content's, where it
    // is offered nothing), kept within its bounds.
    double length(std::optional<double> offered, double content) const
    {
        // With bounds 100 to 200, an offer of 300 gives 200. With no offer and no ideal, content
        // of 80 gives 100.
        double result = offered ? *offered : ideal.value_or(content);
        if (max)
            result = std::min(result, *max);
        if (min)
            result = std::max(result, *min);
        return result;
    }
};
} // namespace

FlexibleFrame::FlexibleFrame(View content, FrameBounds bounds, Alignment alignment)
    : content_(std::move(content))
    , bounds_(bounds)
    , alignment_(alignment)
{
    const Dependence inner = content_.node().dependence();
    // A bounded axis follows the offer even when the content ignores it, so it must count as
    // dependent.
    dependence_ = { bounds_.minWidth || bounds_.maxWidth || inner.width, bounds_.minHeight || bounds_.maxHeight || inner.height };
}

QSizeF FlexibleFrame::sizeThatFits(ProposedSize proposal, const LayoutContext& context) const
{
    const Axis horizontal { bounds_.minWidth, bounds_.idealWidth, bounds_.maxWidth };
    const Axis vertical { bounds_.minHeight, bounds_.idealHeight, bounds_.maxHeight };
    const QSizeF content = context.measure(content_, { horizontal.offer(proposal.width), vertical.offer(proposal.height) });
    return { horizontal.bounded() ? horizontal.length(proposal.width, content.width()) : content.width(),
        vertical.bounded() ? vertical.length(proposal.height, content.height()) : content.height() };
}

void FlexibleFrame::placeChildren(LayoutNode& node, const LayoutContext& context) const
{
    const Axis horizontal { bounds_.minWidth, bounds_.idealWidth, bounds_.maxWidth };
    const Axis vertical { bounds_.minHeight, bounds_.idealHeight, bounds_.maxHeight };
    const QSizeF size = node.frame.size();
    const QSizeF content = context.measure(content_, { horizontal.offer(size.width()), vertical.offer(size.height()) });
    placeChild(node, content_, alignment_.place(content, node.frame), context);
}

} // namespace tovrinel::ui
