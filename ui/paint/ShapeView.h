#pragma once

#include "ui/paint/Shape.h"
#include "ui/node/ViewNode.h"

#include <QColor>

#include <optional>

namespace tovrinel::ui {

// A shape filled, or stroked, in a colour, in the area offered to it.
class ShapeView : public ViewNode {
public:
    // Without a line width the shape is filled; with one its outline is stroked.
    ShapeView(Shape shape, QColor color, std::optional<double> lineWidth);

    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override;
    void paint(const PaintContext& context, const LayoutNode& node) const override;
    // One fill of one outline (a stroke's ring included): no part of it covers another.
    void paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const override { paintAtOpacity(context, node, opacity); }
    QRectF paintBounds(const LayoutNode& node) const override;
    bool drawsLike(const ViewNode& before, const LayoutNode& laidOut, const LayoutNode& now) const override
    {
        const ShapeView* was = sameKind(before, *this);
        return was && was->shape_ == shape_ && was->color_ == color_ && was->lineWidth_ == lineWidth_ && laidOut.frame == now.frame;
    }
    bool hitTest(const LayoutNode& node, QPointF point, HitPath& path) const override;
    void addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const override;

private:
    bool isStroke() const { return lineWidth_.has_value(); }
    bool drawsNothing() const;
    QPainterPath drawnArea(const QRectF& frame) const;

    Shape shape_;
    QColor color_;
    std::optional<double> lineWidth_;
};

} // namespace tovrinel::ui
