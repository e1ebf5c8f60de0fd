#pragma once

#include "platform/qt/LoopTurn.h"

#include <chrono>
#include <cstdint>

namespace tovrinel {

// A deadline for the work of one turn of the main event loop: it starts when the turn first
// asks for it and is gone once the loop looks at its events again. This bounds how long one
// refresh, however many calls it makes, can keep the island from drawing.
class TurnDeadline {
public:
    explicit TurnDeadline(std::chrono::milliseconds length);

    // What is left of this turn's time, never below zero.
    std::chrono::milliseconds remaining();

private:
    std::chrono::milliseconds length_;
    LoopTurn turn_;
    std::uint64_t startedIn_ = 0;
    std::chrono::steady_clock::time_point end_;
};

} // namespace tovrinel
