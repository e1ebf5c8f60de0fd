#pragma once

#include <memory>
#include <string>

namespace tovrinel {

class WaylandConnection;

// Where the island's panel lives, chosen once at start: natively on the Wayland compositor of
// the session when it offers the wlr layer shell, else on the X server (through XWayland on
// compositors without the layer shell). TOVRINEL_BACKEND=wayland or x11 forces one.
struct PanelBackend {
    // The connection the Wayland panel runs on; none for the X11 panel.
    std::unique_ptr<WaylandConnection> wayland;
    // Why the forced choice cannot be had; empty when it can.
    std::string problem;

    // `setting` is the value of TOVRINEL_BACKEND (null when unset), `waylandDisplay` that of
    // WAYLAND_DISPLAY.
    static PanelBackend choose(const char* setting, const char* waylandDisplay);

    // How long the compositor has to list its globals before the X11 panel is taken instead.
    static constexpr int waylandTimeoutMs = 2000;
};

} // namespace tovrinel
