#include "ui/ShapeView.h"

#include <QPainter>
#include <QPainterPathStroker>

namespace tovrinel::ui {

namespace {
// What a shape takes when a parent asks for its ideal size.
constexpr QSizeF idealSize(10, 10);
constexpr double miterLimit = 10;
} // namespace

ShapeView::ShapeView(Shape shape, QColor color, std::optional<double> lineWidth)
    : shape_(shape)
    , color_(color)
    , lineWidth_(lineWidth)
{
}

QSizeF ShapeView::sizeThatFits(ProposedSize proposal) const { return proposal.orDefault(idealSize); }

bool ShapeView::drawsNothing() const
{
    // Like a clear colour, a transparent shape is not there for the pointer either.
    return color_.alpha() == 0 || (isStroke() && !(*lineWidth_ > 0));
}

QPen ShapeView::pen() const
{
    // SvgMiterJoin measures the limit as miter length over line width and bevels beyond it,
    // which is the meaning of a miter limit of 10 on other platforms; Qt's MiterJoin differs.
    QPen pen(color_, *lineWidth_, Qt::SolidLine, Qt::FlatCap, Qt::SvgMiterJoin);
    pen.setMiterLimit(miterLimit);
    return pen;
}

void ShapeView::paint(QPainter& painter, const LayoutNode& node) const
{
    if (drawsNothing())
        return;
    const QPainterPath path = shape_.path(node.frame);
    if (isStroke())
        painter.strokePath(path, pen());
    else
        painter.fillPath(path, color_);
}

QRectF ShapeView::paintBounds(const LayoutNode& node) const
{
    // A miter reaches at most half the limit times the width beyond the outline.
    const double reach = isStroke() && !drawsNothing() ? miterLimit * *lineWidth_ / 2 : 0;
    return node.frame.adjusted(-reach, -reach, reach, reach);
}

QPainterPath ShapeView::drawnArea(const QRectF& frame) const
{
    const QPainterPath path = shape_.path(frame);
    return isStroke() ? QPainterPathStroker(pen()).createStroke(path) : path;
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
