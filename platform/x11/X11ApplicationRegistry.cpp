/*
 * Groups the X server's windows into one application object per process and keeps the result until
 * the client list's generation changes. applications() first goes through connection(), which
 * opens or reopens the server connection and makes the client list, then refreshes the desktop
 * entries and lets the client list catch up before comparing generations. The icon callback is
 * stored here because it must be passed on to each new client list as well as to the theme icons.
 */
#include "platform/x11/X11ApplicationRegistry.h"

#include "platform/xdg/DesktopEntryIndex.h"
#include "platform/x11/X11ClientList.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RunningApplication.h"

#include "platform/xdg/ThemeIcons.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace tovrinel {

namespace {

// The size in points that iconPixelSize() corresponds to; desktopEntryIcon() scales other sizes
// from it.
constexpr int drawnIconSize = 36;

int scaledIconSize()
{
    // Without a GUI application or a screen the ratio is taken as 1. A ratio of 1.5 gives 54
    // pixels.
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* screen = app ? QGuiApplication::primaryScreen() : nullptr;
    return int(std::lround(drawnIconSize * (screen ? screen->devicePixelRatio() : 1.0)));
}

} // namespace

X11ApplicationRegistry::X11ApplicationRegistry()
    : X11ApplicationRegistry(nullptr, nullptr)
{
}

// Either argument may be null: the connection is then opened on first use, and the entries come
// from the standard folders. An icon size of 0 means that it is worked out from the primary screen
// at each call.
X11ApplicationRegistry::X11ApplicationRegistry(std::shared_ptr<X11Connection> connection, std::shared_ptr<DesktopEntryIndex> applications)
    : x_(std::move(connection))
    , desktop_(applications ? std::move(applications) : std::make_shared<DesktopEntryIndex>(DesktopEntryIndex::standardFolders()))
    , icons_(ThemeIcons::ofTheDesktop())
    , iconPixelSize_(0)
{
}

// A positive icon size is used as given and the screen is not consulted.
X11ApplicationRegistry::X11ApplicationRegistry(int iconPixelSize, std::vector<std::filesystem::path> applicationFolders)
    : desktop_(std::make_shared<DesktopEntryIndex>(std::move(applicationFolders)))
    , icons_(ThemeIcons::ofTheDesktop())
    , iconPixelSize_(iconPixelSize)
{
}

X11ApplicationRegistry::~X11ApplicationRegistry()
{
    // The entries made may keep the client list beyond this registry.
    if (clients_)
        clients_->setOnIconDecoded({});
}

// There may be no client list yet; connection() hands it decoded_ when it makes one.
void X11ApplicationRegistry::onIconDecoded(std::function<void()> decoded)
{
    decoded_ = std::move(decoded);
    icons_->setOnDecoded(decoded_);
    if (clients_)
        clients_->setOnIconDecoded(decoded_);
}

bool X11ApplicationRegistry::iconsDecoded() const
{
    return icons_->isIdle() && (!clients_ || clients_->iconsDecoded());
}

X11Connection* X11ApplicationRegistry::connection()
{
    // A server that went away may come back (a restarted session); try again on each call.
    if (!x_ || x_->broken()) {
        // Application objects handed out earlier may still hold the old list, so its callback is
        // removed before this reference goes.
        if (clients_)
            clients_->setOnIconDecoded({});
        clients_.reset();
        // Emptying the applications also forces a rebuild, even if the new list's generation
        // happens to equal builtFrom_.
        apps_.clear();
        x_ = X11Connection::open();
    }
    if (x_ && !clients_) {
        clients_ = std::make_shared<X11ClientList>(x_);
        clients_->setOnIconDecoded(decoded_);
    }
    return x_.get();
}

const std::vector<std::shared_ptr<X11RunningApplication>>& X11ApplicationRegistry::applications()
{
    // With no connection apps_ is already empty, because connection() clears it before trying to
    // open one.
    if (!connection())
        return apps_;
    refreshEntries();
    const int iconSize = iconPixelSize();
    // Has to run before the generation is read, or the comparison would use the state from before
    // this call.
    clients_->catchUp(iconSize);
    if (!apps_.empty() && clients_->generation() == builtFrom_)
        return apps_;
    builtFrom_ = clients_->generation();

    struct Group {
        std::int32_t pid;
        std::vector<X11ClientWindow> windows;
    };
    std::vector<Group> groups;
    // Known processes by pid; unknown ones by their client leader (or window), kept apart.
    std::map<std::pair<bool, std::uint32_t>, std::size_t> groupOf;
    for (auto& client : clients_->clients()) {
        // A window without a leader stands as its own.
        const std::uint32_t leader = client.leader != XCB_WINDOW_NONE ? client.leader : client.window.id;
        // The flag keeps the two kinds of number apart: process 4242 and leader window 4242 are
        // different keys. The map holds indexes into `groups`, which stays in the order the
        // clients were listed.
        const auto key = client.pid > 0 ? std::pair(true, std::uint32_t(client.pid)) : std::pair(false, leader);
        auto [it, added] = groupOf.emplace(key, groups.size());
        if (added)
            groups.push_back({ client.pid, {} });
        groups[it->second].windows.push_back(std::move(client.window));
    }

    apps_.clear();
    apps_.reserve(groups.size());
    // A rebuild makes new objects; earlier ones live on for as long as someone holds them.
    for (auto& group : groups)
        apps_.push_back(std::make_shared<X11RunningApplication>(x_, clients_, desktop_, icons_, group.pid, std::move(group.windows), iconSize));
    return apps_;
}

int X11ApplicationRegistry::iconPixelSize() const
{
    return iconPixelSize_ > 0 ? iconPixelSize_ : scaledIconSize();
}

void X11ApplicationRegistry::refreshEntries()
{
    // Called on each listing and icon request, so the icons are told to forget only when the
    // entries have changed.
    if (desktop_->refreshIfChanged())
        icons_->forget();
}

ImagePtr X11ApplicationRegistry::desktopEntryIcon(std::string_view desktopEntry, double points)
{
    if (desktopEntry.empty())
        return nullptr;
    refreshEntries();
    const auto entry = desktop_->find(desktopEntry, desktopEntry);
    if (!entry || entry->icon.empty())
        return nullptr;
    // With iconPixelSize() at 54, a request for 18 points gives 54 × 18 / 36 = 27 pixels. Very
    // small requests are held to 1.
    const int pixels = std::max(1, int(std::lround(iconPixelSize() * points / drawnIconSize)));
    return icons_->icon(entry->icon, pixels);
}

std::vector<RunningApplicationPtr> X11ApplicationRegistry::runningApplications()
{
    const auto& apps = applications();
    // The returned vector holds its own shared pointers, so a later rebuild of apps_ does not
    // disturb it.
    return { apps.begin(), apps.end() };
}

RunningApplicationPtr X11ApplicationRegistry::runningApplication(std::int32_t processIdentifier)
{
    // Windows of unknown process have no positive id, so such a lookup could only match an
    // arbitrary one.
    if (processIdentifier <= 0)
        return nullptr;
    for (auto& app : applications()) {
        if (app->processIdentifier() == processIdentifier)
            return app->isTerminated() ? nullptr : app;
    }
    return nullptr;
}

std::uint64_t X11ApplicationRegistry::repliesAwaited() const
{
    // Looks at the present connection without opening one, unlike the listing calls.
    return x_ ? x_->repliesAwaited() : 0;
}

} // namespace tovrinel
