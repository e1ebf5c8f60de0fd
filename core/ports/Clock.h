/*
 * Supplies the current wall-clock time through an interface that implementations fill.
 */
#pragma once

#include <chrono>

namespace tovrinel {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() = 0;
};

} // namespace tovrinel
