#pragma once

#include "tests/support/Eventually.h"
#include "tests/support/XConnection.h"

#include <xcb/xcb.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrinel::test {

// The test's own view of the display, independent of the code under test.
class TestDisplay {
public:
    TestDisplay();
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    xcb_connection_t* xcb() const { return connection_; }
    xcb_window_t root() const { return connection_.root(); }
    xcb_atom_t atom(std::string_view name);

    std::vector<xcb_window_t> clientList();
    std::vector<xcb_window_t> stacking();
    xcb_window_t activeWindow();
    // The window manager lists these windows and has taken them on (set their WM_STATE). A
    // window id can be in use again right after its window went, so being in the list alone
    // may still mean the window that had the id before.
    bool manages(const std::vector<xcb_window_t>& windows);
    // The listed client window whose WM_CLASS instance is that name; 0 when there is none.
    xcb_window_t clientNamed(std::string_view instance);
    // Waits until the window manager lists a client of that instance name; 0 if it never does.
    xcb_window_t waitForClient(std::string_view instance);
    // Asks the window manager to activate the window, as a pager would.
    void activate(xcb_window_t window);
    // Replaces the window's _NET_WM_ICON, as its client could at any time.
    void setIcon(xcb_window_t window, const std::vector<std::uint32_t>& values);

    struct Fill {
        xcb_rectangle_t area;
        std::uint32_t pixel;
    };
    // A pixmap of the test's own connection, drawn by the server: each fill in turn over a
    // cleared picture. It lasts as long as the display object.
    xcb_pixmap_t pixmap(std::uint8_t depth, std::uint16_t width, std::uint16_t height, const std::vector<Fill>& fills);
    void freePixmap(xcb_pixmap_t pixmap);
    // Replaces the window's WM_HINTS (see wmHints), as its client could at any time.
    void setHints(xcb_window_t window, const std::vector<std::uint32_t>& hints);

    // A round trip: what the test asked before has been done, and the events it caused have
    // gone out to every client that follows them.
    void sync() { connection_.roundTrip(); }

private:
    std::vector<xcb_window_t> windowList(std::string_view property);

    XConnection connection_;
};

// The words of a WM_HINTS property with these flags, icon pixmap and mask (ICCCM 4.1.2.4), as
// xeyes or xterm set theirs.
std::vector<std::uint32_t> wmHints(std::uint32_t flags, xcb_pixmap_t icon, xcb_pixmap_t mask);

// How a window of ForeignWindows is made. Empty fields are left unset; all are set before
// mapping, so that the window manager takes the window on with them.
struct WindowSpec {
    std::string wmClass = {};             // the raw bytes of WM_CLASS, "instance\0class\0"
    std::vector<std::string> types = {};  // _NET_WM_WINDOW_TYPE atom names, in order
    std::vector<std::string> states = {}; // _NET_WM_STATE atom names
    std::vector<std::uint32_t> hints = {}; // WM_HINTS
    std::vector<std::uint32_t> icon = {}; // _NET_WM_ICON
};

// Windows made and mapped by a process of their own (a fork of the test), so that they belong
// to another process than the test, as an application's would. They go when the object goes.
class ForeignWindows {
public:
    explicit ForeignWindows(const std::vector<WindowSpec>& windows);
    ~ForeignWindows();
    ForeignWindows(const ForeignWindows&) = delete;
    ForeignWindows& operator=(const ForeignWindows&) = delete;

    // The process that made the windows (the X server's record of their client).
    pid_t owner() const { return owner_; }
    const std::vector<xcb_window_t>& windows() const { return windows_; }

    // The owner process ends while a child of it keeps the connection, and so the windows,
    // open. Reaped, it leaves no trace in /proc; otherwise it stays a zombie until the object
    // goes.
    void endOwnerKeepingWindows(bool reap);

private:
    pid_t owner_ = -1;
    bool reaped_ = false;
    int control_ = -1;
    std::vector<xcb_window_t> windows_;
};

} // namespace tovrinel::test
