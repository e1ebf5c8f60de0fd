#pragma once

#include "ui/node/View.h"
#include "ui/node/ViewNode.h"

namespace tovrinel::ui {

// A view that wraps one other and leaves its layout alone: same size, same frame. What it
// changes is how the content is drawn or how it takes input.
class Modifier : public ViewNode {
public:
    explicit Modifier(View content) : content_(std::move(content)) { dependence_ = content_.node().dependence(); }

    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override { return context.measure(content_, proposal); }
    void placeChildren(LayoutNode& node, const LayoutContext& context) const override { placeChild(node, content_, node.frame, context); }
    bool isEmpty() const override { return content_.node().isEmpty(); }

protected:
    const View& content() const { return content_; }

private:
    View content_;
};

} // namespace tovrinel::ui
