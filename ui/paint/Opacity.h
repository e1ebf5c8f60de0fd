#pragma once

#include "ui/node/Modifier.h"

#include <functional>

namespace tovrinel::ui {

// Multiplies the alpha of everything the content draws, as one picture: the content is
// drawn into a layer first, so its overlapping parts (a pill behind its text) cover each
// other as they do when opaque and only the whole fades. Input is not affected: an
// invisible view still takes the pointer. The value is read at each paint, so a tree kept
// through a fade draws every step of it.
class Opacity : public Modifier {
public:
    Opacity(View content, std::function<double()> value);

    void paint(const PaintContext& context, const LayoutNode& node) const override;
    // A faded group inside a faded group is one picture at the product of the two.
    void paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const override;
    // Nothing while it is fully transparent.
    QRectF paintBounds(const LayoutNode& node) const override;
    // Both values as they are now: a motion since the last paint is the host's to repaint.
    bool drawsLike(const ViewNode& before, const LayoutNode&, const LayoutNode&) const override
    {
        const Opacity* was = sameKind(before, *this);
        return was && was->value() == value();
    }

private:
    // The value now, with what cannot be told from either end taken as that end.
    double value() const;

    std::function<double()> value_;
};

} // namespace tovrinel::ui
