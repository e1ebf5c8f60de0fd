#pragma once

#include <QMetaObject>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <optional>

struct wl_cursor_theme;
struct wl_pointer;
struct wl_seat;
struct wl_surface;

namespace tovrinel {

class WaylandConnection;

// The seat's pointer over one surface: where it is (surface-local logical coordinates, absent
// once it left) and its buttons. While it is over the surface it shows the theme's arrow.
class WaylandPointer {
public:
    enum class Button { primary, secondary, other };
    struct Events {
        std::function<void(std::optional<QPointF>)> moved;
        std::function<void(Button, bool pressed, QPointF at)> button;
        // The vertical wheel, in eighths of a degree, positive away from the user.
        std::function<void(double delta, QPointF at)> scrolled;
    };

    WaylandPointer(WaylandConnection& connection, Events events);
    ~WaylandPointer();
    WaylandPointer(const WaylandPointer&) = delete;
    WaylandPointer& operator=(const WaylandPointer&) = delete;

    // Only events over this surface count; the pointer starts outside it.
    void follow(wl_surface* surface);

private:
    struct Listeners;
    void showArrow(std::uint32_t serial);

    WaylandConnection& connection_;
    Events events_;
    wl_pointer* pointer_ = nullptr;
    wl_surface* surface_ = nullptr;
    wl_surface* cursorSurface_ = nullptr;
    wl_cursor_theme* theme_ = nullptr;
    std::optional<QPointF> position_;
    QMetaObject::Connection seatWatch_;
};

} // namespace tovrinel
