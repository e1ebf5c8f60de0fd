/*
 * Opens one xcb connection and splits each question to the server into a sending call that returns
 * at once with a cookie and a reading call that waits for that cookie's reply. A caller can so
 * send many requests before it reads the first answer, and pay one round trip for the lot. open()
 * hands out a connection only after initialise() has filled in the atoms and checked the screen,
 * which root() relies on. Failed replies are reported and come back as nothing. Events have a path
 * of their own: serverTime() may set some aside in held_, and nextEvent() hands those out first.
 */
#include "platform/x11/X11Connection.h"

#include "platform/Diagnostics.h"

#include <cstdlib>
#include <cstring>

namespace tovrinel {

namespace {

// xcb allocates replies with malloc, so they must go back through free, not delete.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> owned(T* reply)
{
    return Reply<T>(reply, &std::free);
}

// xcb_connection_has_error's codes, as xcb.h describes them.
QString connectionError(int code)
{
    switch (code) {
    case XCB_CONN_ERROR:
        return QStringLiteral("the socket failed");
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return QStringLiteral("out of memory");
    case XCB_CONN_CLOSED_PARSE_ERR:
        return QStringLiteral("the display name cannot be parsed");
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return QStringLiteral("the server has no such screen");
    default:
        return QStringLiteral("xcb error %1").arg(code);
    }
}

// A request whose answer is none: a window gone meanwhile is the usual reason.
void reportFailed(const char* request, const xcb_generic_error_t* error)
{
    Diagnostics::report(x11Log, request, [&] {
        if (!error)
            return QStringLiteral("%1 got no reply: the connection is broken").arg(QLatin1String(request));
        return QStringLiteral("%1 failed: X error %2 on resource 0x%3").arg(QLatin1String(request)).arg(error->error_code).arg(error->resource_id, 0, 16);
    });
}

} // namespace

std::shared_ptr<X11Connection> X11Connection::open()
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (const int error = xcb_connection_has_error(c)) {
        Diagnostics::report(x11Log, "connect", [&] {
            return QStringLiteral("cannot connect to the X display \"%1\": %2").arg(Diagnostics::outside(std::getenv("DISPLAY")), connectionError(error));
        });
        // xcb_connect returns an object even when it fails, and that too must be released.
        xcb_disconnect(c);
        return nullptr;
    }
    // From here the destructor closes the connection, so the failure path below needs no
    // disconnect of its own.
    std::shared_ptr<X11Connection> connection(new X11Connection(c, screen));
    if (!connection->initialise()) {
        Diagnostics::report(x11Log, "connect", [&] { return QStringLiteral("the X server has no EWMH atoms or no screen %1, or broke while asked").arg(screen); });
        return nullptr;
    }
    return connection;
}

X11Connection::X11Connection(xcb_connection_t* c, int screen)
    : c_(c)
    , screen_(screen)
{
}

X11Connection::~X11Connection()
{
    // False when the atoms could not be read: the library has already freed its part then, and
    // wiping would free it twice.
    if (ewmhReady_)
        xcb_ewmh_connection_wipe(&ewmh_);
    xcb_disconnect(c_);
}

bool X11Connection::initialise()
{
    const char leader[] = "WM_CLIENT_LEADER";
    // Sent before anything is waited for. The 0 creates the atom if no client has used it yet, and
    // the length, 16, leaves out the terminating null.
    const auto leaderCookie = xcb_intern_atom(c_, 0, sizeof leader - 1, leader);
    xcb_res_query_version_cookie_t versionCookie {};
    // This may wait for the server. The data belongs to the connection and must not be freed.
    const auto* res = xcb_get_extension_data(c_, &xcb_res_id);
    const bool hasRes = res && res->present;
    if (hasRes)
        versionCookie = xcb_res_query_version(c_, 1, 2);

    // On failure the library frees what it allocated itself.
    ewmhReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(c_, &ewmh_), nullptr) != 0;
    if (auto reply = owned(xcb_intern_atom_reply(c_, leaderCookie, nullptr)))
        clientLeader_ = reply->atom;
    if (hasRes) {
        // QueryClientIds came with version 1.2 of the extension: 1.1 leaves ownersKnown_ false,
        // 1.2 and 2.0 set it.
        if (auto version = owned(xcb_res_query_version_reply(c_, versionCookie, nullptr)))
            ownersKnown_ = version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2);
    }
    // root() indexes the screens unchecked, so a number out of range has to fail here.
    return ewmhReady_ && screen_ >= 0 && screen_ < ewmh_.nb_screens && !broken();
}

