#pragma once

#include "core/ports/DisplayLink.h"
#include "core/model/TickProxy.h"
#include "core/support/WeakHandle.h"

#include <functional>
#include <memory>

namespace tovrinel {

// Calls onTick once per display refresh with the seconds since the previous refresh; a first
// frame, a stall or a timestamp that went backwards gets the nominal step instead.
//
// While nothing can move, the owner puts the clock to sleep: its link is paused and nothing
// wakes the process. The first frame after wake() counts as a first frame, so the owner sees
// the same steps as from a link that had kept running through the rest.
class FrameClock {
public:
    explicit FrameClock(DisplayPort& display);

    void start();
    void handle(DisplayLink& link);
    void sleep();
    void wake();

    bool isRunning() const { return link_ != nullptr; }
    bool isAsleep() const { return asleep_; }
    double lastMediaTime() const { return lastMediaTime_; }

    std::function<void(double)> onTick;

    static constexpr FrameRateRange preferredFrameRateRange { 60, 120, 120 };
    static constexpr double nominalStep = 1.0 / 120.0;
    static constexpr double largestStep = 0.05;

private:
    DisplayPort& display_;
    std::unique_ptr<DisplayLink> link_;
    const std::shared_ptr<TickProxy> proxy_ = std::make_shared<TickProxy>();
    double lastMediaTime_ = 0;
    bool asleep_ = false;
    WeakAnchor<FrameClock> anchor_ { this };
};

} // namespace tovrinel
