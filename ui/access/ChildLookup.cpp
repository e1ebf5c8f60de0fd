/*
 * Turns lists of snapshot indices into interfaces and back, for a parent whose direct children are
 * given. A position in `children` and an index into the snapshot's items are different numbers.
 */
#include "ui/access/ChildLookup.h"

#include "ui/access/ElementInterface.h"

namespace tovrinel::ui::ChildLookup {

QAccessibleInterface* child(HostAccessibility& access, const std::vector<int>& children, int index)
{
    if (index < 0 || std::size_t(index) >= children.size())
        return nullptr;
    return access.itemInterface(children[std::size_t(index)]);
}

int indexOf(const HostAccessibility& access, const std::vector<int>& children, const QAccessibleInterface* child)
{
    // A null child, or one that is no element, fails the cast and gives -1.
    const auto* element = dynamic_cast<const ElementInterface*>(child);
    if (!element)
        return -1;
    const auto& items = access.snapshot().items();
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Matched by identity, and the position is returned: with children {4, 7}, a match on item
        // 7 gives 1.
        if (items[std::size_t(children[i])].identity == element->identity())
            return int(i);
    }
    return -1;
}

QAccessibleInterface* at(HostAccessibility& access, const std::vector<int>& children, int x, int y)
{
    const auto& items = access.snapshot().items();
    for (int index : children) {
        // Where frames overlap, the first in tree order wins.
        if (access.screenRect(items[std::size_t(index)].frame).contains(x, y))
            return access.itemInterface(index);
    }
    return nullptr;
}

} // namespace tovrinel::ui::ChildLookup
