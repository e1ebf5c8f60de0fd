#include "platform/x11/X11ScreenClaim.h"

#include "platform/x11/X11Connection.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace tovrinel {

namespace {

template<typename T>
std::unique_ptr<T, decltype(&std::free)> owned(T* reply)
{
    return { reply, &std::free };
}

xcb_window_t ownerOf(xcb_connection_t* c, xcb_atom_t selection)
{
    const auto reply = owned(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether the process whose connection made the window has ended: the server closes a
// client only once it notices the hang-up, so an island that was just killed, or quit, may
// still own the selection a moment. Nothing is known of a client from another machine.
bool ownerHasEnded(X11Connection& connection, xcb_window_t window)
{
    const auto pid = connection.owner(connection.requestOwner(window));
    return pid && *pid > 0 && ::kill(pid_t(*pid), 0) != 0 && errno == ESRCH;
}

// Waits, at most until the deadline, for the server to destroy the window.
void waitUntilGone(X11Connection& connection, xcb_window_t window, std::chrono::steady_clock::time_point deadline)
{
    xcb_connection_t* c = connection.xcb();
    connection.selectEvents(window, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // Selected first, then looked at: a window destroyed in between is not waited for.
    if (!connection.geometry(connection.requestGeometry(window)))
        return;
    for (;;) {
        while (auto event = connection.nextEvent()) {
            const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get());
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY && destroyed->window == window)
                return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || connection.broken())
            return;
        xcb_flush(c);
        pollfd ready { connection.fileDescriptor(), POLLIN, 0 };
        ::poll(&ready, 1, int(left.count()));
    }
}

} // namespace

X11ScreenClaim::X11ScreenClaim(Result result, std::shared_ptr<X11Connection> connection)
    : result_(result)
    , connection_(std::move(connection))
{
}

X11ScreenClaim::~X11ScreenClaim() = default;
X11ScreenClaim::X11ScreenClaim(X11ScreenClaim&&) noexcept = default;
X11ScreenClaim& X11ScreenClaim::operator=(X11ScreenClaim&&) noexcept = default;

X11ScreenClaim X11ScreenClaim::claim(const std::string& name)
{
    auto connection = X11Connection::open();
    if (!connection)
        return { Result::noServer, nullptr };
    xcb_connection_t* c = connection->xcb();
    const std::string selection = "_" + name + "_S" + std::to_string(connection->screenNumber());
    const auto atomReply = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, selection.size(), selection.data()), nullptr));
    if (!atomReply)
        return { Result::noServer, nullptr };
    const xcb_atom_t atom = atomReply->atom;

    // The owner: an unmapped window of our own, with our process id for whoever asks.
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection->root(), -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_ewmh_set_wm_pid(&connection->ewmh(), window, std::uint32_t(::getpid()));
    xcb_timestamp_t time = connection->serverTime();

    // Held across the look and the take, so two islands starting together cannot both win.
    const auto take = [&] {
        xcb_grab_server(c);
        xcb_window_t owner = ownerOf(c, atom);
        if (owner == XCB_WINDOW_NONE) {
            xcb_set_selection_owner(c, window, atom, time);
            owner = ownerOf(c, atom);
        }
        xcb_ungrab_server(c);
        return owner;
    };
    xcb_window_t owner = take();
    // An island that has ended gives way once the server has let it go (it destroys the
    // owner window then); one that still runs, or is not ours to know, does not.
    if (owner != window && !connection->broken() && ownerHasEnded(*connection, owner)) {
        waitUntilGone(*connection, owner, std::chrono::steady_clock::now() + std::chrono::seconds(2));
        time = connection->serverTime();
        owner = take();
    }
    if (connection->broken())
        return { Result::noServer, nullptr };
    if (owner != window) {
        X11ScreenClaim held { Result::heldByAnother, nullptr };
        std::uint32_t pid = 0;
        if (xcb_ewmh_get_wm_pid_reply(&connection->ewmh(), xcb_ewmh_get_wm_pid(&connection->ewmh(), owner), &pid, nullptr))
            held.holder_ = pid;
        return held;
    }
    xcb_flush(c);
    while (connection->nextEvent()) {
    }
    return { Result::claimed, std::move(connection) };
}

} // namespace tovrinel
