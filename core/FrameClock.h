#pragma once

#include "core/DisplayLink.h"
#include "core/TickProxy.h"
#include "core/WeakHandle.h"

#include <functional>
#include <memory>

namespace tovrinel {

// Calls onTick once per display refresh with the seconds since the previous refresh; a first
// frame, a stall or a timestamp that went backwards gets the nominal step instead.
class FrameClock {
public:
    explicit FrameClock(DisplayPort& display);

    void start();
    void handle(DisplayLink& link);

    bool isRunning() const { return link_ != nullptr; }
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
    WeakAnchor<FrameClock> anchor_ { this };
};

} // namespace tovrinel
