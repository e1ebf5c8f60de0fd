#pragma once

#include "ui/node/Modifier.h"

namespace tovrinel::ui {

// Multiplies the alpha of everything the content draws, as one picture: the content is
// drawn into a layer first, so its overlapping parts (a pill behind its text) cover each
// other as they do when opaque and only the whole fades. Input is not affected: an
// invisible view still takes the pointer.
class Opacity : public Modifier {
public:
    Opacity(View content, double value);

    void paint(const PaintContext& context, const LayoutNode& node) const override;
    // A faded group inside a faded group is one picture at the product of the two.
    void paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const override;

private:
    double value_;
};

} // namespace tovrinel::ui
