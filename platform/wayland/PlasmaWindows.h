#pragma once

#include "platform/wayland/ToplevelWindows.h"

struct org_kde_plasma_window_management;

namespace tovrinel {

// The toplevel windows as KWin tells them, through KDE's plasma window management. KWin
// offers it only to programs whose desktop entry lists it in X-KDE-Wayland-Interfaces.
class PlasmaWindows : public ToplevelWindows {
public:
    // Follows the manager's windows; nothing when the compositor offers none (null).
    explicit PlasmaWindows(org_kde_plasma_window_management* manager);
    ~PlasmaWindows() override;

private:
    struct Listeners;
    bool requestActivation(void* handle) override;

    org_kde_plasma_window_management* manager_;
};

} // namespace tovrinel
