/*
 * Lays children out in a line by working in lengths along and across the axis, so the same code
 * serves both directions. The constructor drops empty children and records which offers matter.
 * Both sizing and placing go through arrange, which gives each child a size and adds them up.
 * Placing runs it again with the final frame, relying on the context's table to answer repeated
 * questions, then walks the children in their original order.
 */
#include "ui/layout/Stack.h"

#include "ui/layout/Spacer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tovrinel::ui {

namespace {
constexpr double unbounded = std::numeric_limits<double>::infinity();

const Spacer* asSpacer(const View& view) { return dynamic_cast<const Spacer*>(&view.node()); }
} // namespace

Stack::Stack(Axis axis, Alignment alignment, double spacing, std::vector<View> children)
    : axis_(axis)
    , alignment_(alignment)
    , spacing_(spacing)
{
    for (View& child : children) {
        // Dropped before anything is counted, so an absent child leaves no double gap: three
        // children with one empty have a single spacing.
        if (!child.node().isEmpty())
            children_.push_back(std::move(child));
    }
    // Spacers take whatever length is offered along the axis.
    bool along = false, across = false;
    for (const View& child : children_) {
        const Dependence d = child.node().dependence();
        // A spacer reports no dependence itself, yet the stack sizes it from the offer. Without
        // this test, measurements for different offers would share one cached answer.
        along |= asSpacer(child) || (axis_ == Axis::horizontal ? d.width : d.height);
        across |= axis_ == Axis::horizontal ? d.height : d.width;
    }
    dependence_ = axis_ == Axis::horizontal ? Dependence { along, across } : Dependence { across, along };
}

ProposedSize Stack::proposed(std::optional<double> along, std::optional<double> across) const
{
    return axis_ == Axis::horizontal ? ProposedSize { along, across } : ProposedSize { across, along };
}

Stack::Arrangement Stack::arrange(ProposedSize proposal, const LayoutContext& context) const
{
    const std::optional<double> offeredAlong = axis_ == Axis::horizontal ? proposal.width : proposal.height;
    const std::optional<double> offeredAcross = axis_ == Axis::horizontal ? proposal.height : proposal.width;
    const std::size_t count = children_.size();
    Arrangement result { std::vector<QSizeF>(count), {} };
    // Must return before the spacing is computed, since count - 1 would wrap around on an unsigned
    // zero.
    if (count == 0) {
        result.size = QSizeF(0, 0);
        return result;
    }

    std::vector<std::size_t> others;
    std::vector<std::size_t> spacers;
    double reserved = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (const Spacer* spacer = asSpacer(children_[i])) {
            spacers.push_back(i);
            reserved += spacer->minLength();
        } else {
            others.push_back(i);
        }
    }

    const double spacing = spacing_ * double(count - 1);
    if (!offeredAlong) {
        // Ideal size: every child at its own ideal, spacers at their minimum.
        for (std::size_t i : others)
            result.sizes[i] = context.measure(children_[i], proposed(std::nullopt, offeredAcross));
        for (std::size_t i : spacers)
            result.sizes[i] = sized(asSpacer(children_[i])->minLength(), 0);
    } else {
        // Least flexible first: how much a child's length can vary between the smallest and
        // the largest offer.
        std::vector<double> flexibility(count, 0);
        for (std::size_t i : others) {
            // Probing with zero and with infinity shows the range. A fixed child of 60 answers 60
            // twice and has flexibility 0, while one that fills any offer comes out infinite.
            const double smallest = along(context.measure(children_[i], proposed(0.0, offeredAcross)));
            const double largest = along(context.measure(children_[i], proposed(unbounded, offeredAcross)));
            flexibility[i] = largest - smallest;
        }
        // Fixed children go first so that what they leave unused reaches the flexible ones. Ties
        // keep child order, and sizes are stored by child index, so sorting does not affect
        // placement.
        std::stable_sort(others.begin(), others.end(), [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });

        double remaining = *offeredAlong - spacing - reserved;
        std::size_t left = others.size();
        for (std::size_t i : others) {
            // Offered 300 with spacing 10, one child fixed at 60 and two that fill: 280 remains,
            // the first is offered about 93 and takes 60, and the others get 110 each. If children
            // overrun the room, later ones are offered 0.
            const double share = std::max(0.0, remaining / double(left--));
            result.sizes[i] = context.measure(children_[i], proposed(share, offeredAcross));
            remaining -= along(result.sizes[i]);
        }
        // The reserved minimums come back into the pool here. With 200 offered, spacing 10, a
        // child of 50 and one spacer of minimum 10, the spacer gets 140.
        const double spare = std::max(0.0, remaining + reserved);
        double minimums = reserved;
        for (std::size_t i : spacers) {
            // An equal share of the spare room, but never below the spacer's own minimum.
            const double minimum = asSpacer(children_[i])->minLength();
            const double share = spacers.size() == 1 ? spare : std::max(minimum, (spare - (minimums - minimum)) / double(spacers.size()));
            // A lone spacer's share can fall below its minimum when the others overflow. Its zero
            // thickness keeps it from affecting the stack's size across the axis.
            result.sizes[i] = sized(std::max(minimum, share), 0);
        }
    }

    // The sum is not capped at the offer, so a stack whose children refuse to shrink reports a
    // larger length.
    double length = spacing;
    double thickness = 0;
    for (const QSizeF& size : result.sizes) {
        length += along(size);
        thickness = std::max(thickness, across(size));
    }
    result.size = sized(length, thickness);
    return result;
}

QSizeF Stack::sizeThatFits(ProposedSize proposal, const LayoutContext& context) const { return arrange(proposal, context).size; }

void Stack::placeChildren(LayoutNode& node, const LayoutContext& context) const
{
    const Arrangement arrangement = arrange(ProposedSize::exactly(node.frame.size()), context);
    // Placed from the leading (top) edge; across the axis by the alignment within the stack.
    const QRectF& frame = node.frame;
    double position = axis_ == Axis::horizontal ? frame.x() : frame.y();
    node.children.reserve(children_.size());
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const QSizeF size = arrangement.sizes[i];
        // The lane is exactly as long as the child, leaving the alignment no free space along the
        // axis; it acts only across it.
        QRectF lane = axis_ == Axis::horizontal ? QRectF(position, frame.y(), size.width(), frame.height())
                                                : QRectF(frame.x(), position, frame.width(), size.height());
        const QRectF placed = alignment_.place(size, lane);
        placeChild(node, children_[i], placed, context);
        position += along(size) + spacing_;
    }
}

} // namespace tovrinel::ui
