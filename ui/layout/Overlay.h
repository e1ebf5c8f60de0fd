#pragma once

#include "ui/layout/Alignment.h"
#include "ui/node/View.h"
#include "ui/node/ViewNode.h"

namespace tovrinel::ui {

// A view with content in front of it (overlay) or behind it (background). The content is
// offered the view's size and placed by the alignment; the size is the view's alone.
class Overlay : public ViewNode {
public:
    enum class Layer { front, behind };

    Overlay(View base, View content, Alignment alignment, Layer layer);

    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override;
    void placeChildren(LayoutNode& node, const LayoutContext& context) const override;

private:
    View base_;
    View content_;
    Alignment alignment_;
    Layer layer_;
};

} // namespace tovrinel::ui
