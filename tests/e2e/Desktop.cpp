/*
 * Observes and drives an X desktop for the tests in two ways. Window lists, titles, positions,
 * properties and pointer moves go through command-line tools started by run(), whose text output
 * is parsed here. What needs the server's own answer, such as shapes, selections, close requests
 * and pictures, goes through withConnection(), which opens a short-lived xcb connection per call.
 * Nothing is kept between calls, so callers poll with eventually() until the desktop shows what
 * they expect. XTerm adds a real client window that lives as long as its object.
 */
#include "tests/e2e/Desktop.h"

#include "tests/support/XConnection.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/composite.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace tovrinel::test {

namespace Desktop {

// Reads until the pipe ends, so it blocks until the command has closed its output. If the shell
// cannot be started, status is left untouched; callers that check it set it to a failing value
// first.
std::string run(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer;
    size_t read;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), read);
    const int result = pclose(pipe);
    // pclose gives a wait status, not an exit code: a command that exits with 3 is decoded to 3,
    // and one ended by a signal becomes -1.
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

namespace {

// Expects one decimal window id per line, as xdotool prints them; std::stoul throws on a line that
// does not start with a number.
std::vector<Window> windowList(const std::string& output)
{
    std::vector<Window> windows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty())
            windows.push_back(std::stoul(line));
    }
    return windows;
}

// atoi skips the blanks after the label and stops at the first non-digit, so "Width: 122" gives
// 122. A missing label gives 0, hence a window that has gone yields an all-zero Geometry.
int field(const std::string& text, const std::string& label)
{
    const auto at = text.find(label);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + label.size());
}

} // namespace

std::vector<Window> windowsOf(pid_t pid)
{
    return windowList(run("xdotool search --onlyvisible --pid " + std::to_string(pid)));
}

std::optional<Window> windowTitled(const std::string& title)
{
    // The name is a regular expression within single quotes: the anchors keep "Editor" from
    // matching "Editor Window", and a title passed here must hold no quote or pattern character it
    // does not mean.
    const auto windows = windowList(run("xdotool search --onlyvisible --name '^" + title + "$'"));
    if (windows.empty())
        return std::nullopt;
    return windows.front();
}

Geometry geometry(Window window)
{
    const std::string info = run("xwininfo -id " + std::to_string(window));
    return { field(info, "Absolute upper-left X:"), field(info, "Absolute upper-left Y:"), field(info, "Width:"),
        field(info, "Height:") };
}

std::string property(Window window, const std::string& name)
{
    std::string text = run("xprop -id " + std::to_string(window) + " " + name);
    // xprop prints NAME(TYPE) = value. A property that is not set has no " = " in its line and
    // comes back as an empty string.
    const auto at = text.find(" = ");
    text = at == std::string::npos ? std::string() : text.substr(at + 3);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string rootProperty(const std::string& name)
{
    return run("xprop -root " + name);
}

std::optional<Window> activeWindow()
{
    const std::string text = run("xdotool getactivewindow");
    if (text.empty())
        return std::nullopt;
    return std::stoul(text);
}

std::optional<Geometry> boundingShape(Window window)
{
    // xwininfo -shape prints the extents of a window's bounding shape, if it has one.
    const std::string info = run("xwininfo -shape -id " + std::to_string(window));
    const std::regex extents(R"(Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))");
    std::smatch match;
    if (!std::regex_search(info, match, extents))
        return std::nullopt;
    // xwininfo prints size before position, so "122x34+659+0" is reordered to x 659, y 0, width
    // 122, height 34. The pattern allows a minus after the plus for windows that start left of or
    // above the origin.
    return Geometry { std::stoi(match[3]), std::stoi(match[4]), std::stoi(match[1]), std::stoi(match[2]) };
}

namespace {

// Runs the work on a connection of the test's own, with the root of its screen.
template <class Work>
void withConnection(Work work)
{
    // The connection closes when this returns, so work must copy out whatever it needs. Without a
    // connection work is not run, and callers return the default they set beforehand.
    XConnection connection;
    if (connection.ok())
        work(connection, connection.root());
}

} // namespace

Window windowUnderPointer()
{
    // Asked of the server itself: xdotool looks for a managed client and finds none
    // without a window manager.
    Window under = 0;
    withConnection([&](const XConnection& connection, xcb_window_t root) {
        auto* pointer = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
        // child is the direct child of the root that holds the pointer, or 0 when the pointer is
        // over the bare root.
        under = pointer ? pointer->child : 0;
        std::free(pointer);
    });
    return under;
}

Geometry inputShape(Window window)
{
    Geometry extents;
    withConnection([&](const XConnection& connection, xcb_window_t) {
        auto* reply = xcb_shape_get_rectangles_reply(connection,
            xcb_shape_get_rectangles(connection, xcb_window_t(window), XCB_SHAPE_SK_INPUT), nullptr);
        if (!reply)
            return;
        const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
        const int count = xcb_shape_get_rectangles_rectangles_length(reply);
        // Starting from the opposite extremes lets the first rectangle set all four edges.
        // Rectangles 100x20 at 10,0 and 120x10 at 0,20 give left 0, top 0, right 120, bottom 30.
        // With no rectangles the extents stay zero, which means the window takes no pointer input.
        int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (int i = 0; i < count; ++i) {
            left = std::min(left, int(r[i].x));
            top = std::min(top, int(r[i].y));
            right = std::max(right, r[i].x + r[i].width);
            bottom = std::max(bottom, r[i].y + r[i].height);
        }
        if (count > 0)
            extents = { left, top, right - left, bottom - top };
        std::free(reply);
    });
    return extents;
}

bool compositing()
{
    bool owned = false;
    withConnection([&](const XConnection& connection, xcb_window_t) {
        // The selection is named per screen, _NET_WM_CM_S0 for screen 0, so the number must come
        // from the connection in use.
        const std::string name = "_NET_WM_CM_S" + std::to_string(connection.screenNumber());
        auto* reply = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, connection.atom(name)), nullptr);
        owned = reply && reply->owner != XCB_NONE;
        std::free(reply);
    });
    return owned;
}

