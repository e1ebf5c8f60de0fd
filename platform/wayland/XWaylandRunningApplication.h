#pragma once

#include "core/ports/ApplicationRegistry.h"

#include <memory>

namespace tovrinel {

class ToplevelWindows;
class X11RunningApplication;

// An X11 client of XWayland as the X11 registry knows it, activated through the compositor:
// a Wayland compositor's own window manager for XWayland may ignore a pager's request (sway
// does), while it lists the client's windows among its toplevels under their window class.
class XWaylandRunningApplication : public RunningApplication {
public:
    XWaylandRunningApplication(std::shared_ptr<X11RunningApplication> x11, ToplevelWindows& toplevels);

    std::optional<std::string> bundleIdentifier() const override;
    ActivationPolicy activationPolicy() const override;
    bool isTerminated() const override;
    bool isActive() const override;
    std::optional<std::string> localizedName() const override;
    std::int32_t processIdentifier() const override;
    ImagePtr icon() const override;
    // The compositor's window of its window class (else instance) it activated last; the X11
    // request when it lists none.
    bool activate(unsigned options) override;

private:
    std::shared_ptr<X11RunningApplication> x11_;
    ToplevelWindows& toplevels_;
};

} // namespace tovrinel
