/*
 * Answers questions about one application from its windows' X11 properties, its desktop entry and
 * /proc. The process and window list are fixed at construction, while the answers are read anew on
 * each call, so a window may be gone by then; a missing reply is how the methods notice. Where
 * several windows are asked, requests mostly go out together before the first reply is awaited.
 * Name and icon fall back on the desktop entry found through the window classes.
 */
#include "platform/X11RunningApplication.h"

#include "platform/DesktopEntryIndex.h"
#include "platform/NetWmIcon.h"
#include "platform/SmallFile.h"
#include "platform/ThemeIcon.h"
#include "platform/Utf8.h"
#include "platform/X11Connection.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace tovrinel {

namespace {

// Enough for one 1024 × 1024 picture with smaller ones beside it.
constexpr std::uint32_t largestIcon = 1 << 20;
constexpr std::uint32_t largestList = 1 << 16;

bool contains(const std::vector<xcb_window_t>& windows, xcb_window_t window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

} // namespace

X11RunningApplication::X11RunningApplication(std::shared_ptr<X11Connection> x, std::shared_ptr<const DesktopEntryIndex> desktop,
    std::int32_t pid, std::vector<xcb_window_t> windows, int iconPixelSize)
    : x_(std::move(x))
    , desktop_(std::move(desktop))
    , pid_(pid)
    , windows_(std::move(windows))
    , iconPixelSize_(iconPixelSize)
{
}

X11RunningApplication::Presence X11RunningApplication::presence(xcb_get_property_cookie_t typeCookie, xcb_get_property_cookie_t stateCookie) const
{
    auto& ewmh = x_->ewmh();
    const auto type = x_->property(typeCookie);
    const auto state = x_->property(stateCookie);
    // Both replies are taken before this test, so neither is left waiting when the other is
    // missing.
    if (!type || !state)
        return Presence::gone;
    const xcb_atom_t standardTypes[] = { ewmh._NET_WM_WINDOW_TYPE_DESKTOP, ewmh._NET_WM_WINDOW_TYPE_DOCK, ewmh._NET_WM_WINDOW_TYPE_TOOLBAR,
        ewmh._NET_WM_WINDOW_TYPE_MENU, ewmh._NET_WM_WINDOW_TYPE_UTILITY, ewmh._NET_WM_WINDOW_TYPE_SPLASH, ewmh._NET_WM_WINDOW_TYPE_DIALOG,
        ewmh._NET_WM_WINDOW_TYPE_DROPDOWN_MENU, ewmh._NET_WM_WINDOW_TYPE_POPUP_MENU, ewmh._NET_WM_WINDOW_TYPE_TOOLTIP,
        ewmh._NET_WM_WINDOW_TYPE_NOTIFICATION, ewmh._NET_WM_WINDOW_TYPE_COMBO, ewmh._NET_WM_WINDOW_TYPE_DND, ewmh._NET_WM_WINDOW_TYPE_NORMAL };
    // The first type the window names that is one of the standard ones decides, as for the
    // window manager; without one the window is normal.
    const auto types = type->values();
    // Types outside the list are passed over: a window naming an unlisted type, then DIALOG, then
    // NORMAL counts as a dialog and is off the taskbar.
    const auto known = std::find_first_of(types.begin(), types.end(), std::begin(standardTypes), std::end(standardTypes));
    if (known != types.end() && *known != ewmh._NET_WM_WINDOW_TYPE_NORMAL)
        return Presence::offTaskbar;
    const auto states = state->values();
    const bool skipped = std::find(states.begin(), states.end(), ewmh._NET_WM_STATE_SKIP_TASKBAR) != states.end();
    return skipped ? Presence::offTaskbar : Presence::onTaskbar;
}

ActivationPolicy X11RunningApplication::activationPolicy() const
{
    // The program itself and windows without a known process never count as regular applications,
    // whatever their windows say.
    if (pid_ <= 0 || pid_ == ::getpid())
        return ActivationPolicy::accessory;
    auto& ewmh = x_->ewmh();
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    for (auto window : windows_)
        cookies.emplace_back(x_->requestProperty(window, ewmh._NET_WM_WINDOW_TYPE), x_->requestProperty(window, ewmh._NET_WM_STATE));
    // Every reply is collected, also after the answer is known, so none is left waiting.
    auto best = Presence::gone;
    // One window on the taskbar is enough to make the application regular. This needs Presence to
    // be ordered gone, offTaskbar, onTaskbar.
    for (auto [type, state] : cookies)
        best = std::max(best, presence(type, state));
    switch (best) {
    case Presence::onTaskbar: return ActivationPolicy::regular;
    case Presence::offTaskbar: return ActivationPolicy::accessory;
    case Presence::gone: break;
    }
    // Reached when no window is left, or there was none to ask.
    return ActivationPolicy::prohibited;
}

bool X11RunningApplication::isTerminated() const
{
    // Without a process number there is nothing to look up in /proc, so the application counts as
    // running.
    if (pid_ <= 0)
        return false;
    const auto stat = readSmallFile("/proc/" + std::to_string(pid_) + "/stat");
    if (!stat)
        return true;
    // "pid (command) state ...": the command may itself hold parentheses and spaces.
    const auto close = stat->rfind(')');
    // The state stands two characters after the last parenthesis: in "42 (a) b) S 1" that skips
    // the space and finds S. Text that ends before it counts as terminated.
    if (close == std::string::npos || close + 2 >= stat->size())
        return true;
    const char state = (*stat)[close + 2];
    // A zombie still has its folder in /proc although the program has ended.
    return state == 'Z' || state == 'X';
}

X11RunningApplication::RootView X11RunningApplication::rootPropertyWithLiveWindows(xcb_atom_t property, std::uint32_t maxValues) const
{
    // The window manager may still name a window that was just destroyed, so the windows'
    // existence is asked in the same round trip.
    const auto cookie = x_->requestProperty(x_->root(), property, maxValues);
    std::vector<xcb_get_property_cookie_t> existence;
    for (auto window : windows_)
        existence.push_back(x_->requestProperty(window, XCB_ATOM_WM_CLASS, 0));
    // Zero values were asked of WM_CLASS because only the reply matters: a window without a class
    // still answers, a destroyed one does not.
    RootView view { x_->property(cookie), {} };
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        if (x_->property(existence[i]))
            view.liveWindows.push_back(windows_[i]);
    }
    return view;
}

