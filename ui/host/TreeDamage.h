#pragma once

#include "ui/node/LayoutNode.h"

#include <QRegion>

#include <vector>

namespace tovrinel::ui {

class ViewNode;

// Where two laid-out trees of one canvas paint differently: the tree built before a change
// of what it shows, and the tree built after. The trees are walked side by side, place by
// place: a view that draws like the one before it, in the same frame and environment and
// with as many children, costs nothing and its children are compared in turn; anywhere else
// the drawing of both views is damaged whole, children and all.
struct TreeDamage {
    TreeDamage(const LayoutNode& before, const LayoutNode& now);

    // In canvas coordinates, rounded outwards to whole points.
    QRegion canvas;

    // A retained view at the same place in both trees, and where its kept picture no longer
    // shows the content, in the view's own coordinates rounded outwards to whole points.
    struct Kept {
        const ViewNode* before;
        const ViewNode* now;
        QRegion stale;
    };
    std::vector<Kept> retained;
};

} // namespace tovrinel::ui
