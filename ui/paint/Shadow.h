#pragma once

#include "ui/node/Modifier.h"
#include "ui/paint/DropShadow.h"

#include <QColor>

namespace tovrinel::ui {

// Draws, behind the content, a copy of the content's drawing in one colour, blurred by the
// radius and moved by the offset. It takes no input of its own.
//
// The blurred copy is kept in the host's caches for this view and made again only when the
// content's frame changes; a shadow view reused from one tree to the next (built once and
// placed in every tree) is blurred once, however its drawing is scaled while it moves.
class Shadow : public Modifier {
public:
    Shadow(View content, QColor color, double radius, QPointF offset);

    void paint(const PaintContext& context, const LayoutNode& node) const override;
    // The shadow lies under the drawing, so the two fade together through a layer.
    void paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const override { paintInFadedLayer(context, node, opacity); }
    QRectF paintBounds(const LayoutNode& node) const override;
    bool drawsFromChildren() const override { return true; }
    bool drawsLike(const ViewNode& before, const LayoutNode& laidOut, const LayoutNode& now) const override
    {
        const Shadow* was = sameKind(before, *this);
        return was && was->style_ == style_ && laidOut.frame == now.frame;
    }

private:
    DropShadowStyle style_;
};

} // namespace tovrinel::ui
