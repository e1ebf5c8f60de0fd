#pragma once

#include "core/ports/Clock.h"

namespace tovrinel {

// The wall clock; the time zone is applied where dates are formatted.
class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }
};

} // namespace tovrinel
