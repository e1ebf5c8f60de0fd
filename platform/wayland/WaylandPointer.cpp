/*
 * Follows the seat's pointer over one surface and reports its moves, buttons and vertical
 * scrolling through events_. The wl_pointer comes and goes with the seat's capability. position_
 * holds a value only while the pointer is over the followed surface, and the motion, button and
 * scroll handlers rely on it, since those events name no surface. Entering also sets the cursor,
 * whose theme and surface are made on first need and then kept.
 */
#include "platform/wayland/WaylandPointer.h"

#include "platform/wayland/WaylandConnection.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <linux/input-event-codes.h>

namespace tovrinel {

namespace {
constexpr int cursorSize = 24;
}

struct WaylandPointer::Listeners {
    static WaylandPointer& self(void* data) { return *static_cast<WaylandPointer*>(data); }
    // Wayland's fixed-point numbers count in 256ths: a raw 2560 is 10.0.
    static QPointF point(wl_fixed_t x, wl_fixed_t y) { return { wl_fixed_to_double(x), wl_fixed_to_double(y) }; }
    static void moved(WaylandPointer& pointer, std::optional<QPointF> at)
    {
        // Stored before the callback runs, so position_ and the reported place agree; an empty
        // value reports that the pointer has left.
        pointer.position_ = at;
        if (pointer.events_.moved)
            pointer.events_.moved(at);
    }

    static void capabilities(WaylandPointer& pointer)
    {
        const bool has = pointer.connection_.seatCapabilities() & WL_SEAT_CAPABILITY_POINTER;
        if (has && !pointer.pointer_) {
            pointer.pointer_ = wl_seat_get_pointer(pointer.connection_.seat());
            wl_pointer_add_listener(pointer.pointer_, &Listeners::pointer, &pointer);
        } else if (!has && pointer.pointer_) {
            wl_pointer_destroy(pointer.pointer_);
            pointer.pointer_ = nullptr;
            // No leave event follows once the pointer is destroyed, so the departure is reported
            // here, and only if an arrival was.
            if (pointer.position_)
                moved(pointer, std::nullopt);
        }
    }

    static void enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
    {
        if (!surface || surface != self(data).surface_)
            return;
        // The cursor has to be set on each entry, with that entry's serial; the compositor ignores
        // a request carrying another one.
        self(data).showArrow(serial);
        moved(self(data), point(x, y));
    }
    static void leave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface)
    {
        // After follow() has moved to another surface, a late leave from the old one does not
        // match and changes nothing.
        if (surface && surface == self(data).surface_ && self(data).position_)
            moved(self(data), std::nullopt);
    }
    static void motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y)
    {
        if (self(data).position_)
            moved(self(data), point(x, y));
    }
    static void button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t code, std::uint32_t state)
    {
        WaylandPointer& pointer = self(data);
        if (!pointer.position_ || !pointer.events_.button)
            return;
        const Button which = code == BTN_LEFT ? Button::primary : code == BTN_RIGHT ? Button::secondary : Button::other;
        pointer.events_.button(which, state == WL_POINTER_BUTTON_STATE_PRESSED, *pointer.position_);
    }
    static void axis(void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value)
    {
        WaylandPointer& pointer = self(data);
        // Horizontal scrolling is dropped. For the vertical axis, a notch down arrives as 15 and
        // is passed on as -15 * 8 = -120.
        if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL || !pointer.position_ || !pointer.events_.scrolled)
            return;
        // A wheel's notch is 15 degrees, downwards positive; told in eighths of a degree, upwards positive.
        pointer.events_.scrolled(-wl_fixed_to_double(value) * 8, *pointer.position_);
    }
    static void frame(void*, wl_pointer*) {}
    static void axisSource(void*, wl_pointer*, std::uint32_t) {}
    static void axisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void axisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    static void axisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

    // Handlers stand in the order of the protocol's events, and the ones with empty bodies are
    // needed as well: libwayland aborts on an event whose handler is null.
    static constexpr wl_pointer_listener pointer { enter, leave, motion, button, axis, frame, axisSource, axisStop, axisDiscrete, axisValue120 };
};

WaylandPointer::WaylandPointer(WaylandConnection& connection, Events events)
    : connection_(connection)
    , events_(std::move(events))
{
    // The connection is the context here, so nothing but the destructor's disconnect ends the
    // lambda's hold on this object.
    seatWatch_ = QObject::connect(&connection, &WaylandConnection::seatCapabilitiesChanged, &connection, [this] { Listeners::capabilities(*this); });
    Listeners::capabilities(*this);
}

WaylandPointer::~WaylandPointer()
{
    QObject::disconnect(seatWatch_);
    if (pointer_)
        wl_pointer_destroy(pointer_);
    if (cursorSurface_)
        wl_surface_destroy(cursorSurface_);
    // The theme goes after the cursor surface because it owns the buffer shown there.
    if (theme_)
        wl_cursor_theme_destroy(theme_);
}

void WaylandPointer::follow(wl_surface* surface)
{
    // The old position belonged to the previous surface, so it is withdrawn; nothing is reported
    // for the new one until the pointer enters it.
    surface_ = surface;
    if (position_)
        Listeners::moved(*this, std::nullopt);
}

void WaylandPointer::showArrow(std::uint32_t serial)
{
    // A failed load leaves theme_ null, so the next entry tries again.
    if (!theme_)
        theme_ = wl_cursor_theme_load(nullptr, cursorSize, connection_.shm());
    wl_cursor* arrow = theme_ ? wl_cursor_theme_get_cursor(theme_, "left_ptr") : nullptr;
    if (!arrow || arrow->image_count == 0) {
        wl_pointer_set_cursor(pointer_, serial, nullptr, 0, 0); // no theme: no cursor rather than a stale one
        return;
    }
    wl_cursor_image* image = arrow->images[0];
    if (!cursorSurface_)
        cursorSurface_ = wl_compositor_create_surface(connection_.compositor());
    // The buffer belongs to the theme and must not be destroyed here. Attach and damage are only
    // pending until the commit applies them together.
    wl_surface_attach(cursorSurface_, wl_cursor_image_get_buffer(image), 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, int(image->width), int(image->height));
    wl_surface_commit(cursorSurface_);
    // The hotspot is the pixel of the image that sits at the pointer's position, such as the
    // arrow's tip.
    wl_pointer_set_cursor(pointer_, serial, cursorSurface_, int(image->hotspot_x), int(image->hotspot_y));
}

} // namespace tovrinel
