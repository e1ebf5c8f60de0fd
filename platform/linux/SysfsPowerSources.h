#pragma once

#include "core/ports/PowerSources.h"

#include <filesystem>

namespace tovrinel {

// The system's batteries and UPSes from the kernel's power-supply class, in name order.
// Batteries of peripherals (scope Device, such as a mouse's) and empty battery bays are left
// out. Each description holds "Name" (the supply's directory name) and, when readable,
// "Current Capacity" (percent) and "Is Charging".
class SysfsPowerSources : public PowerSources {
public:
    explicit SysfsPowerSources(std::filesystem::path root = "/sys/class/power_supply");

    std::optional<std::vector<PowerSourceDescription>> powerSources() override;

    static constexpr const char* nameKey = "Name";

private:
    std::filesystem::path root_;
};

} // namespace tovrinel
