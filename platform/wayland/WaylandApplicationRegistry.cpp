#include "platform/wayland/WaylandApplicationRegistry.h"

#include "platform/wayland/ToplevelWindows.h"
#include "platform/wayland/WaylandRunningApplication.h"
#include "platform/x11/X11RunningApplication.h"
#include "platform/xdg/DesktopEntryIndex.h"
#include "platform/xdg/ThemeIcons.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace tovrinel {

namespace {
std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
} // namespace

WaylandApplicationRegistry::WaylandApplicationRegistry(ToplevelWindows& toplevels, ApplicationRegistry& x11, std::function<int()> iconPixelSize)
    : toplevels_(toplevels)
    , x11_(x11)
    , iconPixelSize_(std::move(iconPixelSize))
    , desktop_(std::make_shared<DesktopEntryIndex>(DesktopEntryIndex::standardFolders()))
    , icons_(ThemeIcons::ofTheDesktop())
{
}

WaylandApplicationRegistry::~WaylandApplicationRegistry() = default;

std::int32_t WaylandApplicationRegistry::identifierOf(const std::string& appId)
{
    const auto known = identifiers_.find(appId);
    if (known != identifiers_.end())
        return known->second;
    const auto identifier = -std::int32_t(identifiers_.size()) - 1;
    identifiers_.emplace(appId, identifier);
    return identifier;
}

std::vector<RunningApplicationPtr> WaylandApplicationRegistry::runningApplications()
{
    // The window classes and processes of XWayland's clients, which the X11 registry lists
    // itself (KWin's window list has X11 windows too, with their processes).
    std::set<std::string> x11Classes;
    std::set<std::uint32_t> x11Processes;
    for (const auto& app : x11_.runningApplications()) {
        if (const auto* x11 = dynamic_cast<const X11RunningApplication*>(app.get())) {
            if (x11->processIdentifier() > 0)
                x11Processes.insert(std::uint32_t(x11->processIdentifier()));
            for (const auto& window : x11->windows()) {
                x11Classes.insert(lowercase(window.windowClass));
                x11Classes.insert(lowercase(window.instance));
            }
        }
    }

    if (desktop_->refreshIfChanged())
        icons_->forget();
    // One entry per app id, in the order its first window came; active if any window is.
    std::vector<std::pair<std::string, bool>> apps;
    for (const auto* toplevel : toplevels_.toplevels()) {
        if (x11Classes.count(lowercase(toplevel->appId)) || (toplevel->processId && x11Processes.count(toplevel->processId)))
            continue;
        const auto same = std::find_if(apps.begin(), apps.end(), [&](const auto& app) { return app.first == toplevel->appId; });
        if (same == apps.end())
            apps.emplace_back(toplevel->appId, toplevel->activated);
        else
            same->second = same->second || toplevel->activated;
    }
    std::vector<RunningApplicationPtr> entries;
    const int iconPixels = iconPixelSize_ ? iconPixelSize_() : 36;
    for (const auto& [appId, active] : apps) {
        entries.push_back(std::make_shared<WaylandRunningApplication>(
            toplevels_, appId, identifierOf(appId), active, desktop_->find(appId, appId), icons_, iconPixels));
    }
    return entries;
}

RunningApplicationPtr WaylandApplicationRegistry::runningApplication(std::int32_t processIdentifier)
{
    if (processIdentifier >= 0)
        return nullptr;
    for (auto& app : runningApplications()) {
        if (app->processIdentifier() == processIdentifier)
            return app;
    }
    return nullptr;
}

} // namespace tovrinel
