#pragma once

#include "ui/Modifier.h"

namespace tovrinel::ui {

// Multiplies the alpha of everything the content draws. Input is not affected: an invisible
// view still takes the pointer.
class Opacity : public Modifier {
public:
    Opacity(View content, double value);

    void paint(QPainter& painter, const LayoutNode& node) const override;

private:
    double value_;
};

} // namespace tovrinel::ui
