#pragma once

#include "ui/access/AccessibleSnapshot.h"
#include "ui/paint/RenderCaches.h"
#include "ui/node/View.h"
#include "ui/host/ViewTree.h"
#include "ui/input/MenuItem.h"

#include <QPointF>
#include <QRegion>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace tovrinel::ui {

// Shows a view tree on whatever surface its owner has (a widget, a buffer of a Wayland
// surface): builds the tree from the model when it is out of date, paints it, and routes the
// pointer to its hover, tap and menu handlers. It knows nothing of windows or event loops;
// the owner hands it the pointer and is told when to repaint and when to rebuild later.
class ViewHost {
public:
    using RootBuilder = std::function<View()>;

    struct Owner {
        // Something changed on screen: paint again soon.
        std::function<void()> needsDisplay;
        // The tree is out of date: call rebuildIfNeeded() on a later turn of the event loop,
        // so the pointer-sensitive region follows the model even when nothing paints.
        std::function<void()> needsRebuild;
        std::function<void(const QRegion&)> pointerSensitiveRegionChanged;
    };

    ViewHost(RootBuilder build, QSizeF canvas, Owner owner);

    // The model is about to change: only marks the tree out of date. The model does not hold
    // its new values yet, so nothing is read here. The tree built anew is compared with the
    // one before, and only where they paint differently is painted again.
    void invalidate();
    // Only values the tree reads as it paints (a motion) are about to change: the tree is
    // kept, and only where it drew before and where it draws now is painted again.
    void motionChanged();
    // What to paint again since the last paint, in canvas coordinates: where the trees built
    // since then paint differently from the one painted, and after a motion where the tree
    // drew then and where it draws now; all of the canvas when it is new or changed size.
    QRegion damage();
    void setCanvas(QSizeF canvas);
    QSizeF canvas() const { return canvas_; }
    void rebuildIfNeeded();

    // Paints the tree over a transparent canvas (within the painter's clip, which may be the
    // damage) and ends the caches' frame.
    void paint(QPainter& painter);
    // The same over what the painter already holds, for a layer above another host's picture
    // (a menu drawn over the island): the parts the tree leaves clear keep what was beneath.
    void paintOver(QPainter& painter);

    // The pointer, in canvas coordinates; absent once it left the surface.
    void pointerMoved(std::optional<QPointF> at);
    void primaryPressed(QPointF at);
    void primaryReleased(QPointF at);
    // The wheel turned by `delta` over the point (see ScrollHandler).
    void scrolled(QPointF at, double delta);
    // The items of the menu a secondary click at the point opens; none when it opens none.
    std::vector<MenuItem> menuAt(QPointF at);

    // Where the current tree takes pointer input, in canvas coordinates.
    QRegion pointerSensitiveRegion() const { return region_; }
    // The same in device pixels, for a surface that shapes its input at `pixelsPerPoint`.
    QRegion pointerSensitivePixels(double pixelsPerPoint);
    const RenderCaches& caches() const { return caches_; }

    // The accessibility tree of the current view tree, made once per tree, when first asked.
    const AccessibleSnapshot& accessibleSnapshot();
    // Told after each rebuild of the tree (for announcing what changed).
    void onRebuilt(std::function<void()> rebuilt) { rebuilt_ = std::move(rebuilt); }

private:
    // The hover handlers over the pointer's position in the current tree.
    std::vector<std::uint64_t> hoveredHandlers() const;
    // Reports the pointer entering and leaving hover areas since the last report.
    void updateHover();
    std::optional<std::uint64_t> tapHandlerAt(QPointF point) const;
    // The button drawn held down: the one pressed, while the pointer is still over it.
    std::optional<std::uint64_t> heldButton() const;
    // Marks everything for painting again and asks for it.
    void repaintAll();
    // Adds where the new tree paints differently from `before` to the damage, and hands the
    // kept pictures of the views at the same places over to the new ones.
    void compareWith(const ViewTree& before);
    // Where the tree draws now, rounded outwards to whole points.
    QRect paintedArea() const;

    RootBuilder build_;
    QSizeF canvas_;
    Owner owner_;
    RenderCaches caches_;
    std::unique_ptr<ViewTree> tree_;
    bool dirty_ = true;
    bool repaintAll_ = true;
    bool moved_ = false; // a motion since the last paint
    QRegion changed_; // where the trees built since the last paint differ from the one painted
    QRect painted_; // where the last paint drew
    QRegion region_;
    std::optional<AccessibleSnapshot> snapshot_;
    std::function<void()> rebuilt_;

    std::optional<QPointF> pointer_;
    std::vector<std::uint64_t> hovered_; // hover handlers last told true
    std::optional<std::uint64_t> pressedTap_;
};

} // namespace tovrinel::ui