xcb_get_property_cookie_t X11Connection::requestProperty(xcb_window_t window, xcb_atom_t property, std::uint32_t maxValues)
{
    // The length counts 32-bit units: 1024 reads at most 4096 bytes, and a longer property is cut
    // there.
    return xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxValues);
}

std::optional<X11Property> X11Connection::property(xcb_get_property_cookie_t cookie)
{
    ++repliesAwaited_;
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_get_property_reply(c_, cookie, &error);
    if (!reply)
        reportFailed("GetProperty", error);
    std::free(error);
    if (!reply)
        return std::nullopt;
    // A property that is not set still gets a reply, so it arrives here and not as nullopt.
    return X11Property(reply);
}

X11Connection::OwnerRequest X11Connection::requestOwner(xcb_window_t window)
{
    // The request stays marked as not sent, and owner() then answers nothing without waiting.
    if (!ownersKnown_)
        return {};
    const xcb_res_client_id_spec_t spec { window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID };
    return { xcb_res_query_client_ids(c_, 1, &spec), true };
}

std::optional<std::uint32_t> X11Connection::owner(OwnerRequest request)
{
    if (!request.sent)
        return std::nullopt;
    ++repliesAwaited_;
    xcb_generic_error_t* error = nullptr;
    auto reply = owned(xcb_res_query_client_ids_reply(c_, request.cookie, &error));
    if (!reply)
        reportFailed("X-Resource QueryClientIds", error);
    std::free(error);
    if (!reply)
        return std::nullopt;
    // The length is checked before the value is read, since an entry may carry no word.
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xcb_res_client_id_value_value_length(it.data) >= 1)
            return *xcb_res_client_id_value_value(it.data);
    }
    return std::nullopt;
}

xcb_get_geometry_cookie_t X11Connection::requestGeometry(xcb_drawable_t drawable)
{
    return xcb_get_geometry(c_, drawable);
}

std::optional<xcb_get_geometry_reply_t> X11Connection::geometry(xcb_get_geometry_cookie_t cookie)
{
    ++repliesAwaited_;
    xcb_generic_error_t* error = nullptr;
    auto reply = owned(xcb_get_geometry_reply(c_, cookie, &error));
    if (!reply)
        reportFailed("GetGeometry", error);
    std::free(error);
    if (!reply)
        return std::nullopt;
    // Copied out, because the reply is freed on return.
    return *reply;
}

xcb_get_image_cookie_t X11Connection::requestImage(xcb_drawable_t drawable, std::uint16_t width, std::uint16_t height)
{
    // The rectangle must lie within the drawable, or the server answers with an error and image()
    // gives null; ask for the geometry first.
    return xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0, width, height, ~0u);
}

X11Connection::ImageReply X11Connection::image(xcb_get_image_cookie_t cookie)
{
    ++repliesAwaited_;
    xcb_generic_error_t* error = nullptr;
    ImageReply reply(xcb_get_image_reply(c_, cookie, &error));
    if (!reply)
        reportFailed("GetImage", error);
    std::free(error);
    return reply;
}

xcb_timestamp_t X11Connection::serverTime()
{
    // ICCCM's way: a zero-length append to a property of our own window makes the server
    // send a PropertyNotify that carries its time.
    if (clockWindow_ == XCB_WINDOW_NONE) {
        // Made once, on first use, and kept until the connection closes.
        clockWindow_ = xcb_generate_id(c_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, clockWindow_, root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    xcb_change_property(c_, XCB_PROP_MODE_APPEND, clockWindow_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    // Waiting for an event does not send what is buffered, so without this flush the wait could
    // last forever.
    xcb_flush(c_);
    ++repliesAwaited_;
    while (Event event { xcb_wait_for_event(c_) }) {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        // The mask drops the bit that marks events sent by other clients: 0x9c becomes 0x1c,
        // PropertyNotify.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == clockWindow_)
            return notify->time;
        // Others' news is kept for whoever follows the windows.
        held_.push_back(std::move(event));
    }
    // Reached only when the connection breaks while waiting.
    return XCB_CURRENT_TIME;
}

X11Connection::Event X11Connection::nextEvent()
{
    // Held events arrived before those still queued in xcb, so taking them first, oldest first,
    // keeps the server's order.
    if (!held_.empty()) {
        auto event = std::move(held_.front());
        held_.pop_front();
        return event;
    }
    return Event { xcb_poll_for_event(c_) };
}

void X11Connection::selectEvents(xcb_window_t window, std::uint32_t mask)
{
    // The mask replaces the one this connection had on the window, so pass all wanted kinds
    // together. Nothing is flushed here.
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
}

} // namespace tovrinel
