/*
 * Reads what a window says of itself in two steps: the constructor sends all the requests, and
 * answer() collects the replies. Queries for many windows can thus be made first and answered
 * afterwards, without a round trip for each property. answer() is good for one call, on the
 * connection the query was made with, since a reply can be fetched only once.
 */
#include "platform/x11/X11WindowQuery.h"

#include "platform/linux/Utf8.h"

#include <algorithm>

namespace tovrinel {

namespace {

bool shownInTaskbar(xcb_ewmh_connection_t& ewmh, const X11Property& type, const X11Property& state)
{
    const xcb_atom_t standardTypes[] = { ewmh._NET_WM_WINDOW_TYPE_DESKTOP, ewmh._NET_WM_WINDOW_TYPE_DOCK, ewmh._NET_WM_WINDOW_TYPE_TOOLBAR,
        ewmh._NET_WM_WINDOW_TYPE_MENU, ewmh._NET_WM_WINDOW_TYPE_UTILITY, ewmh._NET_WM_WINDOW_TYPE_SPLASH, ewmh._NET_WM_WINDOW_TYPE_DIALOG,
        ewmh._NET_WM_WINDOW_TYPE_DROPDOWN_MENU, ewmh._NET_WM_WINDOW_TYPE_POPUP_MENU, ewmh._NET_WM_WINDOW_TYPE_TOOLTIP,
        ewmh._NET_WM_WINDOW_TYPE_NOTIFICATION, ewmh._NET_WM_WINDOW_TYPE_COMBO, ewmh._NET_WM_WINDOW_TYPE_DND, ewmh._NET_WM_WINDOW_TYPE_NORMAL };
    // The first type the window names that is one of the standard ones decides, as for the
    // window manager; without one the window is normal.
    const auto types = type.values();
    // The order of the window's own list counts, not that of standardTypes: an unknown type, then
    // DIALOG, then NORMAL makes a dialog, which is kept off the taskbar.
    const auto known = std::find_first_of(types.begin(), types.end(), std::begin(standardTypes), std::end(standardTypes));
    if (known != types.end() && *known != ewmh._NET_WM_WINDOW_TYPE_NORMAL)
        return false;
    const auto states = state.values();
    return std::find(states.begin(), states.end(), ewmh._NET_WM_STATE_SKIP_TASKBAR) == states.end();
}

} // namespace

X11WindowQuery::X11WindowQuery(X11Connection& x, xcb_window_t window)
    : window_(window)
    , owner_(x.requestOwner(window))
    , pid_(x.requestProperty(window, x.ewmh()._NET_WM_PID, 1))
    , machine_(x.requestProperty(window, XCB_ATOM_WM_CLIENT_MACHINE, 256))
    , leader_(x.requestProperty(window, x.clientLeaderAtom(), 1))
    , class_(x.requestProperty(window, XCB_ATOM_WM_CLASS, 1024))
    , type_(x.requestProperty(window, x.ewmh()._NET_WM_WINDOW_TYPE, 64))
    , state_(x.requestProperty(window, x.ewmh()._NET_WM_STATE, 64))
{
}

std::optional<X11WindowQuery::Answer> X11WindowQuery::answer(X11Connection& x)
{
    // Every reply is fetched before any is judged, so an early return leaves none waiting in the
    // connection.
    const auto serverPid = x.owner(owner_);
    const auto pid = x.property(pid_);
    const auto machine = x.property(machine_);
    const auto leader = x.property(leader_);
    const auto wmClass = x.property(class_);
    const auto type = x.property(type_);
    const auto state = x.property(state_);
    // serverPid is not among the conditions: an answer without it is still given.
    if (!pid || !machine || !leader || !wmClass || !type || !state)
        return std::nullopt;

    Answer answer;
    answer.window.id = window_;
    // "instance\0class\0"
    const auto bytes = wmClass->bytes();
    // For "xterm\0XTerm\0" split is 5 and rest starts at 6. Without a null, find() gives npos;
    // capped to the size, it leaves the whole text as the instance and an empty class, where npos
    // + 1 would wrap to 0 and repeat the text as the class.
    const auto split = std::min(bytes.find('\0'), bytes.size());
    const auto rest = bytes.substr(std::min(split + 1, bytes.size()));
    answer.window.instance = validUtf8(bytes.substr(0, split));
    answer.window.windowClass = validUtf8(rest.substr(0, rest.find('\0')));
    answer.window.shownInTaskbar = shownInTaskbar(x.ewmh(), *type, *state);
    answer.serverPid = serverPid;
    // first() gives 0 for an absent property too, so existence is tested apart.
    if (pid->exists())
        answer.netWmPid = pid->first();
    if (machine->exists()) {
        auto name = machine->bytes();
        // Nulls counted in the property's length are cut off: "host\0" becomes "host".
        while (!name.empty() && name.back() == '\0')
            name.remove_suffix(1);
        // Copied, as the view points into a reply that is freed on return.
        answer.clientMachine = std::string(name);
    }
    answer.leader = leader->first(); // 0 (none) when unset
    return answer;
}

} // namespace tovrinel
