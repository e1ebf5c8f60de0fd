#pragma once

#include "core/ports/Scheduler.h"
#include "core/support/WeakHandle.h"

#include <functional>

namespace tovrinel {

// An action run on a later turn of the main loop, once for all the requests made before it
// runs: one notification that arrives as several signals makes one call. Nothing runs once
// the object is gone.
class CoalescedCall {
public:
    CoalescedCall(Scheduler& scheduler, std::function<void()> action);
    CoalescedCall(const CoalescedCall&) = delete;
    CoalescedCall& operator=(const CoalescedCall&) = delete;

    void request();

private:
    Scheduler& scheduler_;
    std::function<void()> action_;
    bool pending_ = false;
    WeakAnchor<CoalescedCall> anchor_ { this };
};

} // namespace tovrinel
