#pragma once

#include "core/ports/DisplayLink.h"

#include <QTimer>

#include <cstdint>
#include <memory>

namespace tovrinel {

// Frames at a screen's refresh rate, kept within the preferred range, from a precise timer
// on the main thread. Each frame is due at a whole number of periods after the start, so
// the rate holds on average although Qt's timers count whole milliseconds; a frame that is
// late by more than a period starts the count again from now. Paused, it stops its timer,
// so a resting island never wakes the process; unpaused, it counts again from that moment.
class QtDisplayLink final : public DisplayLink {
public:
    QtDisplayLink(double screenRefreshRate, std::shared_ptr<TickProxy> target);

    void setPreferredFrameRateRange(FrameRateRange range) override;
    void addToMainRunLoop() override;
    void setPaused(bool paused) override;
    double timestamp() const override { return timestamp_; }
    double duration() const override { return duration_; }

    // Frames a second the link delivers: the screen's rate clamped to the preferred range.
    double rate() const;

    // Seconds on the monotonic clock.
    static double monotonicNow();

private:
    void frame();
    void startCounting();
    void scheduleNext(double now);

    const double screenRate_;
    const std::shared_ptr<TickProxy> target_;
    FrameRateRange range_ { 60, 120, 120 };
    QTimer timer_;
    double origin_ = 0; // when frame 0 was due
    double period_ = 0; // 0 until added to the main loop
    bool paused_ = false;
    std::int64_t frameIndex_ = 0;
    double timestamp_ = 0;
    double duration_ = 0;
};

} // namespace tovrinel
