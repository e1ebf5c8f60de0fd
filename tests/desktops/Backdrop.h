#pragma once

#include "tests/support/XConnection.h"

#include <xcb/xcb.h>

#include <chrono>
#include <optional>

namespace tovrinel::test {

// A white window of the test's own that fills the screen (fullscreen under a window
// manager) and reports the clicks that reach it: the window beneath the island.
class Backdrop {
public:
    Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    xcb_window_t window() const { return window_; }
    // Withdraws the window, as a client that closes it does (ICCCM), and whether the
    // manager has let it go; then maps it again, fullscreen from the start.
    void withdraw();
    bool withdrawn();
    void mapFullscreen();
    // Whether the manager has taken the window in (framed it and given it WM_STATE) and says
    // it is fullscreen: before that its geometry is the client's own.
    bool managedFullscreen();
    // Where the next button press landed, in root coordinates, if one comes in time.
    struct Press {
        int x = 0;
        int y = 0;
    };
    std::optional<Press> nextPress(std::chrono::milliseconds margin = std::chrono::seconds(5));
    // Drops the presses that came so far.
    void forgetPresses();

private:
    XConnection connection_;
    xcb_window_t window_ = 0;
    xcb_window_t root_ = 0;
};

} // namespace tovrinel::test
