/*
 * Paints one shape in one colour and answers size, bounds and pointer queries for it. Painting,
 * hit testing and the pointer region all take their path from drawnArea, and drawsNothing stands
 * in front of each of them and of paintBounds, so a shape without ink has empty bounds and takes
 * no clicks.
 */
#include "ui/paint/ShapeView.h"

#include <QPainter>

#include <cmath>

namespace tovrinel::ui {

namespace {
// What a shape takes when a parent asks for its ideal size.
constexpr QSizeF idealSize(10, 10);
} // namespace

ShapeView::ShapeView(Shape shape, QColor color, std::optional<double> lineWidth)
    : shape_(shape)
    , color_(color)
    , lineWidth_(lineWidth)
{
}

QSizeF ShapeView::sizeThatFits(ProposedSize proposal, const LayoutContext&) const { return proposal.orDefault(idealSize); }

// A NaN, infinite, zero or negative line width counts as no ink. isStroke() must come first, since
// a fill has no width to read.
bool ShapeView::drawsNothing() const
{
    // Like a clear colour, a transparent shape is not there for the pointer either.
    return color_.alpha() == 0 || (isStroke() && !(std::isfinite(*lineWidth_) && *lineWidth_ > 0));
}

void ShapeView::paint(const PaintContext& context, const LayoutNode& node) const
{
    if (drawsNothing())
        return;
    context.p().fillPath(drawnArea(node.frame), color_);
}

QRectF ShapeView::paintBounds(const LayoutNode& node) const
{
    if (drawsNothing())
        return {};
    // Half the width is added on each side: a width of 3 turns a 10 by 10 frame into 13 by 13.
    const double reach = isStroke() ? *lineWidth_ / 2 : 0;
    return node.frame.adjusted(-reach, -reach, reach, reach);
}

QPainterPath ShapeView::drawnArea(const QRectF& frame) const
{
    return isStroke() ? shape_.outline(frame, *lineWidth_) : shape_.path(frame);
}

bool ShapeView::hitTest(const LayoutNode& node, QPointF point, HitPath& path) const
{
    if (drawsNothing() || !drawnArea(node.frame).contains(point))
        return false;
    path.push_back(&node);
    return true;
}

void ShapeView::addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const
{
    if (!drawsNothing())
        region += toRoot.mapRect(drawnArea(node.frame).boundingRect()).toAlignedRect();
}

} // namespace tovrinel::ui
