/*
 * Answers size questions from a table shared by the whole layout pass, asking the view only on a
 * miss.
 */
#include "ui/layout/LayoutContext.h"

#include "ui/View.h"
#include "ui/ViewNode.h"

#include <limits>

namespace tovrinel::ui {

namespace {
// An absent dimension is kept apart from every real one.
double keyOf(std::optional<double> dimension) { return dimension ? *dimension : -std::numeric_limits<double>::infinity(); }
} // namespace

QSizeF LayoutContext::measure(const View& view, ProposedSize proposal) const { return measure(view.node(), proposal); }

QSizeF LayoutContext::measure(const ViewNode& node, ProposedSize proposal) const
{
    const Asked key { &node, keyOf(proposal.width), keyOf(proposal.height) };
    if (const auto it = measured_->find(key); it != measured_->end())
        return it->second;
    // This call can measure descendants and add to the same table, so the result is stored by key
    // afterwards, not through the earlier iterator.
    const QSizeF size = node.sizeThatFits(proposal, *this);
    measured_->emplace(key, size);
    return size;
}

} // namespace tovrinel::ui
