/*
 * Gives tests an X client of their own to inspect and change the display, and windows that belong
 * to another process. TestDisplay makes a round trip after drawing or changing a property, so
 * other connections find the work done. ForeignWindows forks an owner that sends back a count and
 * the window ids through one pipe, then blocks on a second, where a byte is an order and end of
 * file means stop. The windows live as long as some process holds the owner's X connection.
 */
#include "tests/platform/X11Peers.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace tovrinel::test {

namespace {

// Waits for the server once per name. The 0 lets it create an atom that does not exist yet; a
// failed request gives XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t* c, std::string_view name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void setAtoms(xcb_connection_t* c, xcb_window_t window, std::string_view property, const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    std::vector<xcb_atom_t> atoms;
    for (const auto& name : names)
        atoms.push_back(intern(c, name));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, property), XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()), atoms.data());
}

void setWords(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::vector<std::uint32_t>& words)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 32, std::uint32_t(words.size()), words.data());
}

// All size bytes through read or write, across short transfers and interruptions.
template<typename Io, typename Byte>
bool transferAll(Io io, int fd, Byte* bytes, std::size_t size)
{
    // A pipe may pass on fewer bytes than asked: 12 wanted and 8 moved leaves 4 for the next turn.
    // End of file, a result of 0, counts as failure, which is how a reader notices that the other
    // side is gone.
    while (size > 0) {
        const auto n = io(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size) { return transferAll(::write, fd, static_cast<const char*>(data), size); }
bool readAll(int fd, void* data, std::size_t size) { return transferAll(::read, fd, static_cast<char*>(data), size); }

// The forked owner: makes the windows on a connection of its own, reports their ids, then
// waits for orders. Never returns.
[[noreturn]] void ownWindows(const std::vector<WindowSpec>& specs, int report, int control)
{
    // Connecting after the fork makes this process the windows' client. Every way out is _exit, so
    // exit handlers and buffered output copied from the test do not run a second time.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        ::_exit(1);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<xcb_window_t> windows;
    for (const auto& spec : specs) {
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 200, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        if (!spec.wmClass.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                std::uint32_t(spec.wmClass.size()), spec.wmClass.data());
        setAtoms(c, window, "_NET_WM_WINDOW_TYPE", spec.types);
        setAtoms(c, window, "_NET_WM_STATE", spec.states);
        if (!spec.hints.empty())
            setWords(c, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, spec.hints);
        if (!spec.icon.empty())
            setWords(c, window, intern(c, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, spec.icon);
        xcb_map_window(c, window);
        windows.push_back(window);
    }
    // A client's requests are handled in order, so this reply proves the windows exist before
    // their ids are reported. It does not prove that the window manager has taken them on;
    // manages() answers that.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // all of it done
    const auto count = std::uint32_t(windows.size());
    // The count goes first so that the reader knows how much follows: 3 windows make 4 bytes, then
    // 12.
    if (!writeAll(report, &count, sizeof count) || !writeAll(report, windows.data(), count * sizeof(xcb_window_t)))
        ::_exit(1);
    ::close(report);

    char order = 0;
    while (readAll(control, &order, 1)) {
        if (order != 'e')
            continue;
        // A child keeps the connection until the test lets go of it; this process ends.
        if (::fork() == 0) {
            // The child shares the connection's descriptor, so the server sees no disconnect when
            // the owner exits. It also has the control pipe's read end, so closing the test's end
            // stops it too.
            while (readAll(control, &order, 1)) {
            }
            ::_exit(0);
        }
        ::_exit(0);
    }
    ::_exit(0);
}

} // namespace

// Both ids go in whatever the flags say, so a test can build words that its flags do not announce:
// wmHints(4, 7, 9) gives 4, 1, 1, 7, 0, 0, 0, 9, 0.
std::vector<std::uint32_t> wmHints(std::uint32_t flags, xcb_pixmap_t icon, xcb_pixmap_t mask)
{
    // Flags, input, initial state, icon pixmap, icon window, icon x and y, icon mask, group.
    return { flags, 1, 1, icon, 0, 0, 0, mask, 0 };
}

TestDisplay::TestDisplay()
{
    if (!connection_.ok())
        throw std::runtime_error("no X display; run inside tests/harness/with-desktop");
}

xcb_atom_t TestDisplay::atom(std::string_view name) { return connection_.atom(name); }

std::vector<xcb_window_t> TestDisplay::windowList(std::string_view property)
{
    // Reads up to 65536 words. The value length comes in bytes, hence the division by 4; a missing
    // property has format 0 and gives an empty list.
    auto* reply = xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, connection_.root(), atom(property), XCB_ATOM_WINDOW, 0, 1 << 16), nullptr);
    std::vector<xcb_window_t> windows;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        windows.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return windows;
}

std::vector<xcb_window_t> TestDisplay::clientList() { return windowList("_NET_CLIENT_LIST"); }
std::vector<xcb_window_t> TestDisplay::stacking() { return windowList("_NET_CLIENT_LIST_STACKING"); }

xcb_window_t TestDisplay::activeWindow()
{
    const auto active = windowList("_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

bool TestDisplay::manages(const std::vector<xcb_window_t>& windows)
{
    const auto clients = clientList();
    const auto wmState = atom("WM_STATE");
    // A destroyed window gives no reply, and one without WM_STATE a reply of another type, so both
    // count as not managed. An empty argument gives true.
    return std::all_of(windows.begin(), windows.end(), [&](xcb_window_t window) {
        if (std::count(clients.begin(), clients.end(), window) != 1)
            return false;
        auto* reply = xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, wmState, wmState, 0, 2), nullptr);
        const bool managed = reply && reply->type == wmState;
        std::free(reply);
        return managed;
    });
}

