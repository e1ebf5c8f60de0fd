/*
 * Listens in on the native events Qt receives and emits changed() for those that concern the
 * screen configuration. The filter is installed only when both a connection and a root were found,
 * and a root_ other than 0 tells the destructor that there may be one to remove. Events are not
 * merged: a change that arrives as several events gives several signals.
 */
#include "platform/x11/X11ScreenChangeWatch.h"

#include "platform/x11/X11MainMonitor.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace tovrinel {

X11ScreenChangeWatch::X11ScreenChangeWatch(QObject* parent)
    : QObject(parent)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    connection_ = x11->connection();
    root_ = x11Root();
    if (root_ == 0)
        return;
    // Qt asks for both kinds on the root itself; asking again would replace its own mask.
    if (const auto* randr = xcb_get_extension_data(connection_, &xcb_randr_id); randr && randr->present)
        randrEvents_ = randr->first_event;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11ScreenChangeWatch::~X11ScreenChangeWatch()
{
    if (root_ != 0)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11ScreenChangeWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event that a client sent with SendEvent; it is no part of the type.
    const int type = event->response_type & 0x7f;
    if (type == XCB_CONFIGURE_NOTIFY) {
        if (reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == root_)
            emit changed();
    } else if (randrEvents_ >= 0
        && (type == randrEvents_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrEvents_ + XCB_RANDR_NOTIFY)) {
        // The server assigns RandR's first code: if it is 89, codes 89 and 90 lead here.
        emit changed();
    }
    return false; // Qt follows the same events for its screens
}

} // namespace tovrinel
