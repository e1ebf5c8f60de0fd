#pragma once

#include "ui/RenderCaches.h"
#include "ui/View.h"
#include "ui/host/ViewTree.h"

#include <QPointF>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tovrinel::ui {

// Shows a view tree in a widget: builds it from the model, paints it, and hands it the
// pointer. The tree is rebuilt lazily after invalidate(), on a later turn of the event loop,
// at paint time or at the next pointer event, whichever comes first.
class HostingView : public QWidget {
    Q_OBJECT
public:
    using RootBuilder = std::function<View()>;

    explicit HostingView(RootBuilder build, QWidget* parent = nullptr);
    ~HostingView() override;

    // The model is about to change: only marks the tree out of date and asks for a repaint.
    // The model does not hold its new values yet, so nothing is read here.
    void invalidate();

    // Where the current tree takes pointer input, in logical coordinates of the widget.
    QRegion pointerSensitiveRegion() const { return region_; }

    // What the trees shown here keep from frame to frame.
    const RenderCaches& caches() const { return caches_; }

signals:
    void pointerSensitiveRegionChanged(const QRegion& region);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void markDirty();
    // Brings the tree up to date with the model; a new tree takes over the hover state.
    void ensureTree();
    // The hover handlers over the pointer's position in the current tree.
    std::vector<std::uint64_t> hoveredHandlers() const;
    // Reports the pointer entering and leaving hover areas since the last report.
    void updateHover();
    std::optional<std::uint64_t> tapHandlerAt(QPointF point) const;
    // The button drawn held down: the one pressed, while the pointer is still over it.
    std::optional<std::uint64_t> heldButton() const;
    // Takes the pointer's position from the system, for when no event told us where it went
    // (a menu that held the pointer while it was open).
    void followPointer();

    RootBuilder build_;
    RenderCaches caches_;
    std::unique_ptr<ViewTree> tree_;
    bool dirty_ = true;
    bool rebuildQueued_ = false;
    QRegion region_;

    std::optional<QPointF> pointer_; // where the pointer is over the widget, if it is
    std::vector<std::uint64_t> hovered_; // hover handlers last told true
    std::optional<std::uint64_t> pressedTap_;
};

} // namespace tovrinel::ui
