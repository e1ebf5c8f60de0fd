// Waits until a private desktop's window manager or compositing manager is ready, as a
// client sees it: a manager has published its _NET_SUPPORTING_WM_CHECK window (which names
// itself) and takes in a window mapped after that, a compositor owns _NET_WM_CM_S<screen>.
// Follows the root's properties, the selection's owner and the window's through events, so
// it answers as soon as the manager is there.
//
//   tovrinel-desktop-ready wm|compositor SECONDS    exit 0 when ready, 1 when not in time
#include "tests/support/XConnection.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <poll.h>
#include <string>

using tovrinel::test::XConnection;

namespace {

xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t value = XCB_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&value, xcb_get_property_value(reply), 4);
    std::free(reply);
    return value;
}

bool managerReady(xcb_connection_t* c, xcb_window_t root, xcb_atom_t check)
{
    const xcb_window_t child = windowProperty(c, root, check);
    return child != XCB_NONE && windowProperty(c, child, check) == child;
}

bool compositorReady(xcb_connection_t* c, xcb_atom_t selection)
{
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

// Whether the manager holds the window: framed it, or gave it a WM_STATE other than
// withdrawn (i3 gives none to a window it keeps hidden behind a fullscreen one, but frames
// it).
bool held(xcb_connection_t* c, xcb_window_t window, xcb_window_t root, xcb_atom_t wmState)
{
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const bool framed = tree && tree->parent != root;
    std::free(tree);
    if (framed)
        return true;
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, wmState, 0, 2), nullptr);
    const bool has = reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4
        && *static_cast<const uint32_t*>(xcb_get_property_value(reply)) != 0;
    std::free(reply);
    return has;
}

// Follows the probe's events until `done` holds or the time is up.
bool waitFor(xcb_connection_t* c, std::chrono::steady_clock::time_point until, const std::function<bool()>& done)
{
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c))
            return false;
        xcb_flush(c);
        pollfd fd { xcb_get_file_descriptor(c), POLLIN, 0 };
        poll(&fd, 1, int(left.count())); // the reparenting or the property's change wakes it
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
    }
    return true;
}

// Whether the manager takes in a window mapped now. One that names its check window before
// it manages anything (openbox) never takes in a window mapped in between, so one not taken
// in within a second is replaced by a new one.
bool takesWindowsIn(const XConnection& c, const xcb_screen_t* screen, std::chrono::steady_clock::time_point deadline)
{
    const xcb_atom_t wmState = c.atom("WM_STATE");
    for (;;) {
        const xcb_window_t probe = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 64, 64, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "tovrinel-desktop-ready";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof name - 1, name);
        xcb_map_window(c, probe);
        const auto retry = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(1));
        const bool taken = waitFor(c, retry, [&] { return held(c, probe, screen->root, wmState); });
        if (taken) {
            // Withdrawn as a client withdraws a window (ICCCM), and gone only once the
            // manager has let it go: nothing of it is left in the manager's hands.
            xcb_unmap_window(c, probe);
            xcb_unmap_notify_event_t unmap {};
            unmap.response_type = XCB_UNMAP_NOTIFY;
            unmap.event = screen->root;
            unmap.window = probe;
            xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                reinterpret_cast<const char*>(&unmap));
            waitFor(c, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(2)),
                [&] { return !held(c, probe, screen->root, wmState); });
        }
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        if (taken)
            return true;
        if (std::chrono::steady_clock::now() >= deadline || xcb_connection_has_error(c))
            return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "wm") != 0 && std::strcmp(argv[1], "compositor") != 0)) {
        std::fprintf(stderr, "usage: tovrinel-desktop-ready wm|compositor SECONDS\n");
        return 2;
    }
    const bool wm = std::strcmp(argv[1], "wm") == 0;
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(std::atof(argv[2])));

    const XConnection c;
    if (!c.ok())
        return 1;
    const xcb_window_t root = c.root();

    const xcb_atom_t check = c.atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t selection = c.atom("_NET_WM_CM_S" + std::to_string(c.screenNumber()));
    // Listen first, then look: a change between the two is not missed.
    if (wm) {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    } else {
        std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(c, root, selection, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    }
    // The check window may carry its property a moment after the root names it: each
    // event is a reason to look again.
    auto ready = [&] { return wm ? managerReady(c, root, check) : compositorReady(c, selection); };
    while (!ready()) {
        xcb_flush(c);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return 1;
        pollfd fd { xcb_get_file_descriptor(c), POLLIN, 0 };
        // A bounded wait: a check window that names itself raises no event on the root.
        poll(&fd, 1, int(std::min<long long>(left.count(), 100)));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
        if (xcb_connection_has_error(c))
            return 1;
    }
    if (wm && !takesWindowsIn(c, c.screen(), deadline))
        return 1;
    return 0;
}
