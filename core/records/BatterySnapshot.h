#pragma once

#include <cstdint>
#include <optional>

namespace tovrinel {

// One battery reading. The default value is the neutral reading: no percent, not charging.
struct BatterySnapshot {
    std::optional<std::int64_t> percent;
    bool isCharging = false;
};

} // namespace tovrinel
