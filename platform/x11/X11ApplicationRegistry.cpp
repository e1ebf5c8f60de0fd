#include "platform/x11/X11ApplicationRegistry.h"

#include "platform/xdg/DesktopEntryIndex.h"
#include "platform/x11/WindowProcess.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RunningApplication.h"
#include "platform/x11/X11WindowQuery.h"

#include <QGuiApplication>
#include <QScreen>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <map>
#include <string>

namespace tovrinel {

namespace {

constexpr int drawnIconSize = 36;
constexpr std::uint32_t largestList = 1 << 16;

int scaledIconSize()
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* screen = app ? QGuiApplication::primaryScreen() : nullptr;
    return int(std::lround(drawnIconSize * (screen ? screen->devicePixelRatio() : 1.0)));
}

std::string thisMachine()
{
    char name[HOST_NAME_MAX + 1] {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace

X11ApplicationRegistry::X11ApplicationRegistry()
    : X11ApplicationRegistry(0, DesktopEntryIndex::standardFolders())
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
    std::vector<X11WindowQuery> queries;
    for (auto window : clients->values())
        queries.emplace_back(*x, window);

    const auto host = thisMachine();
    struct Group {
        std::int32_t pid;
        std::vector<X11ClientWindow> windows;
    };
    std::vector<Group> groups;
    // Known processes by pid; unknown ones by their client leader (or window), kept apart.
    std::map<std::pair<bool, std::uint32_t>, std::size_t> groupOf;
    for (auto& query : queries) {
        auto answer = query.answer(*x);
        if (!answer)
            continue; // the window went away while we asked
        const auto pid = windowProcess(answer->serverPid, answer->netWmPid, answer->clientMachine, host);
        const std::uint32_t leader = answer->leader != XCB_WINDOW_NONE ? answer->leader : answer->window.id;
        const auto key = pid > 0 ? std::pair(true, std::uint32_t(pid)) : std::pair(false, leader);
        auto [it, added] = groupOf.emplace(key, groups.size());
        if (added)
            groups.push_back({ pid, {} });
        groups[it->second].windows.push_back(std::move(answer->window));
    }

    const int iconSize = iconPixelSize_ > 0 ? iconPixelSize_ : scaledIconSize();
    std::vector<std::shared_ptr<X11RunningApplication>> apps;
    apps.reserve(groups.size());
    for (auto& group : groups)
        apps.push_back(std::make_shared<X11RunningApplication>(x, desktop_, group.pid, std::move(group.windows), iconSize));
    return apps;
}

std::vector<RunningApplicationPtr> X11ApplicationRegistry::runningApplications()
{
    auto apps = applications();
    return { apps.begin(), apps.end() };
}

RunningApplicationPtr X11ApplicationRegistry::runningApplication(std::int32_t processIdentifier)
{
    if (processIdentifier <= 0)
        return nullptr;
    for (auto& app : applications()) {
        if (app->processIdentifier() == processIdentifier)
            return app->isTerminated() ? nullptr : app;
    }
    return nullptr;
}

} // namespace tovrinel
