#pragma once

#include "ui/node/View.h"
#include "ui/host/ViewHost.h"

#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

namespace tovrinel::ui {

// Shows a view tree in a widget: a ViewHost fed with the widget's pointer events, painted in
// its paint events and rebuilt on a later turn of the event loop after invalidate(); the
// context menu is a Qt menu.
class HostingView : public QWidget {
    Q_OBJECT
public:
    using RootBuilder = ViewHost::RootBuilder;

    explicit HostingView(RootBuilder build, QWidget* parent = nullptr);
    ~HostingView() override;

    // The model is about to change: marks the tree out of date and asks for a repaint.
    void invalidate() { host_.invalidate(); }
    // Only the motion is about to change: the tree is kept, and only its damage repainted.
    void invalidateMotion() { host_.motionChanged(); }

    // Where the current tree takes pointer input, in logical coordinates of the widget.
    QRegion pointerSensitiveRegion() const { return host_.pointerSensitiveRegion(); }
    // The same in the widget's device pixels.
    QRegion pointerSensitivePixels() { return host_.pointerSensitivePixels(devicePixelRatioF()); }
    const RenderCaches& caches() const { return host_.caches(); }

    // Asked at each leave whether to hold it back instead of telling the tree: a window whose
    // shape is still growing is left by a pointer that is still on what it grows to.
    void setLeaveHold(std::function<bool()> hold) { leaveHold_ = std::move(hold); }
    bool holdsLeave() const { return leaveHeld_; }
    // Settles a held leave with where the pointer is now, in the widget's coordinates
    // (nothing: not on the widget's screen).
    void settleLeave(std::optional<QPointF> pointer);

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
    // Takes the pointer's position from the system, for when no event told us where it went
    // (a menu that held the pointer while it was open).
    void followPointer();
    // Tells the tree where the pointer is: nothing once it is off the widget.
    void pointerAt(std::optional<QPointF> at);

    ViewHost host_;
    bool updateQueued_ = false;
    std::function<bool()> leaveHold_;
    bool leaveHeld_ = false;
};

} // namespace tovrinel::ui
