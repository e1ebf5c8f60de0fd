#pragma once

#include "app/PanelSurface.h"
#include "core/support/CoalescedCall.h"
#include "platform/LinuxPorts.h"
#include "platform/wayland/ToplevelWindows.h"
#include "platform/wayland/WaylandApplicationRegistry.h"
#include "platform/wayland/WaylandDisplayPort.h"
#include "platform/wayland/WaylandKeyboard.h"
#include "platform/wayland/WaylandPointer.h"
#include "ui/access/HostAccessibility.h"

#include <QAccessible>
#include <QObject>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <optional>

namespace tovrinel {

class LayerSurface;
class ShmBufferRing;
class WaylandConnection;

// The panel as a layer surface of the compositor, for Wayland sessions whose compositor
// offers the wlr layer shell: the overlay layer at the top centre of the first announced
// output, painted into shared-memory buffers at the output's scale, with the pointer-sensitive
// area of the moment (and the open menu, drawn over the panel) as its input region, the
// keyboard while the menu is open, and the surface's frame events as the model's display link. Follows the outputs as they come, go
// and change.
class WaylandSurface final : public PanelSurface {
public:
    WaylandSurface(std::unique_ptr<WaylandConnection> connection, LinuxPorts& platform);
    ~WaylandSurface() override;

    // The outputs for screens, and native windows beside XWayland's X11 clients.
    IslandPorts ports(const IslandPorts& desktop) override;
    void onPictureDecoded(std::function<void()> decoded) override;
    void show(const Content& content, Owner owner) override;
    void place() override;
    void needsDisplay() override { needsPresent(); }
    void pointerSensitiveRegionChanged() override { needsPresent(); }
    void menuChanged() override;
    // Tells the user, once, that the compositor went away, whichever connection noticed first:
    // the surface's, or Qt's own (its Wayland plugin then ends the process itself).
    static void sayConnectionLost();

    // An object of its own, with no window, under the application.
    std::optional<AccessibleAnchor> accessibleAnchor() override;

private:
    int iconPixelSize() const;
    void writePlacement();
    void surfaceClosed();

    // Painting and committing: at most once a frame while the compositor shows the last one.
    void needsPresent();
    void present();
    void frame(std::uint32_t milliseconds);

    void pointerMoved(std::optional<QPointF> at);
    void button(WaylandPointer::Button which, bool pressed, QPointF at);
    QRegion inputRegion() const;
    QPointF canvasOrigin() const;
    void announceMenu(QAccessible::Event type);

    std::unique_ptr<WaylandConnection> connection_;
    // Before the ports: the model's first refresh asks for icons at the surface's scale.
    std::unique_ptr<LayerSurface> surface_;
    WaylandDisplayPort display_;
    std::unique_ptr<ToplevelWindows> toplevels_;
    WaylandApplicationRegistry applications_;
    WaylandPointer pointer_;
    WaylandKeyboard keyboard_; // Escape, while the menu is open
    std::unique_ptr<ShmBufferRing> buffers_;
    ui::ViewHost* host_ = nullptr;
    PanelMenu* menu_ = nullptr;
    Owner owner_;
    std::uint32_t surfaceOutput_ = 0; // the registry name of the output the surface is on
    bool dirty_ = true;
    bool repaintAll_ = true; // the menu or the scale changed: all of the picture
    std::optional<QRegion> committedInput_;
    bool committedKeyboard_ = false;
    bool pointerInside_ = false;
    std::uint64_t enteredAtActivationChange_ = 0;
    CoalescedCall queuedPresent_;
    QObject accessibleObject_; // what a screen reader's tree of the panel hangs from
    QObject accessibleMenuObject_; // and the open menu's, beside it
    std::unique_ptr<ui::HostAccessibility> menuAccessibility_; // while the menu is open
};

} // namespace tovrinel
