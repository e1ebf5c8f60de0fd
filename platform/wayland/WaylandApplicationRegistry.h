#pragma once

#include "core/ApplicationRegistry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tovrinel {

class DesktopEntryIndex;
class ThemeIcons;
class ForeignToplevels;

// The compositor's native windows as running applications: one entry per app id, active when
// one of its windows is the activated one, named and drawn from the desktop entry of that id
// (else the app id itself), activated through the foreign-toplevel protocol. Wayland tells no
// process, so each app id gets an identifier of its own below zero, where no process id lies,
// kept for the run. Windows that XWayland shows for X11 clients are listed by `x11`, which
// knows their processes: an app id that is the window class of one of x11's applications is
// left to it.
class WaylandApplicationRegistry : public ApplicationRegistry {
public:
    WaylandApplicationRegistry(ForeignToplevels& toplevels, ApplicationRegistry& x11, std::function<int()> iconPixelSize);
    ~WaylandApplicationRegistry() override;

    std::vector<RunningApplicationPtr> runningApplications() override;
    RunningApplicationPtr runningApplication(std::int32_t processIdentifier) override;

private:
    std::int32_t identifierOf(const std::string& appId);

    ForeignToplevels& toplevels_;
    ApplicationRegistry& x11_;
    std::function<int()> iconPixelSize_;
    std::shared_ptr<DesktopEntryIndex> desktop_;
    std::shared_ptr<ThemeIcons> icons_;
    std::map<std::string, std::int32_t> identifiers_;
};

} // namespace tovrinel
