#pragma once

#include "platform/LinuxPorts.h"
#include "core/model/IslandModel.h"
#include "core/support/WeakHandle.h"

#include <QRegion>

#include <memory>
#include <optional>

class QScreen;

namespace tovrinel {

namespace ui {
class HostingView;
}
class CompositingManagerWatch;
class X11PanelWindow;
class PanelWidget;

// The one panel of the island: a borderless, transparent window of the model's expanded
// size that never takes focus, hangs from the top edge of the main screen above other
// windows and panels on every workspace, and follows the screens as they change. It owns
// the model and the hosting view of NotchView.
class NotchPanelController {
public:
    // The platform takes over what the program's start has opened or begun to read.
    explicit NotchPanelController(LinuxPorts::HeadStart start = {});
    ~NotchPanelController();
    NotchPanelController(const NotchPanelController&) = delete;
    NotchPanelController& operator=(const NotchPanelController&) = delete;

    // Builds the hosting view and the panel, places and shows it, and starts following the
    // screens. Called once, right after creation.
    void show();

private:
    void centerOnMainScreen();
    void centerOnRoot();
    void moveTo(const QPoint& topLeft);
    void writePlacement(const Rect& placed, double screenMidX);
    void screensChanged();
    void watchScreen(QScreen* screen);
    void updateBoundingShape();
    bool shapeIsGrowing() const;

    LinuxPorts platform_;
    IslandModel model_;
    std::unique_ptr<PanelWidget> panel_;
    ui::HostingView* hosting_ = nullptr; // the panel's content, owned by it
    std::unique_ptr<X11PanelWindow> x11_;
    CompositingManagerWatch* compositor_ = nullptr; // owned by the panel
    int modelObserver_ = 0;
    int contentObserver_ = 0;
    bool placementQueued_ = false;
    bool shapeQueued_ = false;
    std::optional<QRegion> boundingShape_;
    WeakAnchor<NotchPanelController> anchor_ { this };
};

} // namespace tovrinel
