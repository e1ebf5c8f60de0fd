/*
 * Collects what the compositor says of one output, from wl_output and, when offered, xdg-output,
 * and works out its logical rectangle. Handlers store values as they arrive; the done event of
 * either protocol leads to done(), which marks the output complete and calls changed_ once the
 * rectangle has an area. Later descriptions take the same path, so changed_ can run many times.
 */
#include "platform/wayland/WaylandOutput.h"

#include "xdg-output-unstable-v1-client.h"

#include <wayland-client.h>

#include <algorithm>

namespace tovrinel {

struct WaylandOutputEvents {
    static WaylandOutput& self(void* data) { return *static_cast<WaylandOutput*>(data); }

    static void geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
        const char*, const char*, std::int32_t transform)
    {
        self(data).positionX_ = x;
        self(data).positionY_ = y;
        self(data).transform_ = transform;
    }
    static void mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t refresh)
    {
        // An output may list several modes; only the current one gives the size and rate.
        if (!(flags & WL_OUTPUT_MODE_CURRENT))
            return;
        self(data).modeWidth_ = width;
        self(data).modeHeight_ = height;
        self(data).refreshMilliHertz_ = refresh;
    }
    static void done(void* data, wl_output*) { self(data).done(); }
    // Kept at 1 or more because geometry() divides by it.
    static void scale(void* data, wl_output*, std::int32_t factor) { self(data).scale_ = std::max(1, factor); }
    static void name(void*, wl_output*, const char*) {}
    static void description(void*, wl_output*, const char*) {}

    static void logicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y)
    {
        self(data).logical_.x = x;
        self(data).logical_.y = y;
        self(data).hasLogical_ = true;
    }
    static void logicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height)
    {
        self(data).logical_.width = width;
        self(data).logical_.height = height;
        self(data).hasLogical_ = true;
    }
    // Before version 3 of xdg-output its own done ends its part of the description.
    static void xdgDone(void* data, zxdg_output_v1*) { self(data).done(); }
    static void xdgName(void*, zxdg_output_v1*, const char*) {}
    static void xdgDescription(void*, zxdg_output_v1*, const char*) {}

    static constexpr wl_output_listener output { geometry, mode, done, scale, name, description };
    static constexpr zxdg_output_v1_listener xdg { logicalPosition, logicalSize, xdgDone, xdgName, xdgDescription };
};

WaylandOutput::WaylandOutput(std::uint32_t name, wl_output* output, zxdg_output_manager_v1* xdgOutputs, std::function<void()> changed)
    : name_(name)
    , output_(output)
    , changed_(std::move(changed))
{
    // The listener keeps a plain pointer to this object, so the object must stay at its address;
    // the class is not copyable.
    wl_output_add_listener(output_, &WaylandOutputEvents::output, this);
    if (xdgOutputs) {
        xdgOutput_ = zxdg_output_manager_v1_get_xdg_output(xdgOutputs, output_);
        zxdg_output_v1_add_listener(xdgOutput_, &WaylandOutputEvents::xdg, this);
    }
}

WaylandOutput::~WaylandOutput()
{
    // The xdg-output goes first, as it was made from the wl_output.
    if (xdgOutput_)
        zxdg_output_v1_destroy(xdgOutput_);
    // Release tells the compositor that the output is no longer used, but older bindings lack the
    // request and can only drop the proxy on our side.
    if (wl_output_get_version(output_) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output_);
    else
        wl_output_destroy(output_);
}

WaylandOutput::Geometry WaylandOutput::geometry() const
{
    // Either xdg-output event sets hasLogical_, so the size is tested too: a position alone still
    // falls back to the mode.
    if (hasLogical_ && logical_.width > 0 && logical_.height > 0)
        return logical_;
    // Without xdg-output: the mode in pixels, turned by the transform and divided by the scale.
    const bool sideways = transform_ % 2 == 1;
    // Odd transforms are the quarter turns, flipped or not, and swap the sides. A 3840x2160 mode
    // with transform 1 and scale 2 gives 2160 / 2 = 1080 wide and 3840 / 2 = 1920 high.
    const int width = sideways ? modeHeight_ : modeWidth_;
    const int height = sideways ? modeWidth_ : modeHeight_;
    return { positionX_, positionY_, width / scale_, height / scale_ };
}

void WaylandOutput::done()
{
    const Geometry now = geometry();
    if (now.width <= 0 || now.height <= 0)
        return; // not described enough to place anything on it yet
    // Never reset: an output once complete stays so while later changes come in.
    complete_ = true;
    if (changed_)
        changed_();
}

} // namespace tovrinel
