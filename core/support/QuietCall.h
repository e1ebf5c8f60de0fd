#pragma once

#include "core/ports/Scheduler.h"
#include "core/support/WeakHandle.h"

#include <functional>

namespace tovrinel {

// An action run once the requests for it have stopped for a while: a burst of motion frames
// makes one call, between one and two periods after the last of them. Nothing runs once the
// object is gone.
class QuietCall {
public:
    QuietCall(Scheduler& scheduler, double periodSeconds, std::function<void()> action);
    QuietCall(const QuietCall&) = delete;
    QuietCall& operator=(const QuietCall&) = delete;

    // Cheap enough for every frame: it only counts while a check is pending.
    void request();

private:
    void check(long requestsAtSchedule);
    void schedule();

    Scheduler& scheduler_;
    double period_;
    std::function<void()> action_;
    long requests_ = 0;
    bool pending_ = false;
    WeakAnchor<QuietCall> anchor_ { this };
};

} // namespace tovrinel
