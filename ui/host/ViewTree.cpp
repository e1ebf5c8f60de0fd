/*
 * Lays a view out once, in the constructor, then answers painting and pointer queries from that
 * fixed layout. Each query starts at the root view and hands it layout_, leaving the descent to
 * the views. The layout points into root_, so both live and die together.
 */
#include "ui/host/ViewTree.h"

#include <QPainter>

namespace tovrinel::ui {

namespace {
// Depth first, parent before children; null when no node matches.
const LayoutNode* findIn(const LayoutNode& node, std::uint64_t identity)
{
    if (node.identity == identity)
        return &node;
    for (const LayoutNode& child : node.children) {
        if (const LayoutNode* found = findIn(child, identity))
            return found;
    }
    return nullptr;
}
} // namespace

ViewTree::ViewTree(View root, QSizeF canvas, RenderCaches* caches)
    : ownCaches_(caches ? nullptr : std::make_unique<RenderCaches>())
    , caches_(caches ? caches : ownCaches_.get())
    , root_(std::move(root))
    , canvas_(canvas)
{
    // The root is offered the canvas and placed at its top leading corner.
    LayoutContext::Measured measured;
    const LayoutContext context(*caches_, measured);
    const QSizeF size = context.measure(root_, ProposedSize::exactly(canvas));
    // Points at the member root_, not the moved-from parameter.
    layout_ = LayoutNode { &root_.node(), QRectF(QPointF(0, 0), size), 0x51ed270b27f3c6a1ull, context.environment(), {} };
    root_.node().placeChildren(layout_, context);
}

void ViewTree::paint(QPainter& painter, std::optional<std::uint64_t> pressed) const
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Intersecting keeps a narrower clip the caller set, such as the damage.
    painter.setClipRect(QRectF(QPointF(0, 0), canvas_), Qt::IntersectClip);
    root_.node().paint(PaintContext { &painter, caches_, pressed }, layout_);
    painter.restore();
}

QImage ViewTree::render(double devicePixelRatio, std::optional<std::uint64_t> pressed) const
{
    // A canvas of 100 by 50 at ratio 1.5 gives 150 by 75 pixels; the ratio set next lets painting
    // stay in canvas coordinates.
    QImage image((canvas_ * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, pressed);
    return image;
}

HitPath ViewTree::hitTest(QPointF point) const
{
    HitPath path;
    // A point outside the canvas gives an empty path, even where a view extends past it.
    if (QRectF(QPointF(0, 0), canvas_).contains(point))
        root_.node().hitTest(layout_, point, path);
    return path;
}

QRegion ViewTree::pointerSensitiveRegion() const { return pointerSensitivePixels(1); }

QRegion ViewTree::pointerSensitivePixels(double pixelsPerPoint) const
{
    QRegion region;
    root_.node().addPointerSensitiveArea(layout_, QTransform::fromScale(pixelsPerPoint, pixelsPerPoint), region);
    return region;
}

const LayoutNode* ViewTree::find(std::uint64_t identity) const { return findIn(layout_, identity); }

} // namespace tovrinel::ui
