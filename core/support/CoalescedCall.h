#pragma once

#include "core/ports/Scheduler.h"
#include "core/support/WeakHandle.h"

#include <functional>

namespace tovrinel {

// An action run on a later turn of the main loop, once for all the requests made before it
// runs: one notification that arrives as several signals makes one call. With a delay, it
// runs that long after the first request, so that a burst costs at most one call a delay.
// Nothing runs once the object is gone.
class CoalescedCall {
public:
    CoalescedCall(Scheduler& scheduler, std::function<void()> action, double delaySeconds = 0);
    CoalescedCall(const CoalescedCall&) = delete;
    CoalescedCall& operator=(const CoalescedCall&) = delete;

    void request();

private:
    Scheduler& scheduler_;
    std::function<void()> action_;
    double delaySeconds_;
    bool pending_ = false;
    WeakAnchor<CoalescedCall> anchor_ { this };
};

} // namespace tovrinel
