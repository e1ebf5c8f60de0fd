#pragma once

#include "core/records/BatterySnapshot.h"
#include "core/ports/PowerSources.h"

namespace tovrinel::BatteryService {

// The first power source's charge and charging state; the neutral reading when there is none.
BatterySnapshot sample(PowerSources& power);

inline constexpr const char* currentCapacityKey = "Current Capacity";
inline constexpr const char* isChargingKey = "Is Charging";

} // namespace tovrinel::BatteryService
