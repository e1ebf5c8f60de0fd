#pragma once

#include "core/ports/DisplayLink.h"

#include <cstdint>
#include <memory>

namespace tovrinel {

class WaylandDisplayPort;

// The display link of the Wayland panel: the compositor's frame events of the panel's
// surface, which come at the output's refresh while the surface is shown. Frames are stamped
// with the compositor's time of each frame; the duration is one period of the output's rate
// kept within the preferred range.
class WaylandFrameLink final : public DisplayLink {
public:
    WaylandFrameLink(WaylandDisplayPort& port, double outputRefreshRate, std::shared_ptr<TickProxy> target);
    ~WaylandFrameLink() override;

    void setPreferredFrameRateRange(FrameRateRange range) override { range_ = range; }
    void addToMainRunLoop() override;
    void setPaused(bool paused) override;
    double timestamp() const override { return timestamp_; }
    double duration() const override { return duration_; }

    // Added and not paused: the surface's frame events are wanted.
    bool isRunning() const { return running_ && !paused_; }
    double rate() const;
    // One frame of the surface, at the compositor's millisecond clock (which wraps).
    void frame(std::uint32_t milliseconds);

private:
    WaylandDisplayPort& port_;
    const double outputRate_;
    const std::shared_ptr<TickProxy> target_;
    FrameRateRange range_ { 60, 120, 120 };
    bool running_ = false;
    bool paused_ = false;
    std::uint32_t lastMilliseconds_ = 0;
    std::int64_t wraps_ = 0;
    double timestamp_ = 0;
    double duration_ = 0;
};

} // namespace tovrinel
