#pragma once

#include "core/records/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tovrinel {

class TickProxy;

struct FrameRateRange {
    float minimum = 0;
    float maximum = 0;
    float preferred = 0;
};

// A per-frame callback synchronised with one screen. Once added to the main loop it calls its
// target's tick() with itself on every refresh, on the main thread.
class DisplayLink {
public:
    virtual ~DisplayLink() = default;

    virtual void setPreferredFrameRateRange(FrameRateRange range) = 0;
    // Starts delivering frames, also while a menu is open or the pointer drags; a link that
    // is paused by then waits for setPaused(false).
    virtual void addToMainRunLoop() = 0;
    // A paused link delivers no frames and keeps nothing running that would wake the
    // process; unpaused, its next frame comes one frame duration later.
    virtual void setPaused(bool paused) = 0;
    // Monotonic time in seconds at which the last frame was shown.
    virtual double timestamp() const = 0;
    // Seconds between two frames at the current rate; 0 before the first frame.
    virtual double duration() const = 0;
};

struct Screen {
    std::uintptr_t id = 0; // the platform's handle, opaque to the core
    Rect frame;
};

// The screens of the desktop and their display links.
class DisplayPort {
public:
    virtual ~DisplayPort() = default;

    // The screen that holds the keyboard focus (on Linux: the primary screen), if any.
    virtual std::optional<Screen> mainScreen() const = 0;
    // All screens, the primary one first.
    virtual std::vector<Screen> screens() const = 0;
    // A link on that screen that holds its target strongly; nothing if the screen is gone.
    virtual std::unique_ptr<DisplayLink> displayLink(const Screen& screen, std::shared_ptr<TickProxy> target) = 0;
};

} // namespace tovrinel
