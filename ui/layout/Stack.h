#pragma once

#include "ui/node/View.h"
#include "ui/node/ViewNode.h"
#include "ui/layout/Alignment.h"

#include <vector>

namespace tovrinel::ui {

// Children one after another along an axis (top to bottom, or leading to trailing), with
// the spacing between neighbours, aligned across the axis. Absent children take no room
// and no spacing.
//
// Sharing the room along the axis: spacers first set aside their minimum lengths; the other
// children are then offered, least flexible first, an equal share of what is left, and each
// takes what it chooses; the spacers share the rest, each never less than its minimum. So
// equally flexible children get equal shares, a fixed-size one keeps its size, and a spacer
// takes only the room nothing else wants.
class Stack : public ViewNode {
public:
    enum class Axis { vertical, horizontal };

    Stack(Axis axis, Alignment alignment, double spacing, std::vector<View> children);

    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override;
    void placeChildren(LayoutNode& node, const LayoutContext& context) const override;

private:
    struct Arrangement {
        std::vector<QSizeF> sizes; // of the present children, in order
        QSizeF size; // the stack's
    };
    Arrangement arrange(ProposedSize proposal, const LayoutContext& context) const;

    double along(QSizeF size) const { return axis_ == Axis::horizontal ? size.width() : size.height(); }
    double across(QSizeF size) const { return axis_ == Axis::horizontal ? size.height() : size.width(); }
    QSizeF sized(double along, double across) const { return axis_ == Axis::horizontal ? QSizeF(along, across) : QSizeF(across, along); }
    ProposedSize proposed(std::optional<double> along, std::optional<double> across) const;

    Axis axis_;
    Alignment alignment_;
    double spacing_;
    std::vector<View> children_; // present ones only
};

} // namespace tovrinel::ui
