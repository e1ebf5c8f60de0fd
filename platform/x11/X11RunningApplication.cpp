/*
 * Answers for one process from the windows and the process id handed over at construction, and
 * turns to the server only for what may have changed since. Name and icon are looked for in the
 * stored windows and the desktop entry that matches them, and the first hit wins, so the order of
 * the windows counts. isActive() first brings the shared client list up to date, then compares
 * ids. activate() reads the stacking list and the windows' existence together, and sends its
 * request for the topmost window left.
 */
#include "platform/x11/X11RunningApplication.h"

#include "platform/linux/ProcessWatch.h"
#include "platform/xdg/DesktopEntryIndex.h"
#include "platform/xdg/ThemeIcons.h"
#include "platform/x11/X11ClientList.h"
#include "platform/x11/X11Connection.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace tovrinel {

namespace {

constexpr std::uint32_t largestList = 1 << 16;

bool contains(const std::vector<xcb_window_t>& windows, xcb_window_t window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

} // namespace

X11RunningApplication::X11RunningApplication(std::shared_ptr<X11Connection> x, std::shared_ptr<X11ClientList> clients,
    std::shared_ptr<const DesktopEntryIndex> desktop, std::shared_ptr<ThemeIcons> icons, std::int32_t pid,
    std::vector<X11ClientWindow> windows, int iconPixelSize)
    : x_(std::move(x))
    , clients_(std::move(clients))
    , desktop_(std::move(desktop))
    , icons_(std::move(icons))
    , pid_(pid)
    , process_(pid > 0 ? std::make_unique<ProcessWatch>(pid) : nullptr)
    , windows_(std::move(windows))
    , iconPixelSize_(iconPixelSize)
{
}

X11RunningApplication::~X11RunningApplication() = default;

ActivationPolicy X11RunningApplication::activationPolicy() const
{
    if (pid_ <= 0 || pid_ == ::getpid())
        return ActivationPolicy::accessory;
    const bool shown = std::any_of(windows_.begin(), windows_.end(), [](const X11ClientWindow& w) { return w.shownInTaskbar; });
    return shown ? ActivationPolicy::regular : ActivationPolicy::accessory;
}

bool X11RunningApplication::isTerminated() const
{
    // process_ is null for an id of 0 or less, so the id has to be tested first; such an entry
    // never counts as ended.
    return pid_ > 0 && process_->hasEnded();
}

X11RunningApplication::RootView X11RunningApplication::rootPropertyWithLiveWindows(xcb_atom_t property, std::uint32_t maxValues) const
{
    // The window manager may still name a window that was just destroyed, so the windows'
    // existence is asked in the same round trip.
    const auto cookie = x_->requestProperty(x_->root(), property, maxValues);
    std::vector<xcb_get_property_cookie_t> existence;
    // No data is asked for, as the reply alone counts: a window without WM_CLASS still gets one, a
    // destroyed window gets an error instead.
    for (const auto& window : windows_)
        existence.push_back(x_->requestProperty(window.id, XCB_ATOM_WM_CLASS, 0));
    RootView view { x_->property(cookie), {} };
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        if (x_->property(existence[i]))
            view.liveWindows.push_back(windows_[i].id);
    }
    return view;
}

bool X11RunningApplication::isActive() const
{
    // Nothing is asked of the server unless its events said the picture changed.
    clients_->catchUp(iconPixelSize_);
    const auto active = clients_->activeWindow();
    return active != XCB_WINDOW_NONE && std::any_of(windows_.begin(), windows_.end(), [&](const X11ClientWindow& w) { return w.id == active; });
}

std::shared_ptr<const DesktopEntry> X11RunningApplication::desktopEntry() const
{
    for (const auto& window : windows_) {
        if (auto entry = desktop_->find(window.instance, window.windowClass))
            return entry;
    }
    return nullptr;
}

std::optional<std::string> X11RunningApplication::localizedName() const
{
    if (const auto entry = desktopEntry())
        return std::string(entry->localizedName(DesktopEntry::messagesLocale()));
    // Both names of one window are tried before the next window: the instance of the first beats
    // the class of the second.
    for (const auto& window : windows_) {
        if (!window.windowClass.empty())
            return window.windowClass;
        if (!window.instance.empty())
            return window.instance;
    }
    return std::nullopt;
}

ImagePtr X11RunningApplication::icon() const
{
    // The kind of icon is the outer loop, so a later window's own icon beats an earlier window's
    // hints picture: if the first has only hintsIcon and the second has icon, the second's icon is
    // returned.
    for (const auto source : { &X11ClientWindow::icon, &X11ClientWindow::hintsIcon }) {
        for (const auto& window : windows_) {
            if (window.*source)
                return window.*source;
        }
    }
    if (const auto entry = desktopEntry())
        return icons_->icon(entry->icon, iconPixelSize_);
    return nullptr;
}

// True means that the request went out, not that the window came forward: the window manager
// decides that.
bool X11RunningApplication::activate(unsigned)
{
    auto& ewmh = x_->ewmh();
    const auto [stacking, live] = rootPropertyWithLiveWindows(ewmh._NET_CLIENT_LIST_STACKING, largestList);
    if (!stacking)
        return false;
    // Bottom to top: the last of ours is the one the user saw last.
    const auto order = stacking->values();
    // With 5, 8, 3, 9 in the list and 5 and 8 alive and ours, the search from the end stops at 8.
    const auto topmost = std::find_if(order.rbegin(), order.rend(), [&](xcb_window_t w) { return contains(live, w); });
    if (topmost == order.rend())
        return false;
    xcb_ewmh_request_change_active_window(&ewmh, x_->screenNumber(), *topmost, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, x_->serverTime(), XCB_WINDOW_NONE);
    return xcb_flush(x_->xcb()) > 0;
}

} // namespace tovrinel
