/*
 * Supplies the behaviour of a view that draws nothing itself and passes the work on to its
 * children, so a subclass overrides only what differs. Placing builds the tree of LayoutNodes;
 * painting, bounds, hit testing and pointer areas then walk that tree, so it must be placed first.
 * Those walks all apply childTransform, which keeps drawing and input in step when a view moves or
 * scales its content.
 */
#include "ui/node/ViewNode.h"

#include "ui/node/View.h"
#include "ui/paint/Layer.h"

#include <QPainter>

namespace tovrinel::ui {

void ViewNode::placeChildren(LayoutNode&, const LayoutContext&) const { }

namespace {
// Whether two of the children draw into the same device pixel, as far as their paint bounds
// tell: children that only meet inside a pixel both cover part of it.
bool childrenMeet(const QTransform& toDevice, const std::vector<LayoutNode>& children)
{
    // Rounding outwards makes the test depend on the device scale: children spanning 0 to 10.5 and
    // 10.5 to 20 share pixel column 10 at scale 1, but at scale 2 they split cleanly at 21.
    if (children.size() < 2)
        return false;
    std::vector<QRect> pixels;
    pixels.reserve(children.size());
    for (const LayoutNode& child : children) {
        const QRect covered = toDevice.mapRect(child.view->paintBounds(child)).toAlignedRect();
        if (covered.isEmpty())
            continue;
        for (const QRect& other : pixels) {
            if (other.intersects(covered))
                return true;
        }
        pixels.push_back(covered);
    }
    return false;
}
} // namespace

void ViewNode::paint(const PaintContext& context, const LayoutNode& node) const { paintChildren(context, node); }

void ViewNode::paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const { paintChildrenFaded(context, node, opacity); }

QRectF ViewNode::paintBounds(const LayoutNode& node) const
{
    // Starts null, which the union ignores, so the origin is not drawn into the result.
    QRectF bounds;
    const QTransform transform = childTransform(node);
    for (const LayoutNode& child : node.children)
        bounds |= transform.mapRect(child.view->paintBounds(child));
    return bounds;
}

bool ViewNode::hitTest(const LayoutNode& node, QPointF point, HitPath& path) const
{
    if (!hitTestChildren(node, point, path))
        return false;
    path.push_back(&node);
    return true;
}

void ViewNode::addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const
{
    // Qt applies the left factor first: with a child scale of 0.5 and a toRoot shift of 10, x = 40
    // becomes 20, then 30. The reverse order would give 25.
    const QTransform transform = childTransform(node) * toRoot;
    for (const LayoutNode& child : node.children)
        child.view->addPointerSensitiveArea(child, transform, region);
}

QTransform ViewNode::childTransform(const LayoutNode&) const { return {}; }

void ViewNode::placeChild(LayoutNode& node, const View& child, const QRectF& frame, const LayoutContext& context)
{
    // The reference points into node.children, which the next addChild may reallocate, so this
    // child's whole subtree is placed before a sibling is added.
    LayoutNode& placed = node.addChild(child.node(), frame, context.environment());
    child.node().placeChildren(placed, context);
}

void ViewNode::paintChildren(const PaintContext& context, const LayoutNode& node) const
{
    QPainter& painter = context.p();
    const QTransform transform = childTransform(node);
    const bool transformed = !transform.isIdentity();
    if (transformed) {
        painter.save();
        // True combines with the painter's current transform; replacing it would lose the
        // ancestors' transforms.
        painter.setTransform(transform, true);
    }
    for (const LayoutNode& child : node.children)
        child.view->paint(context, child);
    if (transformed)
        painter.restore();
}

void ViewNode::paintChildrenFaded(const PaintContext& context, const LayoutNode& node, double opacity) const
{
    QPainter& painter = context.p();
    const QTransform transform = childTransform(node);
    if (childrenMeet(transform * painter.deviceTransform(), node.children)) {
        // Two overlapping opaque children faded separately at 0.5 would cover 0.75 of the
        // background where they meet, so they are painted at full strength into a layer that is
        // faded once.
        ui::paintFaded(context, paintBounds(node), opacity, [&](const PaintContext& layer) { paintChildren(layer, node); });
        return;
    }
    const bool transformed = !transform.isIdentity();
    if (transformed) {
        painter.save();
        painter.setTransform(transform, true);
    }
    for (const LayoutNode& child : node.children)
        child.view->paintFaded(context, child, opacity);
    if (transformed)
        painter.restore();
}

void ViewNode::paintInFadedLayer(const PaintContext& context, const LayoutNode& node, double opacity) const
{
    ui::paintFaded(context, paintBounds(node), opacity, [&](const PaintContext& layer) { paint(layer, node); });
}

void ViewNode::paintAtOpacity(const PaintContext& context, const LayoutNode& node, double opacity) const
{
    drawAtOpacity(context.p(), opacity, [&] { paint(context, node); });
}

bool ViewNode::hitTestChildren(const LayoutNode& node, QPointF point, HitPath& path) const
{
    bool invertible = true;
    // For a singular matrix, such as a scale of 0, inverted() returns the identity, so the flag
    // must be checked before the mapped point is used.
    const QPointF local = childTransform(node).inverted(&invertible).map(point);
    if (!invertible)
        return false;
    // Front to back: the last child is drawn on top, so it is asked first.
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
        if (child->view->hitTest(*child, local, path))
            return true;
    }
    return false;
}

} // namespace tovrinel::ui