xcb_window_t TestDisplay::clientNamed(std::string_view instance)
{
    for (auto window : clientList()) {
        auto* reply = xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
        std::string_view bytes;
        if (reply && reply->format == 8)
            bytes = { static_cast<const char*>(xcb_get_property_value(reply)), std::size_t(xcb_get_property_value_length(reply)) };
        // The instance ends at the first zero byte, or at the end if there is none. bytes points
        // into the reply, so the comparison must come before the free.
        const bool match = bytes.substr(0, bytes.find('\0')) == instance;
        std::free(reply);
        if (match)
            return window;
    }
    return 0;
}

xcb_window_t TestDisplay::waitForClient(std::string_view instance)
{
    xcb_window_t window = 0;
    eventually([&] { return (window = clientNamed(instance)) != 0 && manages({ window }); });
    return window;
}

void TestDisplay::activate(xcb_window_t window)
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // from a pager
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The window manager listens on the root with these masks, so the message goes there and not
    // to the window. Nothing here waits for the result: a test has to watch activeWindow() for the
    // change.
    xcb_send_event(connection_, 0, connection_.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

void TestDisplay::setIcon(xcb_window_t window, const std::vector<std::uint32_t>& values)
{
    setWords(connection_, window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, values);
    connection_.roundTrip(); // done before the test reads it
}

xcb_pixmap_t TestDisplay::pixmap(std::uint8_t depth, std::uint16_t width, std::uint16_t height, const std::vector<Fill>& fills)
{
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth, pixmap, connection_.root(), width, height);
    const xcb_gcontext_t gc = xcb_generate_id(connection_);
    // A new pixmap's contents are undefined, so it is wiped to 0 first. The graphics context is
    // made from the pixmap itself because it can only draw on drawables of the same depth, which
    // the caller chooses.
    std::uint32_t clear = 0;
    xcb_create_gc(connection_, gc, pixmap, XCB_GC_FOREGROUND, &clear);
    const xcb_rectangle_t all { 0, 0, width, height };
    xcb_poly_fill_rectangle(connection_, pixmap, gc, 1, &all);
    for (const auto& fill : fills) {
        xcb_change_gc(connection_, gc, XCB_GC_FOREGROUND, &fill.pixel);
        xcb_poly_fill_rectangle(connection_, pixmap, gc, 1, &fill.area);
    }
    xcb_free_gc(connection_, gc);
    connection_.roundTrip();
    return pixmap;
}

void TestDisplay::freePixmap(xcb_pixmap_t pixmap)
{
    xcb_free_pixmap(connection_, pixmap);
    connection_.roundTrip();
}

void TestDisplay::setHints(xcb_window_t window, const std::vector<std::uint32_t>& hints)
{
    setWords(connection_, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, hints);
    connection_.roundTrip();
}

ForeignWindows::ForeignWindows(const std::vector<WindowSpec>& windows)
{
    int report[2], control[2];
    if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(control, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipes");
    owner_ = ::fork();
    if (owner_ < 0)
        throw std::runtime_error("cannot fork");
    // Descriptors 0 to 2 stay open, with the two pipe ends the owner needs. With report on 5 and 6
    // and control on 7 and 8, low is 6 and high is 7: the calls close 3 to 5 and everything from 8
    // up, while the middle range, 7 to 6, is back to front and closes nothing.
    if (owner_ == 0) {
        // Nothing of the test's may stay open here: another owner's control pipe held by this
        // process would keep that owner waiting for an end that never comes.
        const int low = std::min(report[1], control[0]), high = std::max(report[1], control[0]);
        ::close_range(3, unsigned(low - 1), 0);
        ::close_range(unsigned(low + 1), unsigned(high - 1), 0);
        ::close_range(unsigned(high + 1), ~0u, 0);
        ownWindows(windows, report[1], control[0]);
    }
    ::close(report[1]);
    ::close(control[0]);
    control_ = control[1];
    std::uint32_t count = 0;
    // The test has closed its own copy of the write end, so an owner that dies early shows up as
    // end of file instead of an endless wait.
    if (readAll(report[0], &count, sizeof count)) {
        windows_.resize(count);
        if (!readAll(report[0], windows_.data(), count * sizeof(xcb_window_t)))
            windows_.clear();
    }
    ::close(report[0]);
    if (windows_.size() != windows.size())
        throw std::runtime_error("the window owner did not make its windows");
}

ForeignWindows::~ForeignWindows()
{
    ::close(control_);
    // Closing control_ first is what ends a waiting owner; the other way round this would block.
    // Once reaped, the pid may belong to another process, so it is not waited for again.
    if (!reaped_)
        ::waitpid(owner_, nullptr, 0);
}

void ForeignWindows::endOwnerKeepingWindows(bool reap)
{
    // The owner forks the child that keeps the connection before it exits, so the windows are
    // still held when the wait below returns. control_ stays open, since closing it would end that
    // child.
    writeAll(control_, "e", 1);
    siginfo_t info {};
    // Waits for the end; only a reaping wait removes the zombie.
    ::waitid(P_PID, id_t(owner_), &info, WEXITED | (reap ? 0 : WNOWAIT));
    reaped_ = reap;
}

} // namespace tovrinel::test