bool X11RunningApplication::isActive() const
{
    const auto [active, live] = rootPropertyWithLiveWindows(x_->ewmh()._NET_ACTIVE_WINDOW, 1);
    // The active window must be one of ours that still exists; a stale name left on the root
    // window doesn't count.
    return active && active->exists() && contains(live, active->first());
}

std::vector<X11RunningApplication::WindowClass> X11RunningApplication::windowClasses() const
{
    std::vector<xcb_get_property_cookie_t> cookies;
    for (auto window : windows_)
        cookies.push_back(x_->requestProperty(window, XCB_ATOM_WM_CLASS));
    std::vector<WindowClass> classes;
    for (auto cookie : cookies) {
        const auto property = x_->property(cookie);
        if (!property || property->bytes().empty())
            continue;
        // "instance\0class\0"
        const auto bytes = property->bytes();
        // Both positions are held to the size, since substr throws beyond it and npos + 1 would
        // wrap to 0. "xterm\0XTerm\0" splits at 5 into xterm and XTerm; text without a zero is all
        // instance, with an empty class.
        const auto split = std::min(bytes.find('\0'), bytes.size());
        const auto rest = bytes.substr(std::min(split + 1, bytes.size()));
        classes.push_back({ validUtf8(bytes.substr(0, split)), validUtf8(rest.substr(0, rest.find('\0'))) });
    }
    return classes;
}

std::shared_ptr<const DesktopEntry> X11RunningApplication::desktopEntry(const std::vector<WindowClass>& classes) const
{
    // The windows' order decides: the first class that has an entry wins.
    for (const auto& c : classes) {
        if (auto entry = desktop_->find(c.instance, c.windowClass))
            return entry;
    }
    return nullptr;
}

std::optional<std::string> X11RunningApplication::localizedName() const
{
    const auto classes = windowClasses();
    if (const auto entry = desktopEntry(classes))
        return entry->localizedName(DesktopEntry::messagesLocale());
    // Without a desktop entry the class is preferred to the instance, window by window.
    for (const auto& c : classes) {
        if (!c.windowClass.empty())
            return c.windowClass;
        if (!c.instance.empty())
            return c.instance;
    }
    return std::nullopt;
}

ImagePtr X11RunningApplication::icon() const
{
    // Icons can be large, so windows are asked one at a time and the search ends at the first
    // usable picture.
    for (auto window : windows_) {
        const auto property = x_->property(x_->requestProperty(window, x_->ewmh()._NET_WM_ICON, largestIcon));
        if (!property)
            continue;
        if (auto image = netWmIcon(property->values(), iconPixelSize_))
            return image;
    }
    if (const auto entry = desktopEntry(windowClasses()))
        return themeIcon(entry->icon, iconPixelSize_);
    return nullptr;
}

bool X11RunningApplication::activate(unsigned)
{
    auto& ewmh = x_->ewmh();
    const auto [stacking, live] = rootPropertyWithLiveWindows(ewmh._NET_CLIENT_LIST_STACKING, largestList);
    if (!stacking)
        return false;
    // Bottom to top: the last of ours is the one the user saw last.
    const auto order = stacking->values();
    // Searching from the top, a stacking of 7, 3, 9, 4 with our live windows 3 and 9 gives 9.
    const auto topmost = std::find_if(order.rbegin(), order.rend(), [&](xcb_window_t w) { return contains(live, w); });
    if (topmost == order.rend())
        return false;
    xcb_ewmh_request_change_active_window(&ewmh, x_->screenNumber(), *topmost, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, x_->serverTime(), XCB_WINDOW_NONE);
    // True means that the request was sent; the window manager still decides whether to activate
    // the window.
    return xcb_flush(x_->xcb()) > 0;
}

} // namespace tovrinel
