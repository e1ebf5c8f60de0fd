#pragma once

#include "ui/access/AccessibleElement.h"

#include <QRectF>

#include <cstdint>
#include <vector>

namespace tovrinel::ui {

class ViewTree;

// The accessibility tree of one laid-out view tree: its elements in tree order, each with
// its frame in canvas coordinates. Views that take no pointer input (hit testing off) are
// not there for a screen reader either.
class AccessibleSnapshot {
public:
    struct Item {
        std::uint64_t identity; // the element's place in the view tree
        AccessibleElement element;
        QRectF frame;
        int parent; // index of the enclosing element, or -1 at the top
        std::vector<int> children;
    };

    AccessibleSnapshot() = default;
    explicit AccessibleSnapshot(const ViewTree& tree);

    const std::vector<Item>& items() const { return items_; }
    const std::vector<int>& topLevel() const { return topLevel_; }
    // The index of the element at that place, or -1.
    int indexOf(std::uint64_t identity) const;

private:
    std::vector<Item> items_;
    std::vector<int> topLevel_;
};

} // namespace tovrinel::ui
