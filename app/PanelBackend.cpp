/*
 * Tries for a Wayland connection and keeps it only if the compositor offers the layer shell. The
 * caller checks problem first, then takes a null wayland as the X11 panel. An unset or empty
 * setting works like "auto".
 */
#include "app/PanelBackend.h"

#include "platform/wayland/WaylandConnection.h"

#include <string_view>

namespace tovrinel {

PanelBackend PanelBackend::choose(const char* setting, const char* waylandDisplay)
{
    const std::string_view wanted = setting ? setting : "";
    PanelBackend backend;
    if (wanted == "x11")
        return backend;
    if (!wanted.empty() && wanted != "auto" && wanted != "wayland") {
        backend.problem = "TOVRINEL_BACKEND must be wayland, x11 or auto, not \"" + std::string(wanted) + "\"";
        return backend;
    }
    const bool forced = wanted == "wayland";
    // Without WAYLAND_DISPLAY the session is an X11 one; only a forced choice looks further.
    if (forced || (waylandDisplay && *waylandDisplay)) {
        auto connection = WaylandConnection::open(waylandTimeoutMs);
        // Unforced, a failed try leaves both members empty, which means X11; a forced one has to
        // say why it failed.
        if (connection && connection->offersLayerShell())
            backend.wayland = std::move(connection);
        else if (forced)
            backend.problem = connection ? "the Wayland compositor offers no wlr layer shell" : "cannot reach a Wayland compositor";
    }
    return backend;
}

} // namespace tovrinel
