/*
 * Turns calls on a view into a tree of nodes: a modifier allocates a node around a copy of the
 * view it was called on, and the free functions build leaves and containers. Nothing is measured,
 * placed or painted here; the arguments are handed to the node classes for later passes. A wrapper
 * encloses what came before it, so the order of calls matters: padding followed by background puts
 * the background behind the padding too, while the reverse leaves the padding outside it.
 */
#include "ui/node/View.h"

#include "ui/node/EnvironmentModifier.h"
#include "ui/access/Accessibility.h"
#include "ui/input/Button.h"
#include "ui/layout/FlexibleFrame.h"
#include "ui/layout/Spacer.h"
#include "ui/paint/ImageView.h"
#include "ui/layout/Stack.h"
#include "ui/paint/ClipShape.h"
#include "ui/text/SymbolImage.h"
#include "ui/text/Text.h"

#include "ui/input/ContentShape.h"
#include "ui/input/ContextMenu.h"
#include "ui/node/EmptyView.h"
#include "ui/layout/FixedFrame.h"
#include "ui/input/HitTesting.h"
#include "ui/input/HoverHandler.h"
#include "ui/layout/LayeredStack.h"
#include "ui/paint/Opacity.h"
#include "ui/layout/Overlay.h"
#include "ui/layout/Padding.h"
#include "ui/paint/RetainedLayer.h"
#include "ui/paint/ScaleEffect.h"
#include "ui/paint/Shadow.h"
#include "ui/paint/Shape.h"
#include "ui/input/ScrollHandler.h"
#include "ui/input/TapHandler.h"

namespace tovrinel::ui {

namespace {
// One empty view serves every absent one; it has no state.
const std::shared_ptr<const ViewNode>& emptyNode()
{
    // Built on first use, so a default View created while another source file's globals are
    // initialised still finds its node.
    static const std::shared_ptr<const ViewNode> node = std::make_shared<EmptyView>();
    return node;
}

// ViewNode derives from enable_shared_from_this, which works only for a node that a shared_ptr
// owns, so nodes are made here and not on the stack. Modifiers pass *this as an lvalue: the handle
// is copied and the original view stays usable.
template <class Node, class... Args>
View make(Args&&... args)
{
    return View(std::make_shared<Node>(std::forward<Args>(args)...));
}
} // namespace

View::View() : node_(emptyNode()) { }

// A null pointer becomes the shared empty node, because node() dereferences without a check.
View::View(std::shared_ptr<const ViewNode> node) : node_(node ? std::move(node) : emptyNode()) { }

View View::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const
{
    return make<FixedFrame>(*this, width, height, alignment);
}

View View::frame(FrameBounds bounds, Alignment alignment) const { return make<FlexibleFrame>(*this, bounds, alignment); }

View View::padding(EdgeInsets insets) const { return make<Padding>(*this, insets); }

View View::overlay(View content, Alignment alignment) const
{
    // The first view is the one that sets the size, so the two must not be swapped.
    return make<Overlay>(*this, std::move(content), alignment, Overlay::Layer::front);
}

View View::background(View content, Alignment alignment) const
{
    return make<Overlay>(*this, std::move(content), alignment, Overlay::Layer::behind);
}

View View::opacity(double value) const
{
    // The constant becomes a function, so both overloads end in the same Opacity node. A capturing
    // lambda does not convert to double, so this reaches the other overload and does not call
    // itself.
    return opacity([value] { return value; });
}

// The function runs at paint time, after this call has returned, so what it refers to must outlive
// the trees that hold the node.
View View::opacity(std::function<double()> value) const { return make<Opacity>(*this, std::move(value)); }

View View::scaleEffect(double x, double y, UnitPoint anchor) const
{
    return scaleEffect([scale = QSizeF(x, y)] { return scale; }, anchor);
}

View View::scaleEffect(std::function<QSizeF()> scale, UnitPoint anchor) const { return make<ScaleEffect>(*this, std::move(scale), anchor); }

View View::retained() const { return make<RetainedLayer>(*this); }

View View::retainedAcrossScales() const { return make<RetainedLayer>(*this, true); }

View View::shadow(QColor color, double radius, double x, double y) const
{
    return make<Shadow>(*this, color, radius, QPointF(x, y));
}

View View::clipShape(const Shape& shape) const { return make<ClipShape>(*this, shape); }

View View::font(Font font) const
{
    // Captured by value, since the lambda outlives this call's argument.
    return make<EnvironmentModifier>(*this, [font](Environment& environment) { environment.font = font; });
}

View View::foregroundStyle(QColor color) const
{
    return make<EnvironmentModifier>(*this, [color](Environment& environment) { environment.foreground = color; });
}

View View::lineLimit(std::optional<int> lines) const
{
    // An absent value is written too, so lineLimit(std::nullopt) clears a limit set further out
    // instead of leaving it in force.
    return make<EnvironmentModifier>(*this, [lines](Environment& environment) { environment.lineLimit = lines; });
}

View View::minimumScaleFactor(double factor) const
{
    return make<EnvironmentModifier>(*this, [factor](Environment& environment) { environment.minimumScaleFactor = factor; });
}

View View::allowsHitTesting(bool enabled) const { return make<HitTesting>(*this, enabled); }

View View::contentShape(const Shape& shape) const { return make<ContentShape>(*this, shape); }

View View::onHover(std::function<void(bool)> handler) const { return make<HoverHandler>(*this, std::move(handler)); }

View View::onTap(std::function<void()> action) const { return make<TapHandler>(*this, std::move(action)); }
View View::onScroll(std::function<void(double)> handler) const { return make<ScrollHandler>(*this, std::move(handler)); }
View View::onTapAt(std::function<void(QPointF)> action) const { return make<TapHandler>(*this, TapHandler::LocatedAction(std::move(action))); }

View View::contextMenu(std::vector<MenuItem> items) const { return make<ContextMenu>(*this, std::move(items)); }

View View::accessibility(AccessibleElement element) const { return make<Accessibility>(*this, std::move(element)); }

View layeredStack(Alignment alignment, std::vector<View> layers) { return make<LayeredStack>(alignment, std::move(layers)); }

View color(QColor color) { return Shape::rectangle().fill(color); }

View vstack(HorizontalAlignment alignment, double spacing, std::vector<View> children)
{
    // The caller chooses only the alignment across the stack; Alignment needs both halves, so the
    // one along the stacking axis is fixed here.
    return make<Stack>(Stack::Axis::vertical, Alignment { alignment, VerticalAlignment::top }, spacing, std::move(children));
}

View hstack(VerticalAlignment alignment, double spacing, std::vector<View> children)
{
    return make<Stack>(Stack::Axis::horizontal, Alignment { HorizontalAlignment::leading, alignment }, spacing, std::move(children));
}

View spacer(double minLength) { return make<Spacer>(minLength); }

View text(QString text) { return make<Text>(std::move(text)); }

View symbolImage(const QString& name) { return make<SymbolImage>(name); }

View image(QImage image, std::uint64_t key, ContentMode mode) { return make<ImageView>(std::move(image), key, mode); }

View button(View label, std::function<void()> action) { return make<Button>(std::move(label), std::move(action)); }

} // namespace tovrinel::ui
