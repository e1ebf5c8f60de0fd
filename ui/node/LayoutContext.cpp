/*
 * Remembers the size each view gave for a proposal, in a hash table shared by all contexts of a
 * pass. Measuring first reduces the proposal to the dimensions the view depends on, then looks it
 * up, and only on a miss asks the view and stores the answer. That question can recurse into
 * measuring further views.
 */
#include "ui/node/LayoutContext.h"

#include "ui/node/View.h"
#include "ui/node/ViewNode.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace tovrinel::ui {

namespace {
// An absent dimension is kept apart from every real one.
double keyOf(std::optional<double> dimension) { return dimension ? *dimension : -std::numeric_limits<double>::infinity(); }
} // namespace

// The slot count starts as a power of two and only doubles, which the index mask in slotOf
// requires.
LayoutContext::Measured::Measured() : slots_(2048) { }

std::size_t LayoutContext::Measured::slotOf(const ViewNode* node, double width, double height) const
{
    std::uint64_t w, h;
    std::memcpy(&w, &width, sizeof w);
    std::memcpy(&h, &height, sizeof h);
    std::uint64_t x = reinterpret_cast<std::uintptr_t>(node) * 0x9e3779b97f4a7c15ull;
    x ^= w + 0x7f4a7c159e3779b9ull + (x << 6) + (x >> 2);
    x ^= h + 0x94d049bb133111ebull + (x << 6) + (x >> 2);
    x ^= x >> 29;
    const std::size_t mask = slots_.size() - 1;
    // Steps to the next slot on a collision and wraps at the end. It stops only at a match or an
    // empty slot, so the table must never be full.
    for (std::size_t i = std::size_t(x) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.node || (slot.node == node && slot.width == width && slot.height == height))
            return i;
    }
}

const QSizeF* LayoutContext::Measured::find(const ViewNode* node, double width, double height) const
{
    const Slot& slot = slots_[slotOf(node, width, height)];
    // The pointer is valid only until an insertion grows the table.
    return slot.node ? &slot.size : nullptr;
}

void LayoutContext::Measured::insert(const ViewNode* node, double width, double height, QSizeF size)
{
    // At most half full, so every probe ends soon on an empty slot.
    if (2 * (count_ + 1) > slots_.size()) {
        // Positions depend on the table size, so entries are hashed again into the new one. The
        // count restarts at zero because each insertion adds to it. The first growth comes at the
        // 1025th entry.
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (const Slot& slot : old)
            if (slot.node)
                insert(slot.node, slot.width, slot.height, slot.size);
    }
    Slot& slot = slots_[slotOf(node, width, height)];
    if (!slot.node)
        ++count_;
    slot = { node, width, height, size };
}

QSizeF LayoutContext::measure(const View& view, ProposedSize proposal) const { return measure(view.node(), proposal); }

QSizeF LayoutContext::measure(const ViewNode& node, ProposedSize proposal) const
{
    // An offer on an axis the view ignores is the same question as any other offer there.
    const ViewNode::Dependence dependence = node.dependence();
    // For a view that ignores width, offers of 100 and 300 both use key 0 and share one answer.
    const double width = dependence.width ? keyOf(proposal.width) : 0, height = dependence.height ? keyOf(proposal.height) : 0;
    if (const QSizeF* known = measured_->find(&node, width, height))
        return *known;
    const QSizeF size = node.sizeThatFits(proposal, *this);
    // The slot is searched for again because nested measurements may have filled or moved slots
    // since the lookup.
    measured_->insert(&node, width, height, size);
    return size;
}

} // namespace tovrinel::ui
