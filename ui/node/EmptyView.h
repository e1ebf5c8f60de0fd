#pragma once

#include "ui/node/ViewNode.h"

namespace tovrinel::ui {

// Takes no room, draws nothing, takes no input.
class EmptyView : public ViewNode {
public:
    EmptyView() { dependence_ = { false, false }; }
    QSizeF sizeThatFits(ProposedSize, const LayoutContext&) const override { return { 0, 0 }; }
    bool hitTest(const LayoutNode&, QPointF, HitPath&) const override { return false; }
    bool isEmpty() const override { return true; }
};

} // namespace tovrinel::ui
