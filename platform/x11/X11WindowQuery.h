#pragma once

#include "platform/x11/X11ClientWindow.h"
#include "platform/x11/X11Connection.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tovrinel {

// The questions the registry asks of one client window. They are sent when the query is made
// and answered later, so that the questions for every window travel in one round trip.
class X11WindowQuery {
public:
    X11WindowQuery(X11Connection& x, xcb_window_t window);

    struct Answer {
        X11ClientWindow window;
        std::optional<std::uint32_t> serverPid; // the X server's record of its client
        std::optional<std::uint32_t> netWmPid;
        std::optional<std::string> clientMachine;
        xcb_window_t leader = XCB_WINDOW_NONE; // WM_CLIENT_LEADER
    };
    // Every reply is collected; nothing when the window went away before it was asked.
    std::optional<Answer> answer(X11Connection& x);

private:
    xcb_window_t window_;
    X11Connection::OwnerRequest owner_;
    xcb_get_property_cookie_t pid_, machine_, leader_, class_, type_, state_;
};

} // namespace tovrinel
