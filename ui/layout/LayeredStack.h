#pragma once

#include "ui/layout/Alignment.h"
#include "ui/node/View.h"
#include "ui/node/ViewNode.h"

#include <vector>

namespace tovrinel::ui {

// Layers drawn back to front, each placed by the alignment; as large as its largest layer.
class LayeredStack : public ViewNode {
public:
    LayeredStack(Alignment alignment, std::vector<View> layers);

    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override;
    void placeChildren(LayoutNode& node, const LayoutContext& context) const override;

private:
    Alignment alignment_;
    std::vector<View> layers_;
};

} // namespace tovrinel::ui
