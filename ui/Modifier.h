#pragma once

#include "ui/View.h"
#include "ui/ViewNode.h"

namespace tovrinel::ui {

// A view that wraps one other and leaves its layout alone: same size, same frame. What it
// changes is how the content is drawn or how it takes input.
class Modifier : public ViewNode {
public:
    explicit Modifier(View content) : content_(std::move(content)) {}

    QSizeF sizeThatFits(ProposedSize proposal) const override { return content_.node().sizeThatFits(proposal); }
    void placeChildren(LayoutNode& node) const override { placeChild(node, content_.node(), node.frame); }

private:
    View content_;
};

} // namespace tovrinel::ui
