#pragma once

#include "ui/layout/EdgeInsets.h"
#include "ui/node/View.h"
#include "ui/node/ViewNode.h"

namespace tovrinel::ui {

// Insets its content by the given amounts: offers it that much less and takes that much more.
class Padding : public ViewNode {
public:
    Padding(View content, EdgeInsets insets);

    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override;
    void placeChildren(LayoutNode& node, const LayoutContext& context) const override;

private:
    View content_;
    EdgeInsets insets_;
};

} // namespace tovrinel::ui
