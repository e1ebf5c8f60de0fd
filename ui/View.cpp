/*
 * Builds a tree of view nodes by wrapping: a modifier method copies the view it is called on into
 * a new node and returns a View around that node, so the view it was called on stays as it was.
 * The last modifier in a chain is thus the outermost node: padding() followed by opacity(0.5)
 * gives an Opacity that holds a Padding that holds the original. Absent content is stood in for by
 * one shared empty node, so that node_ is not null after construction.
 */
#include "ui/View.h"

#include "ui/input/ContentShape.h"
#include "ui/input/ContextMenu.h"
#include "ui/EmptyView.h"
#include "ui/layout/FixedFrame.h"
#include "ui/input/HitTesting.h"
#include "ui/input/HoverHandler.h"
#include "ui/layout/LayeredStack.h"
#include "ui/paint/Opacity.h"
#include "ui/layout/Overlay.h"
#include "ui/layout/Padding.h"
#include "ui/paint/ScaleEffect.h"
#include "ui/paint/Shadow.h"
#include "ui/paint/Shape.h"
#include "ui/input/TapHandler.h"

namespace tovrinel::ui {

namespace {
// One empty view serves every absent one; it has no state.
const std::shared_ptr<const ViewNode>& emptyNode()
{
    // Made on first use, so a View built during static initialisation finds it ready.
    static const std::shared_ptr<const ViewNode> node = std::make_shared<EmptyView>();
    return node;
}

// The new node is converted to a pointer to const here; make_shared does not return null, so the
// fallback to the empty node does not apply.
template <class Node, class... Args>
View make(Args&&... args)
{
    return View(std::make_shared<Node>(std::forward<Args>(args)...));
}
} // namespace

View::View() : node_(emptyNode()) { }

// The test for null comes before the move, so a null pointer ends up as the shared empty node.
View::View(std::shared_ptr<const ViewNode> node) : node_(node ? std::move(node) : emptyNode()) { }

View View::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const
{
    return make<FixedFrame>(*this, width, height, alignment);
}

View View::padding(EdgeInsets insets) const { return make<Padding>(*this, insets); }

View View::overlay(View content, Alignment alignment) const
{
    return make<Overlay>(*this, std::move(content), alignment, Overlay::Layer::front);
}

// The same node as overlay() makes, with the receiver still the first argument; just the layer
// differs.
View View::background(View content, Alignment alignment) const
{
    return make<Overlay>(*this, std::move(content), alignment, Overlay::Layer::behind);
}

View View::opacity(double value) const { return make<Opacity>(*this, value); }

View View::scaleEffect(double x, double y, UnitPoint anchor) const { return make<ScaleEffect>(*this, x, y, anchor); }

View View::shadow(QColor color, double radius, double x, double y) const
{
    return make<Shadow>(*this, color, radius, QPointF(x, y));
}

View View::allowsHitTesting(bool enabled) const { return make<HitTesting>(*this, enabled); }

View View::contentShape(const Shape& shape) const { return make<ContentShape>(*this, shape); }

View View::onHover(std::function<void(bool)> handler) const { return make<HoverHandler>(*this, std::move(handler)); }

View View::onTap(std::function<void()> action) const { return make<TapHandler>(*this, std::move(action)); }

View View::contextMenu(std::vector<MenuItem> items) const { return make<ContextMenu>(*this, std::move(items)); }

View layeredStack(Alignment alignment, std::vector<View> layers) { return make<LayeredStack>(alignment, std::move(layers)); }

View color(QColor color) { return Shape::rectangle().fill(color); }

} // namespace tovrinel::ui
