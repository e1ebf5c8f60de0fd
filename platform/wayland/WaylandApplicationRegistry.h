#pragma once

#include "core/ports/ApplicationRegistry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tovrinel {

class DesktopEntryIndex;
class ThemeIcons;
class ToplevelWindows;

// The compositor's native windows as running applications: one entry per app id, active when
// one of its windows is the activated one, named and drawn from the desktop entry of that id
// (else the app id itself), activated through the foreign-toplevel protocol. Wayland tells no
// process, so each app id gets an identifier of its own below zero, where no process id lies,
// kept for the run. After them come the entries of `desktop` (X11 clients, players); the X11
// clients, which XWayland shows, are activated through the compositor. Their windows are
// among the compositor's too, where `desktop` knows their processes: a window whose app id is
// the window class of one of its X11 applications, or whose process is one of theirs, is left
// to it. The windows come from whichever window-list protocol the compositor offers.
class WaylandApplicationRegistry : public ApplicationRegistry {
public:
    WaylandApplicationRegistry(ToplevelWindows& toplevels, ApplicationRegistry& desktop, std::function<int()> iconPixelSize);
    ~WaylandApplicationRegistry() override;

    std::vector<RunningApplicationPtr> runningApplications() override;
    RunningApplicationPtr runningApplication(std::int32_t processIdentifier) override;
    // The desktop's registry finds these.
    ImagePtr desktopEntryIcon(std::string_view desktopEntry, double points) override { return desktop_.desktopEntryIcon(desktopEntry, points); }
    // Called on the main thread when a theme icon decoded on the worker thread is published.
    void onIconDecoded(std::function<void()> decoded);

private:
    std::int32_t identifierOf(const std::string& appId);
    RunningApplicationPtr throughTheCompositor(RunningApplicationPtr app);

    ToplevelWindows& toplevels_;
    ApplicationRegistry& desktop_;
    std::function<int()> iconPixelSize_;
    std::shared_ptr<DesktopEntryIndex> entries_;
    std::shared_ptr<ThemeIcons> icons_;
    std::map<std::string, std::int32_t> identifiers_;
};

} // namespace tovrinel
