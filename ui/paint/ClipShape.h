#pragma once

#include "ui/node/Modifier.h"
#include "ui/paint/Shape.h"

namespace tovrinel::ui {

// Shows only what the content draws inside the shape, fitted to the view's frame, with
// antialiased edges (a painter clip path would cut along whole pixels). Input is cut the
// same way: outside the shape nothing in the view takes the pointer.
class ClipShape : public Modifier {
public:
    ClipShape(View content, Shape shape) : Modifier(std::move(content)), shape_(shape) {}

    void paint(const PaintContext& context, const LayoutNode& node) const override;
    // What shows through the shape is one picture already; it is put down faded.
    void paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const override;
    QRectF paintBounds(const LayoutNode& node) const override;
    bool drawsLike(const ViewNode& before, const LayoutNode& laidOut, const LayoutNode& now) const override
    {
        const ClipShape* was = sameKind(before, *this);
        return was && was->shape_ == shape_ && laidOut.frame == now.frame;
    }
    bool hitTest(const LayoutNode& node, QPointF point, HitPath& path) const override;

private:
    void paintClipped(const PaintContext& context, const LayoutNode& node, double opacity) const;

    Shape shape_;
};

} // namespace tovrinel::ui
