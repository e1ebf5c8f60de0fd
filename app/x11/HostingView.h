#pragma once

#include "ui/host/ViewHost.h"

#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

namespace tovrinel {

// Shows a view host in a widget: paints it in the widget's paint events and hands it the
// widget's pointer events. Its owner keeps the host and tells the widget when to repaint
// (update()); a secondary click goes to the owner, who decides what menu it opens.
class HostingView : public QWidget {
public:
    explicit HostingView(ui::ViewHost& host, QWidget* parent = nullptr);

    ui::ViewHost& host() { return host_; }
    // The host's pointer-sensitive area in the widget's device pixels.
    QRegion pointerSensitivePixels() { return host_.pointerSensitivePixels(devicePixelRatioF()); }

    // A secondary click on the widget, in its coordinates.
    void setSecondaryClick(std::function<void(QPointF)> clicked) { secondaryClick_ = std::move(clicked); }

    // Asked at each leave whether to hold it back instead of telling the tree: a window whose
    // shape is still growing is left by a pointer that is still on what it grows to.
    void setLeaveHold(std::function<bool()> hold) { leaveHold_ = std::move(hold); }
    bool holdsLeave() const { return leaveHeld_; }
    // Settles a held leave with where the pointer is now, in the widget's coordinates
    // (nothing: not on the widget's screen).
    void settleLeave(std::optional<QPointF> pointer);

    // Takes the pointer's position from the system, for when no event told us where it went
    // (a menu that held the pointer while it was open).
    void followPointer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Tells the tree where the pointer is: nothing once it is off the widget.
    void pointerAt(std::optional<QPointF> at);

    ui::ViewHost& host_;
    std::function<void(QPointF)> secondaryClick_;
    std::function<bool()> leaveHold_;
    bool leaveHeld_ = false;
};

} // namespace tovrinel
