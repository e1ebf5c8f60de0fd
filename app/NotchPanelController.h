#pragma once

#include "app/PanelMenu.h"
#include "app/PanelSurface.h"
#include "core/model/IslandModel.h"
#include "core/support/CoalescedCall.h"
#include "core/support/QuietCall.h"
#include "platform/LinuxPorts.h"
#include "platform/linux/FreedMemory.h"
#include "ui/access/HostAccessibility.h"
#include "ui/host/ViewHost.h"
#include "views/NotchView.h"

#include <functional>
#include <memory>

namespace tovrinel {

// The one panel of the island, on whichever surface the session has: owns the model, the
// view host of NotchView and its menu, follows the model and the screens, and writes the
// placement line. The surface only gives it a place to draw, the pointer and the screens.
class NotchPanelController {
public:
    // Made once the platform is up, since a surface may provide ports of its own.
    using SurfaceMaker = std::function<std::unique_ptr<PanelSurface>(LinuxPorts&)>;

    // The platform takes over what the program's start has opened or begun to read.
    NotchPanelController(LinuxPorts::HeadStart start, const SurfaceMaker& makeSurface);
    ~NotchPanelController();
    NotchPanelController(const NotchPanelController&) = delete;
    NotchPanelController& operator=(const NotchPanelController&) = delete;

    // Shows the panel, places it and starts following the model and the screens. Called
    // once, right after creation.
    void show();

private:
    void screensChanged();
    void openMenu(QPointF at);
    void serveScreenReaders();
    static void writePlacement(const Rect& frame, double screenMidX);

    LinuxPorts platform_;
    // Outlives the model: the ports it provides (a Wayland surface's outputs) hold the
    // model's display links.
    std::unique_ptr<PanelSurface> surface_;
    IslandPorts ports_;
    IslandModel model_;
    NotchView view_;
    ui::ViewHost host_;
    PanelMenu menu_;
    std::unique_ptr<ui::HostAccessibility> accessibility_; // the view tree for screen readers
    int modelObserver_ = 0;
    int contentObserver_ = 0;
    int motionObserver_ = 0;
    CoalescedCall queuedRebuild_ { platform_.scheduler(), [this] { host_.rebuildIfNeeded(); } };
    CoalescedCall queuedPlacement_ { platform_.scheduler(), [this] { screensChanged(); } };
    // What start-up, a motion or a refresh freed goes back to the system once the island rests.
    QuietCall restingMemory_ { platform_.scheduler(), 1.0, [] { FreedMemory::giveBack(); } };
};

} // namespace tovrinel
