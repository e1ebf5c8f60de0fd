#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovrinel {

using PowerSourceValue = std::variant<std::int64_t, bool, std::string>;
// One power source's description, keyed as "Current Capacity", "Is Charging", ...
using PowerSourceDescription = std::map<std::string, PowerSourceValue>;

class PowerSources {
public:
    virtual ~PowerSources() = default;
    // The system's power sources in the platform's order; nothing when none can be read.
    virtual std::optional<std::vector<PowerSourceDescription>> powerSources() = 0;
};

} // namespace tovrinel
