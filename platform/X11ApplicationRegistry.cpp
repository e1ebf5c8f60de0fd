/*
 * Finds the running applications by grouping the window manager's client windows by process. Each
 * call to applications() reads the window list, asks about every window in one batch, works out
 * the owning process and makes one X11RunningApplication for each group. These share the
 * registry's connection and desktop entry index. Both public look-ups start from that fresh list,
 * so no application is remembered between calls.
 */
#include "platform/X11ApplicationRegistry.h"

#include "platform/DesktopEntryIndex.h"
#include "platform/WindowProcess.h"
#include "platform/X11Connection.h"
#include "platform/X11RunningApplication.h"

#include <unistd.h>

#include <climits>
#include <map>
#include <string>

namespace tovrinel {

namespace {

constexpr int drawnIconSize = 36;
constexpr std::uint32_t largestList = 1 << 16;

std::string thisMachine()
{
    char name[HOST_NAME_MAX + 1] {};
    // One byte is left out of the size given, so the zeroed buffer stays terminated even when the
    // name fills it.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

// What decides which application a window belongs to.
struct WindowFacts {
    xcb_window_t window;
    X11Connection::OwnerRequest owner;
    xcb_get_property_cookie_t pid, machine, leader;
};

} // namespace

X11ApplicationRegistry::X11ApplicationRegistry()
    : X11ApplicationRegistry(drawnIconSize, DesktopEntryIndex::standardFolders())
{
}

X11ApplicationRegistry::X11ApplicationRegistry(int iconPixelSize, std::vector<std::filesystem::path> applicationFolders)
    : desktop_(std::make_shared<DesktopEntryIndex>(std::move(applicationFolders)))
    , iconPixelSize_(iconPixelSize)
{
}

X11ApplicationRegistry::~X11ApplicationRegistry() = default;

std::shared_ptr<X11Connection> X11ApplicationRegistry::connection()
{
    // A server that went away may come back (a restarted session); try again on each call.
    if (!x_ || x_->broken())
        x_ = X11Connection::open();
    // Null when no server could be reached; callers then report no applications.
    return x_;
}

std::vector<std::shared_ptr<X11RunningApplication>> X11ApplicationRegistry::applications()
{
    const auto x = connection();
    if (!x)
        return {};
    x->discardEvents();
    desktop_->refreshIfChanged();

    auto& ewmh = x->ewmh();
    const auto clients = x->property(x->requestProperty(x->root(), ewmh._NET_CLIENT_LIST, largestList));
    if (!clients)
        return {};

    // All questions first, then all answers: one round trip to the server for the lot.
    std::vector<WindowFacts> facts;
    for (auto window : clients->values()) {
        facts.push_back({ window, x->requestOwner(window), x->requestProperty(window, ewmh._NET_WM_PID, 1),
            x->requestProperty(window, XCB_ATOM_WM_CLIENT_MACHINE, 256), x->requestProperty(window, x->clientLeaderAtom(), 1) });
    }

    const auto host = thisMachine();
    struct Group {
        std::int32_t pid;
        std::vector<xcb_window_t> windows;
    };
    std::vector<Group> groups;
    // Known processes by pid; unknown ones by their client leader (or window), kept apart.
    std::map<std::pair<bool, std::uint32_t>, std::size_t> groupOf;
    for (const auto& f : facts) {
        const auto owner = x->owner(f.owner);
        const auto pid = x->property(f.pid);
        const auto machine = x->property(f.machine);
        const auto leader = x->property(f.leader);
        // A window that merely lacks a property still gets a reply, whose exists() is false. Only
        // a missing reply drops the window.
        if (!pid || !machine || !leader)
            continue; // the window went away while we asked
        auto name = machine->bytes();
        // Some clients store the closing zero with the name, which would spoil a comparison with
        // the host's name.
        while (!name.empty() && name.back() == '\0')
            name.remove_suffix(1);
        const auto process = windowProcess(owner, pid->exists() ? std::optional(pid->first()) : std::nullopt,
            machine->exists() ? std::optional(name) : std::nullopt, host);
        // An absent or zero leader makes the window its own leader, so unrelated windows without a
        // known process don't fall into one group.
        const std::uint32_t leaderWindow = leader->exists() && leader->first() ? leader->first() : f.window;
        // The flag keeps the two kinds of number apart: process 500 and leader window 500 are
        // different keys.
        const auto key = process > 0 ? std::pair(true, std::uint32_t(process)) : std::pair(false, leaderWindow);
        // The index is used only if the key is new, so groups keep the order of their first
        // windows. Windows 10, 11 and 12 with processes 700, unknown and 700 give { 10, 12 } and {
        // 11 }.
        auto [it, added] = groupOf.emplace(key, groups.size());
        if (added)
            groups.push_back({ process, {} });
        groups[it->second].windows.push_back(f.window);
    }

    std::vector<std::shared_ptr<X11RunningApplication>> apps;
    apps.reserve(groups.size());
    for (auto& group : groups)
        apps.push_back(std::make_shared<X11RunningApplication>(x, desktop_, group.pid, std::move(group.windows), iconPixelSize_));
    return apps;
}

std::vector<RunningApplicationPtr> X11ApplicationRegistry::runningApplications()
{
    auto apps = applications();
    return { apps.begin(), apps.end() };
}

RunningApplicationPtr X11ApplicationRegistry::runningApplication(std::int32_t processIdentifier)
{
    // Groups without a known process carry no positive number, so such a number must not be looked
    // up: it could match any of them.
    if (processIdentifier <= 0)
        return nullptr;
    for (auto& app : applications()) {
        if (app->processIdentifier() == processIdentifier)
            return app->isTerminated() ? nullptr : app;
    }
    return nullptr;
}

} // namespace tovrinel
