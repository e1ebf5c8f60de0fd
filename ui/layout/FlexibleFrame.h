#pragma once

#include "ui/node/View.h"
#include "ui/node/ViewNode.h"
#include "ui/layout/Alignment.h"
#include "ui/layout/FrameBounds.h"

#include <optional>

namespace tovrinel::ui {

// Takes the size offered to it, kept within its bounds (an unbounded maximum takes all that
// is offered), and places the content inside by the alignment; content larger than the
// frame reaches past it from where the alignment puts it. On an axis without bounds it is
// as large as its content.
class FlexibleFrame : public ViewNode {
public:
    FlexibleFrame(View content, FrameBounds bounds, Alignment alignment);

    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override;
    void placeChildren(LayoutNode& node, const LayoutContext& context) const override;

private:
    View content_;
    FrameBounds bounds_;
    Alignment alignment_;
};

} // namespace tovrinel::ui
