#pragma once

#include "platform/x11/X11Property.h"

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>

namespace tovrinel {

// Our own connection to the X server of $DISPLAY with the EWMH atoms, shared by the
// registry and the entries it hands out. Every reply is checked: a window that went away
// answers nothing rather than an error in the event queue.
class X11Connection {
public:
    // Null when there is no display or no server answers.
    static std::shared_ptr<X11Connection> open();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    bool broken() const { return xcb_connection_has_error(c_) != 0; }
    xcb_connection_t* xcb() const { return c_; }
    xcb_ewmh_connection_t& ewmh() { return ewmh_; }
    int screenNumber() const { return screen_; }
    xcb_window_t root() const { return ewmh_.screens[screen_]->root; }
    xcb_atom_t clientLeaderAtom() const { return clientLeader_; }

    xcb_get_property_cookie_t requestProperty(xcb_window_t window, xcb_atom_t property, std::uint32_t maxValues = 1024);
    // Nothing when the window no longer exists.
    std::optional<X11Property> property(xcb_get_property_cookie_t cookie);

    struct OwnerRequest {
        xcb_res_query_client_ids_cookie_t cookie {};
        bool sent = false;
    };
    // Asks the server which local process owns the window's client connection.
    OwnerRequest requestOwner(xcb_window_t window);
    // Nothing when the server does not know (a client from another machine, or a server
    // without the resource extension).
    std::optional<std::uint32_t> owner(OwnerRequest request);

    // The size and depth of a drawable; nothing when there is no such drawable.
    xcb_get_geometry_cookie_t requestGeometry(xcb_drawable_t drawable);
    std::optional<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_cookie_t cookie);

    struct FreeReply {
        void operator()(void* reply) const { std::free(reply); }
    };
    using ImageReply = std::unique_ptr<xcb_get_image_reply_t, FreeReply>;
    // All of a drawable's pixels in the server's Z format for its depth; null when it is gone.
    xcb_get_image_cookie_t requestImage(xcb_drawable_t drawable, std::uint16_t width, std::uint16_t height);
    ImageReply image(xcb_get_image_cookie_t cookie);

    // The server's time now, for requests that must carry a real timestamp.
    xcb_timestamp_t serverTime();

    struct FreeEvent {
        void operator()(xcb_generic_event_t* event) const { std::free(event); }
    };
    using Event = std::unique_ptr<xcb_generic_event_t, FreeEvent>;
    // The next event (or error of an unchecked request) that has arrived, without waiting;
    // null when there is none.
    Event nextEvent();
    int fileDescriptor() const { return xcb_get_file_descriptor(c_); }
    // Asks the server for events of these kinds on the window; an error if it is gone.
    void selectEvents(xcb_window_t window, std::uint32_t mask);

    // How many replies were waited for so far: none means no round trip to the server.
    std::uint64_t repliesAwaited() const { return repliesAwaited_; }

private:
    X11Connection(xcb_connection_t* c, int screen);
    bool initialise();

    xcb_connection_t* c_;
    int screen_;
    xcb_ewmh_connection_t ewmh_ {};
    bool ewmhReady_ = false;
    xcb_atom_t clientLeader_ = XCB_ATOM_NONE;
    bool ownersKnown_ = false;
    xcb_window_t clockWindow_ = XCB_WINDOW_NONE;
    std::deque<Event> held_; // events that arrived while serverTime() waited for its own
    std::uint64_t repliesAwaited_ = 0;
};

} // namespace tovrinel
