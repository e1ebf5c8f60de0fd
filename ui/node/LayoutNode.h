#pragma once

#include "ui/node/Environment.h"

#include <QRectF>

#include <cstdint>
#include <vector>

namespace tovrinel::ui {

class ViewNode;

// One view of a laid-out tree: where its parent placed it, the environment it was placed
// in, and where it placed its children. Frames are in the root's coordinates before any
// render-time transform.
struct LayoutNode {
    const ViewNode* view = nullptr;
    QRectF frame;
    // The view's place in the tree (the path of child positions from the root, hashed), so
    // the same place in the next tree built from a changed model is recognised.
    std::uint64_t identity = 0;
    Environment environment;
    std::vector<LayoutNode> children;

    LayoutNode& addChild(const ViewNode& child, const QRectF& childFrame, const Environment& childEnvironment)
    {
        const auto index = children.size();
        // Mixed the way boost::hash_combine does, which is enough to keep sibling paths apart.
        const std::uint64_t id = identity ^ (0x9e3779b97f4a7c15ull + (index << 6) + (identity >> 2) + index);
        return children.emplace_back(LayoutNode { &child, childFrame, id, childEnvironment, {} });
    }
};

} // namespace tovrinel::ui
