/*
 * Keeps the last point at which the pointer left one window, by watching Qt's native X events as
 * they go past. The constructor looks up the opcode that marks XInput events and installs the
 * object as a filter; without an X connection it does neither, and the point stays empty. Each
 * leave event for the window then overwrites the point, which is not cleared when the pointer
 * comes back.
 */
#include "platform/x11/X11LeavePosition.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tovrinel {

namespace {

// An XInput 2 Enter or Leave event as xcb hands it over: its full sequence number inserted
// after the first 32 bytes. Fixed point 16.16 coordinates.
struct XiCrossing {
    uint8_t responseType;
    uint8_t extension;
    uint16_t sequence;
    uint32_t length;
    uint16_t eventType;
    uint16_t device;
    uint32_t time;
    uint16_t source;
    uint8_t mode;
    uint8_t detail;
    uint32_t root;
    uint32_t event;
    uint32_t child;
    uint32_t fullSequence;
    int32_t rootX;
    int32_t rootY;
    int32_t eventX;
    int32_t eventY;
};
// 48 bytes on the wire and the 4 inserted ones: the length check and the copy in the filter both
// count on this.
static_assert(sizeof(XiCrossing) == 52);

constexpr uint16_t xiLeave = 8;

} // namespace

X11LeavePosition::X11LeavePosition(unsigned window)
    : window_(window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const char name[] = "XInputExtension";
    if (auto* extension = xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr)) {
        if (extension->present)
            xinput_ = extension->major_opcode;
        std::free(extension);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11LeavePosition::~X11LeavePosition()
{
    // At shutdown the application may be gone already. Removing a filter that was never installed
    // does nothing.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11LeavePosition::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int type = event->response_type & 0x7f;
    if (type == XCB_LEAVE_NOTIFY) {
        const auto* leave = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
        if (leave->event == window_)
            last_ = QPoint(leave->event_x, leave->event_y);
    } else if (type == XCB_GE_GENERIC && xinput_ >= 0) {
        // The length field counts 4-byte units past the first 32 bytes, without the inserted
        // sequence number: 32 + 4 * 4 = 48 = 52 - 4, so a length of 4 or more passes.
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        // Short events of another kind are never read past their end.
        if (generic->extension == xinput_ && generic->event_type == xiLeave && 32 + 4 * size_t(generic->length) >= sizeof(XiCrossing) - 4) {
            XiCrossing leave;
            std::memcpy(&leave, event, sizeof leave);
            // The shift rounds down, below zero too: 10.5 (0x000A8000) gives 10, and -0.5 gives
            // -1.
            if (leave.event == window_)
                last_ = QPoint(leave.eventX >> 16, leave.eventY >> 16);
        }
    }
    // Qt still gets the event, whether or not it was used here.
    return false;
}

} // namespace tovrinel
