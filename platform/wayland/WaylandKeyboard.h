#pragma once

#include <QMetaObject>

#include <functional>

struct wl_keyboard;
struct wl_surface;

namespace tovrinel {

class WaylandConnection;

// The seat's keyboard over one surface, for the one key the island answers: Escape, which
// closes its menu. The surface has the keyboard only while it asks for it (its menu is open).
class WaylandKeyboard {
public:
    WaylandKeyboard(WaylandConnection& connection, std::function<void()> escape);
    ~WaylandKeyboard();
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    // Only keys while this surface has the focus count; it starts without it.
    void follow(wl_surface* surface);

private:
    struct Listeners;

    WaylandConnection& connection_;
    std::function<void()> escape_;
    wl_keyboard* keyboard_ = nullptr;
    wl_surface* surface_ = nullptr;
    bool focused_ = false;
    QMetaObject::Connection seatWatch_;
};

} // namespace tovrinel
