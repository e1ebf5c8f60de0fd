#pragma once

#include "ui/input/TapHandler.h"

namespace tovrinel::ui {

// A plain-style button: only its label is drawn, with no decoration of its own, and a
// primary click within the label's pointer-sensitive area (its content shape, else what it
// draws) runs the action. While the pointer holds it down the label is drawn dimmed.
class Button : public TapHandler {
public:
    using TapHandler::TapHandler;

    void paint(const PaintContext& context, const LayoutNode& node) const override;
    void paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const override;

    static constexpr double pressedOpacity = 0.55;
};

} // namespace tovrinel::ui
