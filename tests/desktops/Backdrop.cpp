/*
 * Puts a screen-sized window on the X server and reads back what the window manager made of it and
 * where clicks landed. The constructor sets the properties that describe the window before mapping
 * it; later, withdraw, a wait on withdrawn and mapFullscreen present it again as a new window.
 * Everything runs over one connection, so nextPress and forgetPresses take events from the same
 * queue, and an event taken by one is gone for the other.
 */
#include "tests/desktops/Backdrop.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>

namespace tovrinel::test {

Backdrop::Backdrop()
{
    const xcb_screen_t* screen = connection_.screen();
    root_ = screen->root;
    window_ = xcb_generate_id(connection_);
    // The values must follow the order of their mask bits: background pixel first, then event
    // mask. Without the button mask no click would be reported here.
    const uint32_t values[] = { screen->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS };
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, screen->width_in_pixels,
        screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
        values);
    const std::string title = "backdrop";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
        uint32_t(title.size()), title.data());
    // Takes the focus when asked (ICCCM input hint), named like any client.
    const uint32_t hints[9] = { 1, 1 };
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    const char windowClass[] = "backdrop\0Backdrop";
    // WM_CLASS holds two null-terminated strings, so the size counts both terminators: 9 + 9 = 18
    // bytes.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof windowClass,
        windowClass);
    mapFullscreen();
}

void Backdrop::mapFullscreen()
{
    // Written before the map, because a manager reads the initial state from this property when
    // the window asks to be mapped. It is set again on each call, since a manager may remove it on
    // withdrawal.
    const xcb_atom_t fullscreen = connection_.atom("_NET_WM_STATE_FULLSCREEN");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, connection_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1,
        &fullscreen);
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
}

void Backdrop::withdraw()
{
    xcb_unmap_window(connection_, window_);
    // ICCCM asks for this synthetic event besides the unmap: a window that was already unmapped
    // produces no real one, and the manager would not learn of the withdrawal.
    xcb_unmap_notify_event_t unmap {};
    unmap.response_type = XCB_UNMAP_NOTIFY;
    unmap.event = root_;
    unmap.window = window_;
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&unmap));
    xcb_flush(connection_);
}

bool Backdrop::withdrawn()
{
    // The manager drops WM_STATE, or sets it to WithdrawnState (0), once it lets go.
    const xcb_atom_t wmState = connection_.atom("WM_STATE");
    auto* reply = xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window_, wmState, wmState, 0, 2), nullptr);
    // A missing property or a failed reply counts as withdrawn, so this is also true before a
    // manager has first taken the window in.
    bool gone = true;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        gone = *static_cast<const uint32_t*>(xcb_get_property_value(reply)) == 0;
    std::free(reply);
    return gone;
}

bool Backdrop::managedFullscreen()
{
    auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr);
    // A manager that frames the window gives it a new parent, so one still directly under the root
    // is not yet taken in.
    const bool framed = tree && tree->parent != root_;
    std::free(tree);
    if (!framed || withdrawn())
        return false;
    const xcb_atom_t fullscreen = connection_.atom("_NET_WM_STATE_FULLSCREEN");
    auto* reply = xcb_get_property_reply(connection_,
        xcb_get_property(connection_, 0, window_, connection_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four, so 8 bytes are two states.
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            found = found || states[i] == fullscreen;
    }
    std::free(reply);
    return found;
}

std::optional<Backdrop::Press> Backdrop::nextPress(std::chrono::milliseconds margin)
{
    // A fixed deadline, so other events that arrive meanwhile do not prolong the wait.
    const auto end = std::chrono::steady_clock::now() + margin;
    for (;;) {
        // The queue is emptied before poll, which watches only the socket and would not wake for
        // events xcb has already read.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit marks events sent by a client; masking it off lets those count as well.
            const bool press = (event->response_type & 0x7f) == XCB_BUTTON_PRESS;
            Press at;
            if (press) {
                const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
                at = { e->root_x, e->root_y };
            }
            std::free(event);
            if (press)
                return at;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // A broken connection ends the wait here, as its socket could make poll return at once
        // over and over.
        if (left.count() <= 0 || xcb_connection_has_error(connection_))
            return std::nullopt;
        pollfd fd { xcb_get_file_descriptor(connection_), POLLIN, 0 };
        // The result is not needed: after data, a timeout or a signal the loop checks the queue
        // and the deadline again.
        poll(&fd, 1, int(left.count()));
    }
}

void Backdrop::forgetPresses()
{
    // Drops queued events of every kind without waiting; a press that arrives later is left for
    // nextPress.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        std::free(event);
}

} // namespace tovrinel::test
