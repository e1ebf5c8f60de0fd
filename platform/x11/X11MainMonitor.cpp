/*
 * Picks one monitor of an X screen by asking the server over Qt's own connection, and returns with
 * it the rectangles it was picked from. x11MainMonitor gets the root from x11Root, lets
 * listedMonitor fill the list and choose, then appends the root's rectangle, which also stands in
 * when no monitor was chosen. The calls wait for the server's replies, and nothing is kept here
 * between them.
 */
#include "platform/x11/X11MainMonitor.h"

#include <QGuiApplication>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace tovrinel {

namespace {

xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// Only the size is divided: with a ratio of 2, a 3840x2160 monitor at x = 3840 becomes 1920x1080,
// still at x = 3840.
QRect toGlobal(int x, int y, int width, int height)
{
    const double ratio = qGuiApp->devicePixelRatio();
    return { x, y, int(std::lround(width / ratio)), int(std::lround(height / ratio)) };
}

// The primary monitor, else the first; every listed one goes to `all`.
std::optional<QRect> listedMonitor(xcb_connection_t* connection, xcb_window_t root, std::vector<QRect>& all)
{
    // xcb caches this answer and keeps ownership of it, so it is not freed, unlike the replies.
    const auto* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return std::nullopt;
    // The 1 asks for active monitors only.
    const ReplyPtr<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
    if (!monitors)
        return std::nullopt;
    std::optional<QRect> primary;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const auto* monitor = it.data;
        if (monitor->width == 0 || monitor->height == 0)
            continue;
        all.push_back(toGlobal(monitor->x, monitor->y, monitor->width, monitor->height));
        // Should several be flagged primary, the first one counts; the loop goes on, as the list
        // has to be complete.
        if (monitor->primary && !primary)
            primary = all.back();
    }
    if (primary)
        return primary;
    return all.empty() ? std::nullopt : std::optional(all.front());
}

} // namespace

std::uint32_t x11Root()
{
    xcb_connection_t* connection = qtConnection();
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (!connection || !xcb_parse_display(nullptr, &host, &display, &screen))
        return XCB_WINDOW_NONE;
    std::free(host);
    // The screen number ends the display name: ":0.1" gives 1, so the loop steps once, to the
    // second root. A number past the last screen runs the iterator out and gives no window.
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; roots.rem && screen > 0; --screen)
        xcb_screen_next(&roots);
    return roots.rem ? roots.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

std::optional<X11MainMonitor> x11MainMonitor()
{
    xcb_connection_t* connection = qtConnection();
    const xcb_window_t root = x11Root();
    if (!connection || root == XCB_WINDOW_NONE)
        return std::nullopt;
    std::vector<QRect> configuration;
    const auto monitor = listedMonitor(connection, root, configuration);
    // Asked, not taken from the connection's setup: that holds the size at connection time.
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr));
    const QRect whole = geometry ? toGlobal(0, 0, geometry->width, geometry->height) : QRect();
    // Added even when the geometry request failed, then as an empty rectangle, so the last entry
    // is always the root's. A listed monitor is still returned in that case.
    configuration.push_back(whole);
    if (monitor)
        return X11MainMonitor { *monitor, true, std::move(configuration) };
    return whole.isEmpty() ? std::nullopt : std::optional(X11MainMonitor { whole, false, std::move(configuration) });
}

} // namespace tovrinel