void askToClose(Window window)
{
    withConnection([&](const XConnection& connection, xcb_window_t) {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = xcb_window_t(window);
        message.type = connection.atom("WM_PROTOCOLS");
        message.data.data32[0] = connection.atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events that client selected.
        xcb_send_event(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    });
}

void movePointer(int x, int y)
{
    run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

void click(int x, int y, int button)
{
    run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " + std::to_string(button));
}

namespace {

// The topmost shown descendant of a window that covers all of it, or the window itself.
xcb_window_t screenSizedDescendant(xcb_connection_t* connection, xcb_window_t window)
{
    auto* outer = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!outer)
        return window;
    // The size of the starting window is kept for the whole descent; every level is measured
    // against it, not against its direct parent.
    const int width = outer->width, height = outer->height;
    std::free(outer);
    for (;;) {
        auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!tree)
            return window;
        xcb_window_t found = XCB_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        // The server lists children from bottom to top, so walking backwards finds the topmost
        // match first. Unmapped children and smaller ones are passed over.
        for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && found == XCB_NONE; --i) {
            auto* attributes = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            auto* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry->x <= 0 && geometry->y <= 0
                && geometry->width >= width && geometry->height >= height)
                found = children[i];
            std::free(attributes);
            std::free(geometry);
        }
        std::free(tree);
        if (found == XCB_NONE)
            return window;
        // Descends into the match and searches again, until a level has no covering child.
        window = found;
    }
}

} // namespace

QImage screenshot()
{
    QImage shot;
    withConnection([&](const XConnection& connection, xcb_window_t root) {
        // Redirected windows are drawn by the compositor into its overlay window; that is
        // what the screen shows. Asking for the overlay maps it only if nobody holds it.
        const bool composited = compositing();
        xcb_window_t source = root;
        if (composited) {
            auto* overlay = xcb_composite_get_overlay_window_reply(connection, xcb_composite_get_overlay_window(connection, root), nullptr);
            if (overlay)
                source = overlay->overlay_win;
            std::free(overlay);
            // Some compositors (mutter) draw into a window of their own inside the overlay.
            source = screenSizedDescendant(connection, source);
        }
        auto* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, source), nullptr);
        if (geometry) {
            auto* image = xcb_get_image_reply(connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, source, 0, 0, geometry->width, geometry->height, ~0u), nullptr);
            // 24-bit depth in 32-bit pixels, as Xvfb keeps them.
            if (image && xcb_get_image_data_length(image) == geometry->width * geometry->height * 4)
                shot = QImage(xcb_get_image_data(image), geometry->width, geometry->height, QImage::Format_RGB32).copy();
            std::free(image);
            std::free(geometry);
        }
        // Pairs with the overlay request above; it has to come after the picture is taken, since
        // source may lie inside the overlay.
        if (composited)
            xcb_composite_release_overlay_window(connection, root);
    });
    return shot;
}

bool isBlack(const QImage& image, int x, int y)
{
    if (!image.valid(x, y))
        return false; // no picture (the server refused it) shows nothing black
    const QColor c = image.pixelColor(x, y);
    // A small tolerance per channel: 23,23,23 is black, 24,0,0 is not.
    return c.red() < 24 && c.green() < 24 && c.blue() < 24;
}

// Not the opposite of isBlack(): a grey such as 40,40,40 is neither, so a half-faded pixel
// satisfies no test that waits for one or the other.
bool isLight(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() > 64 || c.green() > 64 || c.blue() > 64;
}

// The upper bounds are exclusive: x 730 to 745 and y 62 to 88 cover 15 by 26, or 390 pixels. The
// area must lie within the image.
int brightPixels(const QImage& image, int fromX, int toX, int fromY, int toY)
{
    int count = 0;
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x)
            count += qGray(image.pixel(x, y)) > 170;
    return count;
}

} // namespace Desktop

XTerm::XTerm(const std::string& title, const std::string& geometry, const std::string& background)
{
    pid_ = fork();
    if (pid_ == 0) {
        // Text and background share one colour, so the window is a plain field with no glyphs to
        // disturb pixel checks. The sleep keeps it open for up to 600 seconds.
        execlp("xterm", "xterm", "-title", title.c_str(), "-geometry", geometry.c_str(), "-bg", background.c_str(), "-fg",
            background.c_str(), "-e", "sleep", "600", static_cast<char*>(nullptr));
        // Reached only if xterm could not be started; _exit leaves without running the test
        // program's exit handlers in the child.
        _exit(127);
    }
    // Waits for the window to be visible, so that the object can be used at once; window_ stays 0
    // if it never shows.
    eventually([&] {
        window_ = Desktop::windowTitled(title).value_or(0);
        return window_ != 0;
    });
}

XTerm::~XTerm()
{
    // After a failed fork pid_ is -1, and kill(-1) would signal every process the user may signal.
    // The waitpid reaps the child and ensures it has ended before the next test step.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

} // namespace tovrinel::test
