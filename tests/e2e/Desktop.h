#pragma once

#include "tests/support/Eventually.h"

#include <QImage>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tovrinel::test {

// The private desktop the harness started, driven through its ordinary X tools.
namespace Desktop {

using Window = unsigned long;

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Runs a shell command; its standard output, and its exit status if asked for.
std::string run(const std::string& command, int* status = nullptr);

// The visible top-level windows of a process, or with that exact title.
std::vector<Window> windowsOf(pid_t pid);
std::optional<Window> windowTitled(const std::string& title);

Geometry geometry(Window window); // on the root, from xwininfo
std::string property(Window window, const std::string& name); // xprop's text after " = "
std::string rootProperty(const std::string& name);
std::optional<Window> activeWindow();
// The bounding shape's extents, or nothing when the window has no bounding shape.
std::optional<Geometry> boundingShape(Window window);
// The input shape's extents: where the window takes the pointer.
Geometry inputShape(Window window);
// The top-level window that takes the pointer where it is (with a window manager, a frame).
Window windowUnderPointer();
// Whether a compositing manager owns the screen's _NET_WM_CM_S selection.
bool compositing();
// Asks the window's client to close it, as a window manager's close button does.
void askToClose(Window window);

void movePointer(int x, int y);
void click(int x, int y, int button = 1);

// What the screen shows: with a compositing manager, its composite overlay window, else the
// root window.
QImage screenshot();

// Whether a pixel is the island's black, or clearly not black (a lighter window or the
// background showing through).
bool isBlack(const QImage& image, int x, int y);
bool isLight(const QImage& image, int x, int y);
// How many pixels of the area are bright: text and symbols on the island's black.
int brightPixels(const QImage& image, int fromX, int toX, int fromY, int toY);

} // namespace Desktop

// A real X client for the island to sit over: an xterm with a title, a colour and a place.
// Closed with the object.
class XTerm {
public:
    XTerm(const std::string& title, const std::string& geometry, const std::string& background = "white");
    ~XTerm();
    XTerm(const XTerm&) = delete;
    XTerm& operator=(const XTerm&) = delete;

    Desktop::Window window() const { return window_; }

private:
    pid_t pid_ = -1;
    Desktop::Window window_ = 0;
};

} // namespace tovrinel::test
