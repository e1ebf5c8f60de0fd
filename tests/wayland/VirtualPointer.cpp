#include "tests/wayland/VirtualPointer.h"

#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <wayland-client.h>

#include <cstring>

namespace tovrinel::test {

VirtualPointer::VirtualPointer(int layoutWidth, int layoutHeight)
    : width_(layoutWidth)
    , height_(layoutHeight)
{
    display_ = wl_display_connect(nullptr);
    if (!display_)
        return;
    static constexpr wl_registry_listener listener {
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
            if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
                *static_cast<zwlr_virtual_pointer_manager_v1**>(data) = static_cast<zwlr_virtual_pointer_manager_v1*>(
                    wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &listener, &manager_);
    wl_display_roundtrip(display_);
    wl_registry_destroy(registry);
    if (!manager_)
        return;
    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, nullptr);
    wl_display_roundtrip(display_);
}

VirtualPointer::~VirtualPointer()
{
    if (pointer_)
        zwlr_virtual_pointer_v1_destroy(pointer_);
    if (manager_)
        zwlr_virtual_pointer_manager_v1_destroy(manager_);
    if (display_)
        wl_display_disconnect(display_);
}

void VirtualPointer::frame()
{
    zwlr_virtual_pointer_v1_frame(pointer_);
    wl_display_roundtrip(display_);
}

void VirtualPointer::moveTo(int x, int y)
{
    if (!pointer_)
        return;
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, time_ += 10, std::uint32_t(x), std::uint32_t(y), std::uint32_t(width_), std::uint32_t(height_));
    frame();
}

void VirtualPointer::click(int x, int y, Button button)
{
    if (!pointer_)
        return;
    moveTo(x, y);
    zwlr_virtual_pointer_v1_button(pointer_, time_ += 10, button, WL_POINTER_BUTTON_STATE_PRESSED);
    frame();
    zwlr_virtual_pointer_v1_button(pointer_, time_ += 10, button, WL_POINTER_BUTTON_STATE_RELEASED);
    frame();
}

} // namespace tovrinel::test
