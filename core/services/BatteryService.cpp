/*
 * Reduces the first listed power source to a BatterySnapshot; further sources are ignored.
 */
#include "core/services/BatteryService.h"

namespace tovrinel::BatteryService {

BatterySnapshot sample(PowerSources& power)
{
    const auto sources = power.powerSources();
    if (!sources || sources->empty())
        return {};

    const auto& description = sources->front();
    BatterySnapshot battery;
    if (auto it = description.find(currentCapacityKey); it != description.end()) {
        // get_if gives null when the variant holds another type, so a capacity sent as text leaves
        // percent absent instead of throwing.
        if (auto* percent = std::get_if<std::int64_t>(&it->second))
            battery.percent = *percent;
    }
    if (auto it = description.find(isChargingKey); it != description.end()) {
        if (auto* charging = std::get_if<bool>(&it->second))
            battery.isCharging = *charging;
    }
    return battery;
}

} // namespace tovrinel::BatteryService
