#pragma once

#include "ui/layout/Alignment.h"
#include "ui/node/View.h"
#include "ui/node/ViewNode.h"

#include <optional>

namespace tovrinel::ui {

// Offers its content exactly its width and height where given, takes that size itself and
// places the content inside by the alignment. A dimension not given is the content's own.
class FixedFrame : public ViewNode {
public:
    FixedFrame(View content, std::optional<double> width, std::optional<double> height, Alignment alignment);

    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override;
    void placeChildren(LayoutNode& node, const LayoutContext& context) const override;

private:
    ProposedSize contentProposal(ProposedSize proposal) const { return { width_ ? width_ : proposal.width, height_ ? height_ : proposal.height }; }

    View content_;
    std::optional<double> width_;
    std::optional<double> height_;
    Alignment alignment_;
};

} // namespace tovrinel::ui
