/*
 * Joins the compositor's windows with the applications of the desktop's registry into one list.
 * Each listing first collects the window classes and processes of the X11 applications, then
 * groups the remaining compositor windows by app id, and puts the desktop's entries after them.
 * The sign of an identifier tells the two sources apart on lookup: below zero it is searched for
 * among the listed entries, otherwise the desktop's registry is asked. Only the identifiers given
 * to app ids have to last between listings, so that an application keeps its own.
 */
#include "platform/wayland/WaylandApplicationRegistry.h"

#include "platform/wayland/ToplevelWindows.h"
#include "platform/wayland/WaylandRunningApplication.h"
#include "platform/wayland/XWaylandRunningApplication.h"
#include "platform/x11/X11RunningApplication.h"
#include "platform/xdg/DesktopEntryIndex.h"
#include "platform/xdg/ThemeIcons.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace tovrinel {

namespace {
// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold.
std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
} // namespace

WaylandApplicationRegistry::WaylandApplicationRegistry(ToplevelWindows& toplevels, ApplicationRegistry& desktop, std::function<int()> iconPixelSize)
    : toplevels_(toplevels)
    , desktop_(desktop)
    , iconPixelSize_(std::move(iconPixelSize))
    , entries_(std::make_shared<DesktopEntryIndex>(DesktopEntryIndex::standardFolders()))
    , icons_(ThemeIcons::ofTheDesktop())
{
}

WaylandApplicationRegistry::~WaylandApplicationRegistry() = default;

std::int32_t WaylandApplicationRegistry::identifierOf(const std::string& appId)
{
    const auto known = identifiers_.find(appId);
    if (known != identifiers_.end())
        return known->second;
    // Nothing is erased from the map, so its size gives an unused number: the first app id gets
    // -1, the third -3.
    const auto identifier = -std::int32_t(identifiers_.size()) - 1;
    identifiers_.emplace(appId, identifier);
    return identifier;
}

// Other kinds of application pass through unchanged, and so does null, for which the cast yields
// null.
RunningApplicationPtr WaylandApplicationRegistry::throughTheCompositor(RunningApplicationPtr app)
{
    if (auto x11 = std::dynamic_pointer_cast<X11RunningApplication>(app))
        return std::make_shared<XWaylandRunningApplication>(std::move(x11), toplevels_);
    return app;
}

void WaylandApplicationRegistry::onIconDecoded(std::function<void()> decoded)
{
    icons_->setOnDecoded(std::move(decoded));
}

std::vector<RunningApplicationPtr> WaylandApplicationRegistry::runningApplications()
{
    // The window classes and processes of XWayland's clients, which the desktop's registry
    // lists itself (KWin's window list has X11 windows too, with their processes).
    std::vector<RunningApplicationPtr> others = desktop_.runningApplications();
    std::set<std::string> x11Classes;
    std::set<std::uint32_t> x11Processes;
    for (auto& app : others) {
        if (const auto* x11 = dynamic_cast<const X11RunningApplication*>(app.get())) {
            if (x11->processIdentifier() > 0)
                x11Processes.insert(std::uint32_t(x11->processIdentifier()));
            for (const auto& window : x11->windows()) {
                x11Classes.insert(lowercase(window.windowClass));
                x11Classes.insert(lowercase(window.instance));
            }
        }
        // Comes last, as it moves the application out of the entry just read.
        app = throughTheCompositor(std::move(app));
    }

    // Done before the lookups below, so that one listing uses one state of the index.
    if (entries_->refreshIfChanged())
        icons_->forget();
    // One entry per app id, in the order its first window came; active if any window is.
    std::vector<std::pair<std::string, bool>> apps;
    for (const auto* toplevel : toplevels_.toplevels()) {
        // Compared without case, against class and instance name alike. A process of 0 means
        // untold and must not count as a match.
        if (x11Classes.count(lowercase(toplevel->appId)) || (toplevel->processId && x11Processes.count(toplevel->processId)))
            continue;
        // Here case matters. Windows a, b and an active a give two entries: a, active, then b,
        // inactive.
        const auto same = std::find_if(apps.begin(), apps.end(), [&](const auto& app) { return app.first == toplevel->appId; });
        if (same == apps.end())
            apps.emplace_back(toplevel->appId, toplevel->activated);
        else
            same->second = same->second || toplevel->activated;
    }
    std::vector<RunningApplicationPtr> entries;
    // 36 pixels serve when no size function was given.
    const int iconPixels = iconPixelSize_ ? iconPixelSize_() : 36;
    for (const auto& [appId, active] : apps) {
        entries.push_back(std::make_shared<WaylandRunningApplication>(
            toplevels_, appId, identifierOf(appId), active, entries_->find(appId, appId), icons_, iconPixels));
    }
    entries.insert(entries.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    return entries;
}

RunningApplicationPtr WaylandApplicationRegistry::runningApplication(std::int32_t processIdentifier)
{
    if (processIdentifier >= 0)
        return throughTheCompositor(desktop_.runningApplication(processIdentifier));
    // Builds the list anew, so an app id whose last shown window is gone yields null, even though
    // its identifier is still remembered.
    for (auto& app : runningApplications()) {
        if (app->processIdentifier() == processIdentifier)
            return app;
    }
    return nullptr;
}

} // namespace tovrinel
