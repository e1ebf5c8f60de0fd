/*
 * Keeps one laid-out tree in step with what build_ returns and turns pointer input into handler
 * calls. Invalidation only sets flags and notifies the owner; the next call that needs a current
 * tree goes through rebuildIfNeeded(), which compares old with new and adds the difference to
 * changed_. Damage gathers there and in moved_ and repaintAll_ until paintOver() clears it, so
 * damage() has to be read before painting. Hover and press are remembered as node identities, not
 * pointers, because a rebuild replaces the nodes.
 */
#include "ui/host/ViewHost.h"

#include "ui/host/TreeDamage.h"

#include "ui/input/ContextMenu.h"
#include "ui/input/HoverHandler.h"
#include "ui/input/ScrollHandler.h"
#include "ui/input/TapHandler.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace tovrinel::ui {

namespace {
// The innermost view of the given kind under a point: the one nearest to what was hit.
template <class Node>
const LayoutNode* innermost(const HitPath& path)
{
    // The path runs innermost first, so the first match is the nearest.
    for (const LayoutNode* node : path) {
        if (dynamic_cast<const Node*>(node->view))
            return node;
    }
    return nullptr;
}

bool contains(const std::vector<std::uint64_t>& ids, std::uint64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

void call(const std::function<void()>& f)
{
    if (f)
        f();
}
} // namespace

ViewHost::ViewHost(RootBuilder build, QSizeF canvas, Owner owner)
    : build_(std::move(build))
    , canvas_(canvas)
    , owner_(std::move(owner))
{
    // From here on tree_ is set. The owner may hear of the pointer region before the constructor
    // returns.
    rebuildIfNeeded();
}

void ViewHost::invalidate()
{
    // Repeated calls before the rebuild ask for display each time, but for a rebuild only once.
    const bool wasDirty = std::exchange(dirty_, true);
    call(owner_.needsDisplay);
    if (!wasDirty)
        call(owner_.needsRebuild);
}

void ViewHost::motionChanged()
{
    moved_ = true;
    call(owner_.needsDisplay);
}

void ViewHost::repaintAll()
{
    repaintAll_ = true;
    call(owner_.needsDisplay);
}

QRect ViewHost::paintedArea() const
{
    const LayoutNode& root = tree_->root();
    return root.view->paintBounds(root).toAlignedRect() & QRect(QPoint(0, 0), canvas_.toSize());
}

QRegion ViewHost::damage()
{
    rebuildIfNeeded();
    const QRect whole(QPoint(0, 0), canvas_.toSize());
    if (repaintAll_)
        return whole;
    QRegion region = changed_;
    // If the tree drew over x 0 to 10 and now draws over 20 to 30, the first strip needs clearing
    // and the second drawing.
    if (moved_)
        region += QRegion(painted_).united(paintedArea());
    return region & whole;
}

void ViewHost::setCanvas(QSizeF canvas)
{
    if (canvas == canvas_)
        return;
    canvas_ = canvas;
    // Set before invalidate(), whose callbacks may already ask for damage().
    repaintAll_ = true;
    invalidate();
}

void ViewHost::rebuildIfNeeded()
{
    if (tree_ && !dirty_)
        return;
    // Cleared before build_() runs, so an invalidate() made during the build still counts.
    dirty_ = false;
    // The old tree lives to the end of this function, as the comparison reads its views. On the
    // first build there is none, and repaintAll_ covers the canvas.
    const std::unique_ptr<ViewTree> before = std::exchange(tree_, std::make_unique<ViewTree>(build_(), canvas_, &caches_));
    if (before)
        compareWith(*before);
    snapshot_.reset();

    // The new tree takes over the hover state without telling anyone: a handler that appeared
    // under a resting pointer counts as entered, one that went away is forgotten. Reporting
    // them would only echo back to the model the change it has just made.
    hovered_ = hoveredHandlers();

    const QRegion region = tree_->pointerSensitiveRegion();
    if (region != region_) {
        // Stored before the callback, so an owner that reads the region back gets the new one.
        region_ = region;
        if (owner_.pointerSensitiveRegionChanged)
            owner_.pointerSensitiveRegionChanged(region_);
    }
    call(rebuilt_);
}

void ViewHost::compareWith(const ViewTree& before)
{
    const TreeDamage damage(before.root(), tree_->root());
    // Added, not assigned: several rebuilds can fall between two paints.
    changed_ += damage.canvas;
    for (const TreeDamage::Kept& kept : damage.retained)
        caches_.keepPicture(*kept.before, *kept.now, kept.stale);
}

const AccessibleSnapshot& ViewHost::accessibleSnapshot()
{
    rebuildIfNeeded();
    if (!snapshot_)
        snapshot_.emplace(*tree_);
    return *snapshot_;
}

void ViewHost::paint(QPainter& painter)
{
    painter.save();
    // Source mode replaces the pixels; blending a transparent fill over them would leave the old
    // picture in place.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(QPointF(0, 0), canvas_), Qt::transparent);
    painter.restore();
    paintOver(painter);
}

void ViewHost::paintOver(QPainter& painter)
{
    rebuildIfNeeded();
    tree_->paint(painter, heldButton());
    caches_.endFrame();
    // Remembered so that damage() can cover this area after a later motion.
    painted_ = paintedArea();
    repaintAll_ = false;
    moved_ = false;
    changed_ = {};
}

QRegion ViewHost::pointerSensitivePixels(double pixelsPerPoint)
{
    rebuildIfNeeded();
    return tree_->pointerSensitivePixels(pixelsPerPoint);
}

std::vector<std::uint64_t> ViewHost::hoveredHandlers() const
{
    std::vector<std::uint64_t> handlers;
    if (!pointer_)
        return handlers;
    for (const LayoutNode* node : tree_->hitTest(*pointer_)) {
        if (dynamic_cast<const HoverHandler*>(node->view))
            handlers.push_back(node->identity);
    }
    return handlers;
}

void ViewHost::updateHover()
{
    rebuildIfNeeded();
    const std::vector<std::uint64_t> now = hoveredHandlers();
    // Copies: a handler may change the model, and the calls must not depend on the tree.
    std::vector<std::function<void(bool)>> left, entered;
    for (std::uint64_t id : hovered_) {
        if (contains(now, id))
            continue;
        // An identity that is in hovered_ came from this tree, since a rebuild refills the list,
        // so the cast below holds.
        if (const LayoutNode* node = tree_->find(id))
            left.push_back(static_cast<const HoverHandler*>(node->view)->handler());
    }
    for (std::uint64_t id : now) {
        if (!contains(hovered_, id))
            entered.push_back(static_cast<const HoverHandler*>(tree_->find(id)->view)->handler());
    }
    // Updated before the calls, so a handler that leads back here is not told twice. Leaves go out
    // before enters.
    hovered_ = now;
    for (const auto& handler : left)
        if (handler)
            handler(false);
    for (const auto& handler : entered)
        if (handler)
            handler(true);
}

std::optional<std::uint64_t> ViewHost::tapHandlerAt(QPointF point) const
{
    if (const LayoutNode* node = innermost<TapHandler>(tree_->hitTest(point)))
        return node->identity;
    return std::nullopt;
}

std::optional<std::uint64_t> ViewHost::heldButton() const
{
    // pressedTap_ survives sliding off the button, so sliding back shows it held again.
    if (!pressedTap_ || !pointer_ || tapHandlerAt(*pointer_) != pressedTap_)
        return std::nullopt;
    return pressedTap_;
}

void ViewHost::pointerMoved(std::optional<QPointF> at)
{
    rebuildIfNeeded();
    // Taken before pointer_ changes, to repaint only when the held look changes.
    const auto held = heldButton();
    pointer_ = at;
    updateHover();
    if (heldButton() != held)
        repaintAll();
}

void ViewHost::primaryPressed(QPointF at)
{
    rebuildIfNeeded();
    pointer_ = at;
    pressedTap_ = tapHandlerAt(at);
    if (pressedTap_)
        repaintAll();
}

void ViewHost::primaryReleased(QPointF at)
{
    rebuildIfNeeded();
    // The press ends here whether or not the action runs. Pressing one button and releasing over
    // another runs neither.
    const auto pressed = std::exchange(pressedTap_, std::nullopt);
    if (!pressed)
        return;
    repaintAll();
    if (tapHandlerAt(at) != pressed)
        return;
    const LayoutNode* node = tree_->find(*pressed);
    const auto action = static_cast<const TapHandler*>(node->view)->action();
    // The cast above is sound because the hit test just found this identity as a TapHandler. With
    // the frame at (40, 10), a release at (52, 15) passes (12, 5).
    if (action)
        action(at - node->frame.topLeft());
}

void ViewHost::scrolled(QPointF at, double delta)
{
    rebuildIfNeeded();
    // Only the innermost scroll handler is told; outer ones get nothing.
    const LayoutNode* node = innermost<ScrollHandler>(tree_->hitTest(at));
    // A copy: the handler may change the model, and with it the tree.
    const auto handler = node ? static_cast<const ScrollHandler*>(node->view)->handler() : std::function<void(double)>();
    if (handler)
        handler(delta);
}

std::vector<MenuItem> ViewHost::menuAt(QPointF at)
{
    rebuildIfNeeded();
    const LayoutNode* node = innermost<ContextMenu>(tree_->hitTest(at));
    // Returned by value, so the items outlast the tree.
    return node ? static_cast<const ContextMenu*>(node->view)->items() : std::vector<MenuItem> {};
}

} // namespace tovrinel::ui
