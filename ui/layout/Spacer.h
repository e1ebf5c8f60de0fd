#pragma once

#include "ui/node/ViewNode.h"

namespace tovrinel::ui {

// Empty room in a stack: takes what the other children leave along the stack's axis, never
// less than its minimum length. Outside a stack it takes its minimum length.
class Spacer : public ViewNode {
public:
    explicit Spacer(double minLength) : minLength_(minLength > 0 ? minLength : 0) { dependence_ = { false, false }; }

    double minLength() const { return minLength_; }

    QSizeF sizeThatFits(ProposedSize, const LayoutContext&) const override { return { minLength_, minLength_ }; }
    bool hitTest(const LayoutNode&, QPointF, HitPath&) const override { return false; }

private:
    double minLength_;
};

} // namespace tovrinel::ui
