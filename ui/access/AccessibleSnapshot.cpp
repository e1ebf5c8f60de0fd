/*
 * Flattens a laid-out view tree into a list of its marked elements, linked by index. The walk is
 * depth first, so an element comes before those inside it, and unmarked nodes pass their own
 * parent on to their children.
 */
#include "ui/access/AccessibleSnapshot.h"

#include "ui/access/Accessibility.h"
#include "ui/host/ViewTree.h"
#include "ui/input/HitTesting.h"

namespace tovrinel::ui {

namespace {
struct Collector {
    std::vector<AccessibleSnapshot::Item>& items;
    std::vector<int>& topLevel;

    void visit(const LayoutNode& node, int parent)
    {
        // The whole subtree is left out, marked elements deeper down included.
        if (const auto* hitTesting = dynamic_cast<const HitTesting*>(node.view); hitTesting && !hitTesting->enabled())
            return;
        if (const auto* marked = dynamic_cast<const Accessibility*>(node.view)) {
            // Links are indices because push_back may move the items. With B marked inside A, A
            // gets 0 and goes to topLevel, B gets 1 with parent 0, and A's children become {1}.
            const int index = int(items.size());
            items.push_back({ node.identity, marked->element(), node.frame, parent, {} });
            (parent < 0 ? topLevel : items[std::size_t(parent)].children).push_back(index);
            parent = index;
        }
        for (const LayoutNode& child : node.children)
            visit(child, parent);
    }
};
} // namespace

AccessibleSnapshot::AccessibleSnapshot(const ViewTree& tree) { Collector { items_, topLevel_ }.visit(tree.root(), -1); }

int AccessibleSnapshot::indexOf(std::uint64_t identity) const
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].identity == identity)
            return int(i);
    }
    return -1;
}

} // namespace tovrinel::ui
