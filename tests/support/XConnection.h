#pragma once

#include <xcb/xcb.h>

#include <string_view>

namespace tovrinel::test {

// A connection of the test's own to the display in DISPLAY, with the root of its screen.
// It hangs up only after the server has answered a request sent after everything else: a
// server that notices the hang-up before it has read the socket closes the client and drops
// the requests it had not read yet (a close request, a move, a property).
class XConnection {
public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Whether the display could be opened; the other members need it.
    bool ok() const { return screen_ != nullptr; }
    xcb_connection_t* get() const { return connection_; }
    operator xcb_connection_t*() const { return connection_; }
    const xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_ ? screen_->root : xcb_window_t(XCB_NONE); }
    int screenNumber() const { return number_; }

    xcb_atom_t atom(std::string_view name) const;
    // Waits until the server has handled every request sent so far.
    void roundTrip() const;

private:
    xcb_connection_t* connection_;
    int number_ = 0;
    const xcb_screen_t* screen_ = nullptr;
};

} // namespace tovrinel::test
