#pragma once

#include <cstdint>

struct wl_display;
struct zwlr_virtual_pointer_v1;
struct zwlr_virtual_pointer_manager_v1;
struct org_kde_kwin_fake_input;

namespace tovrinel::test {

// A pointer of the test's own on the compositor's seat, with positions in the layout's
// logical pixels: the wlr virtual-pointer protocol on wlroots compositors, KWin's fake input
// on KWin (which offers it to programs its desktop entries allow, as the harness's does).
// Each call returns once the compositor has handled it. It stays plugged in while it lives:
// a seat without a pointer device has no pointer at all.
class VirtualPointer {
public:
    // On $WAYLAND_DISPLAY, over a layout of that logical size.
    VirtualPointer(int layoutWidth, int layoutHeight);
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    bool isReady() const { return pointer_ != nullptr || fakeInput_ != nullptr; }

    enum Button : std::uint32_t { left = 0x110, right = 0x111 };
    // The layout's logical size changed (an output's scale or mode).
    void setLayout(int width, int height)
    {
        width_ = width;
        height_ = height;
    }
    void moveTo(int x, int y);
    void click(int x, int y, Button button = left);

private:
    void press(Button button, bool pressed);
    void frame();

    wl_display* display_ = nullptr;
    zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    org_kde_kwin_fake_input* fakeInput_ = nullptr;
    int width_;
    int height_;
    std::uint32_t time_ = 0;
};

} // namespace tovrinel::test
