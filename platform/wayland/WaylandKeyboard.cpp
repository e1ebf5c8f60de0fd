/*
 * Calls the escape callback when Escape is pressed while the followed surface has the keyboard
 * focus. The wl_keyboard lives only as long as the seat reports one, checked at construction and
 * on each change of the seat's capabilities. Enter and leave events set focused_, which the key
 * handler tests, so follow() has to name the surface before its enter event arrives.
 */
#include "platform/wayland/WaylandKeyboard.h"

#include "platform/wayland/WaylandConnection.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>
#include <unistd.h>

namespace tovrinel {

struct WaylandKeyboard::Listeners {
    static WaylandKeyboard& self(void* data) { return *static_cast<WaylandKeyboard*>(data); }

    static void capabilities(WaylandKeyboard& keyboard)
    {
        const bool has = keyboard.connection_.seatCapabilities() & WL_SEAT_CAPABILITY_KEYBOARD;
        if (has && !keyboard.keyboard_) {
            keyboard.keyboard_ = wl_seat_get_keyboard(keyboard.connection_.seat());
            wl_keyboard_add_listener(keyboard.keyboard_, &Listeners::keyboard, &keyboard);
        } else if (!has && keyboard.keyboard_) {
            wl_keyboard_destroy(keyboard.keyboard_);
            keyboard.keyboard_ = nullptr;
            // A destroyed keyboard delivers no leave event, so the focus is dropped here; a later
            // keyboard has to enter the surface anew.
            keyboard.focused_ = false;
        }
    }

    // Escape is the same key code in every layout: the keymap is not needed.
    static void keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { ::close(fd); }
    static void enter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*)
    {
        self(data).focused_ = surface && surface == self(data).surface_;
    }
    static void leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) { self(data).focused_ = false; }
    static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t code, std::uint32_t state)
    {
        WaylandKeyboard& keyboard = self(data);
        // Only the press counts, so letting the key go does not call back a second time.
        if (keyboard.focused_ && code == KEY_ESC && state == WL_KEYBOARD_KEY_STATE_PRESSED && keyboard.escape_)
            keyboard.escape_();
    }
    static void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
    static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

    static constexpr wl_keyboard_listener keyboard { keymap, enter, leave, key, modifiers, repeatInfo };
};

WaylandKeyboard::WaylandKeyboard(WaylandConnection& connection, std::function<void()> escape)
    : connection_(connection)
    , escape_(std::move(escape))
{
    // The lambda holds this object but its context is the connection, so the destructor has to
    // disconnect it.
    seatWatch_ = QObject::connect(&connection, &WaylandConnection::seatCapabilitiesChanged, &connection, [this] { Listeners::capabilities(*this); });
    // A keyboard the seat already has may bring no further signal, hence the direct call.
    Listeners::capabilities(*this);
}

WaylandKeyboard::~WaylandKeyboard()
{
    QObject::disconnect(seatWatch_);
    if (keyboard_)
        wl_keyboard_destroy(keyboard_);
}

void WaylandKeyboard::follow(wl_surface* surface)
{
    surface_ = surface;
    focused_ = false;
}

} // namespace tovrinel
