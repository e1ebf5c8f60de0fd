#pragma once

#include "app/PanelMenu.h"
#include "core/support/CoalescedCall.h"
#include "core/model/IslandModel.h"
#include "platform/LinuxPorts.h"
#include "platform/wayland/ToplevelWindows.h"
#include "platform/wayland/WaylandApplicationRegistry.h"
#include "platform/wayland/WaylandDisplayPort.h"
#include "platform/wayland/WaylandPointer.h"

#include <QRegion>

#include <cstdint>
#include <memory>
#include <optional>

namespace tovrinel {

namespace ui {
class ViewHost;
}
class LayerSurface;
class ShmBufferRing;
class WaylandConnection;

// The island's panel as a layer surface of the compositor, for Wayland sessions whose
// compositor offers the wlr layer shell: the overlay layer at the top centre of the first
// announced output, painted by the view host into shared-memory buffers at the output's scale,
// with the pointer-sensitive area of the moment as its input region and the surface's frame
// events as the model's display link. It owns the model and the view host, and follows the
// outputs as they come, go and change.
class WaylandPanelController {
public:
    explicit WaylandPanelController(std::unique_ptr<WaylandConnection> connection);
    ~WaylandPanelController();
    WaylandPanelController(const WaylandPanelController&) = delete;
    WaylandPanelController& operator=(const WaylandPanelController&) = delete;

    // Builds the view host and the surface and starts following the outputs. Called once.
    void show();

private:
    IslandPorts ports();
    int iconPixelSize() const;
    void placeOnMainOutput();
    void outputsChanged();
    void writePlacement();
    void surfaceClosed();

    // Painting and committing: at most once a frame while the compositor shows the last one.
    void needsPresent();
    void present();
    void frame(std::uint32_t milliseconds);

    void pointerMoved(std::optional<QPointF> at);
    void button(WaylandPointer::Button which, bool pressed, QPointF at);
    QRegion inputRegion() const;

    std::unique_ptr<WaylandConnection> connection_;
    // Before the model: its first refresh asks for icons at the surface's scale.
    std::unique_ptr<LayerSurface> surface_;
    WaylandDisplayPort display_;
    LinuxPorts platform_;
    // Native windows beside XWayland's X11 clients and the players.
    std::unique_ptr<ToplevelWindows> toplevels_;
    WaylandApplicationRegistry applications_;
    IslandModel model_;
    std::unique_ptr<ui::ViewHost> host_;
    PanelMenu menu_;
    WaylandPointer pointer_;
    std::unique_ptr<ShmBufferRing> buffers_;
    std::uint32_t surfaceOutput_ = 0; // the registry name of the output the surface is on
    int modelObserver_ = 0;
    int contentObserver_ = 0;
    bool dirty_ = true;
    bool repaintAll_ = true; // the menu or the scale changed: all of the picture

    std::optional<QRegion> committedInput_;
    bool pointerInside_ = false;
    std::uint64_t enteredAtActivationChange_ = 0;
    CoalescedCall queuedPresent_ { platform_.scheduler(), [this] { present(); } };
    CoalescedCall queuedPlacement_ { platform_.scheduler(), [this] { placeOnMainOutput(); } };
};

} // namespace tovrinel
