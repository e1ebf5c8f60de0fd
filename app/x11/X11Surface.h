#pragma once

#include "app/PanelSurface.h"
#include "core/support/CoalescedCall.h"
#include "core/support/WeakHandle.h"
#include "platform/x11/X11MainMonitor.h"

#include <QPointer>
#include <QRegion>

#include <memory>
#include <optional>

class QScreen;

namespace tovrinel {

class CompositingManagerWatch;
class HostingView;
class LinuxPorts;
class MenuPopup;
class PanelWidget;
class QtDisplayPort;
class Scheduler;
class X11PanelWindow;

// The panel as an X11 window: borderless, transparent, never focused, of the model's
// expanded size, hanging from the top edge of the main screen above other windows on every
// workspace, with the pointer-sensitive area as its input shape and, without a compositing
// manager, the island's shape as its bounding shape. The menu opens in a popup window of its
// own beside the pointer.
class X11Surface final : public PanelSurface {
public:
    explicit X11Surface(LinuxPorts& platform);
    ~X11Surface() override;

    void show(const Content& content, Owner owner) override;
    void place() override;
    void needsDisplay() override;
    void pointerSensitiveRegionChanged() override;
    void modelWillChange() override;
    void menuChanged() override;
    std::optional<AccessibleAnchor> accessibleAnchor() override;

private:
    // The steps of show(), in the order the window needs them.
    void makeWindow(ui::ViewHost& host);
    void followCompositor();
    void holdLeavesWhileGrowing();
    void followScreens();

    void moveTo(const QPoint& topLeft);
    void placed(const QRect& geometry, const Rect& screen);
    void updateBoundingShape();
    bool shapeIsGrowing() const;
    void menuClosed();

    QtDisplayPort& display_;
    Scheduler& scheduler_;
    const IslandModel* model_ = nullptr;
    PanelMenu* menu_ = nullptr;
    Owner owner_;
    std::unique_ptr<PanelWidget> panel_;
    HostingView* hosting_ = nullptr; // the panel's content, owned by it
    std::unique_ptr<X11PanelWindow> x11_;
    CompositingManagerWatch* compositor_ = nullptr; // owned by the panel
    QPointer<MenuPopup> popup_;
    CoalescedCall queuedUpdate_; // repaints the host's damage
    bool shapeQueued_ = false;
    std::optional<QRegion> boundingShape_;
    std::optional<X11MainMonitor> placedOn_;
    WeakAnchor<X11Surface> anchor_ { this };
};

} // namespace tovrinel
