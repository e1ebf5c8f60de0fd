/*
 * Sends pointer events over its own Wayland connection, through the wlr virtual pointer or, where
 * that is not offered, KWin's fake input. The constructor binds one of the two, and later calls
 * branch on which pointer is set. Each motion or button change ends in frame(), whose round trip
 * makes the compositor handle it before the next is sent.
 */
#include "tests/wayland/VirtualPointer.h"

#include "fake-input-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace tovrinel::test {

namespace {

// Filled by the registry listener during the first round trip; a global that is not announced
// stays null.
struct Found {
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    org_kde_kwin_fake_input* fakeInput = nullptr;
};

} // namespace

VirtualPointer::VirtualPointer(int layoutWidth, int layoutHeight)
    : width_(layoutWidth)
    , height_(layoutHeight)
{
    display_ = wl_display_connect(nullptr);
    if (!display_)
        return;
    static constexpr wl_registry_listener listener {
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
            auto& found = *static_cast<Found*>(data);
            if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
                found.manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                    wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
            else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3)
                found.fakeInput = static_cast<org_kde_kwin_fake_input*>(
                    wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, std::min(version, 4u)));
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    Found found;
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &listener, &found);
    // The listener writes into the local found, which must therefore stay in scope until this has
    // dispatched the announcements.
    wl_display_roundtrip(display_);
    wl_registry_destroy(registry);
    manager_ = found.manager;
    if (manager_) {
        // A null seat leaves the choice of seat to the compositor.
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, nullptr);
        if (found.fakeInput)
            org_kde_kwin_fake_input_destroy(found.fakeInput);
    } else if (found.fakeInput) {
        fakeInput_ = found.fakeInput;
        // KWin ignores the device's events until it has asked.
        org_kde_kwin_fake_input_authenticate(fakeInput_, "Tovrinel tests", "the tests' pointer");
    }
    // Makes sure the compositor has handled the set-up requests before any motion is sent.
    wl_display_roundtrip(display_);
}

VirtualPointer::~VirtualPointer()
{
    // Proxies are destroyed before the connection they belong to.
    if (pointer_)
        zwlr_virtual_pointer_v1_destroy(pointer_);
    if (manager_)
        zwlr_virtual_pointer_manager_v1_destroy(manager_);
    if (fakeInput_)
        org_kde_kwin_fake_input_destroy(fakeInput_);
    if (display_)
        wl_display_disconnect(display_);
}

void VirtualPointer::frame()
{
    if (pointer_)
        zwlr_virtual_pointer_v1_frame(pointer_);
    wl_display_roundtrip(display_);
}

void VirtualPointer::moveTo(int x, int y)
{
    // The time is a made-up clock that moves on 10 ms with each event. The position is a fraction
    // of the extents: x 720 in a width of 1440 is the middle.
    if (pointer_)
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, time_ += 10, std::uint32_t(x), std::uint32_t(y), std::uint32_t(width_), std::uint32_t(height_));
    else if (fakeInput_)
        org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput_, wl_fixed_from_int(x), wl_fixed_from_int(y));
    else
        return;
    frame();
}

// Needs one of the two devices, as the second branch does not check for null; click() tests
// isReady() before it gets here.
void VirtualPointer::press(Button button, bool pressed)
{
    const std::uint32_t state = pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
    if (pointer_)
        zwlr_virtual_pointer_v1_button(pointer_, time_ += 10, button, state);
    else
        org_kde_kwin_fake_input_button(fakeInput_, button, state);
    frame();
}

void VirtualPointer::click(int x, int y, Button button)
{
    if (!isReady())
        return;
    // The pointer has to arrive first, since a button event carries no position and acts where the
    // pointer is.
    moveTo(x, y);
    press(button, true);
    press(button, false);
}

} // namespace tovrinel::test
