/*
 * Asks the server, over Qt's own connection, for the present size of the first screen's root and
 * scales it to Qt's logical pixels. It blocks until the reply is there.
 */
#include "platform/x11/X11RootGeometry.h"

#include "platform/Diagnostics.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tovrinel {

std::optional<QRect> x11RootGeometry()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!roots.rem)
        return std::nullopt;
    // Asked, not taken from the connection's setup: that holds the size at connection time.
    auto* reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, roots.data->root), nullptr);
    if (!reply) {
        Diagnostics::report(x11Log, "GetGeometry", [] { return QStringLiteral("GetGeometry of the root got no reply: no root to hang the island from"); });
        return std::nullopt;
    }
    // Cut off, not rounded: 2560 device pixels at a ratio of 1.5 give 1706. A size that comes down
    // to 0 is reported as nothing below.
    const double ratio = qGuiApp->devicePixelRatio();
    const QRect root(0, 0, int(reply->width / ratio), int(reply->height / ratio));
    std::free(reply);
    if (root.isEmpty())
        return std::nullopt;
    return root;
}

} // namespace tovrinel
