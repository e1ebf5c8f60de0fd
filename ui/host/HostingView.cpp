#include "ui/host/HostingView.h"

#include "ui/input/ContextMenu.h"
#include "ui/input/HoverHandler.h"
#include "ui/input/TapHandler.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace tovrinel::ui {

namespace {
// The innermost view of the given kind under a point: the one nearest to what was hit.
template <class Node>
const LayoutNode* innermost(const HitPath& path)
{
    for (const LayoutNode* node : path) {
        if (dynamic_cast<const Node*>(node->view))
            return node;
    }
    return nullptr;
}

bool contains(const std::vector<std::uint64_t>& ids, std::uint64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
} // namespace

HostingView::HostingView(RootBuilder build, QWidget* parent)
    : QWidget(parent)
    , build_(std::move(build))
{
    setMouseTracking(true); // hover needs moves without a button held
    setAutoFillBackground(false);
    ensureTree();
}

HostingView::~HostingView() = default;

void HostingView::invalidate()
{
    markDirty();
}

void HostingView::markDirty()
{
    dirty_ = true;
    update();
    // Also rebuild when nothing paints (a hidden window), so the pointer-sensitive region
    // still follows the model.
    if (!rebuildQueued_) {
        rebuildQueued_ = true;
        QMetaObject::invokeMethod(
            this, [this] {
                rebuildQueued_ = false;
                ensureTree();
            },
            Qt::QueuedConnection);
    }
}

void HostingView::ensureTree()
{
    // A new size counts as a change even before its resize event arrives.
    if (tree_ && !dirty_ && tree_->canvas() == QSizeF(size()))
        return;
    dirty_ = false;
    tree_ = std::make_unique<ViewTree>(build_(), QSizeF(size()), &caches_);

    // The new tree takes over the hover state without telling anyone: a handler that appeared
    // under a resting pointer counts as entered, one that went away is forgotten. Reporting
    // them would only echo back to the model the change it has just made.
    hovered_ = hoveredHandlers();

    const QRegion region = tree_->pointerSensitiveRegion();
    if (region != region_) {
        region_ = region;
        emit pointerSensitiveRegionChanged(region_);
    }
}

std::vector<std::uint64_t> HostingView::hoveredHandlers() const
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

void HostingView::updateHover()
{
    ensureTree();
    const std::vector<std::uint64_t> now = hoveredHandlers();
    // Copies: a handler may change the model, and the calls must not depend on the tree.
    std::vector<std::function<void(bool)>> left, entered;
    for (std::uint64_t id : hovered_) {
        if (contains(now, id))
            continue;
        if (const LayoutNode* node = tree_->find(id))
            left.push_back(static_cast<const HoverHandler*>(node->view)->handler());
    }
    for (std::uint64_t id : now) {
        if (!contains(hovered_, id))
            entered.push_back(static_cast<const HoverHandler*>(tree_->find(id)->view)->handler());
    }
    hovered_ = now;
    for (const auto& handler : left)
        if (handler)
            handler(false);
    for (const auto& handler : entered)
        if (handler)
            handler(true);
}

std::optional<std::uint64_t> HostingView::tapHandlerAt(QPointF point) const
{
    if (const LayoutNode* node = innermost<TapHandler>(tree_->hitTest(point)))
        return node->identity;
    return std::nullopt;
}

std::optional<std::uint64_t> HostingView::heldButton() const
{
    if (!pressedTap_ || !pointer_ || tapHandlerAt(*pointer_) != pressedTap_)
        return std::nullopt;
    return pressedTap_;
}

void HostingView::followPointer()
{
    const QPoint at = mapFromGlobal(QCursor::pos());
    if (rect().contains(at))
        pointer_ = QPointF(at);
    else
        pointer_.reset();
    updateHover();
}

void HostingView::paintEvent(QPaintEvent*)
{
    ensureTree();
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        tree_->paint(painter, heldButton());
    }
    caches_.endFrame();
}

void HostingView::resizeEvent(QResizeEvent*)
{
    markDirty();
}

void HostingView::enterEvent(QEnterEvent* event)
{
    ensureTree();
    pointer_ = event->position();
    updateHover();
}

void HostingView::leaveEvent(QEvent*)
{
    ensureTree();
    pointer_.reset();
    updateHover();
}

void HostingView::mouseMoveEvent(QMouseEvent* event)
{
    ensureTree();
    const auto held = heldButton();
    pointer_ = event->position();
    updateHover();
    if (heldButton() != held)
        update();
}

void HostingView::mousePressEvent(QMouseEvent* event)
{
    ensureTree();
    if (event->button() != Qt::LeftButton)
        return;
    pointer_ = event->position();
    pressedTap_ = tapHandlerAt(event->position());
    if (pressedTap_)
        update();
}

void HostingView::mouseReleaseEvent(QMouseEvent* event)
{
    ensureTree();
    if (event->button() != Qt::LeftButton)
        return;
    const auto pressed = std::exchange(pressedTap_, std::nullopt);
    if (pressed)
        update();
    if (!pressed || tapHandlerAt(event->position()) != pressed)
        return;
    const auto action = static_cast<const TapHandler*>(tree_->find(*pressed)->view)->action();
    if (action)
        action();
}

void HostingView::contextMenuEvent(QContextMenuEvent* event)
{
    ensureTree();
    const LayoutNode* node = innermost<ContextMenu>(tree_->hitTest(event->pos()));
    const auto items = node ? static_cast<const ContextMenu*>(node->view)->items() : std::vector<MenuItem> {};
    if (items.empty()) {
        event->ignore();
        return;
    }
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : items) {
        QAction* action = menu->addAction(item.title);
        connect(action, &QAction::triggered, menu, [run = item.action] {
            if (run)
                run();
        });
    }
    // While the menu is open it holds the pointer, so where the pointer went is not told
    // to us; once it closes, hover follows where the pointer really is.
    connect(menu, &QMenu::aboutToHide, this, [this] { QMetaObject::invokeMethod(this, [this] { followPointer(); }, Qt::QueuedConnection); });
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace tovrinel::ui
