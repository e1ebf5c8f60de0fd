#include "ui/paint/ClipShape.h"

#include "ui/layout/FixedFrame.h"
#include "ui/paint/ImageView.h"
#include "ui/paint/Layer.h"

#include <QPainter>

namespace tovrinel::ui {

namespace {
// The picture that is all the content draws, when it is one: an image that covers the
// clip's frame, alone or in frames that take that frame's size. The shape then cuts what
// reaches past it; a smaller picture would leave the brush tiling it.
const LayoutNode* soleImage(const LayoutNode& node)
{
    const LayoutNode* inner = &node;
    while (inner->children.size() == 1) {
        inner = &inner->children.front();
        if (dynamic_cast<const ImageView*>(inner->view))
            return inner->frame.contains(node.frame) ? inner : nullptr;
        if (!dynamic_cast<const FixedFrame*>(inner->view) || inner->frame != node.frame)
            return nullptr;
    }
    return nullptr;
}
} // namespace

void ClipShape::paint(const PaintContext& context, const LayoutNode& node) const { paintClipped(context, node, 1); }

void ClipShape::paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const { paintClipped(context, node, opacity); }

void ClipShape::paintClipped(const PaintContext& context, const LayoutNode& node, double opacity) const
{
    const QPainterPath shape = shape_.path(node.frame);
    if (const LayoutNode* image = soleImage(node)) {
        // One fill with the picture as its brush.
        drawAtOpacity(context.p(), opacity, [&] { static_cast<const ImageView*>(image->view)->paintClipped(context, *image, shape); });
        return;
    }
    const QRectF bounds = paintBounds(node);
    ui::paintFaded(context, bounds, opacity, [&](const PaintContext& layer) {
        paintChildren(layer, node);
        // Everything outside the shape is taken away; the even-odd ring between the
        // bounds and the shape has the shape's antialiased edge on its inside.
        QPainterPath outside = shape;
        outside.addRect(bounds.adjusted(-1, -1, 1, 1));
        outside.setFillRule(Qt::OddEvenFill);
        QPainter& p = layer.p();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.fillPath(outside, Qt::black);
        p.restore();
    });
}

// Every shape stays within the rectangle it is fitted to, so the frame bounds it without
// building its outline.
QRectF ClipShape::paintBounds(const LayoutNode& node) const { return Modifier::paintBounds(node) & node.frame.normalized(); }

bool ClipShape::hitTest(const LayoutNode& node, QPointF point, HitPath& path) const
{
    return shape_.path(node.frame).contains(point) && Modifier::hitTest(node, point, path);
}

} // namespace tovrinel::ui
