/*
 * Checks how BatteryService turns the descriptions of the power sources into a percentage and a
 * charging flag. A table of source lists goes through a FakePower one by one, and sample() must
 * give the expected pair for each.
 */
#include "core/services/BatteryService.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

using namespace tovrinel;
using tovrinel::test::FakePower;

namespace {

using List = std::vector<PowerSourceDescription>;
using Sources = std::optional<List>;
constexpr auto capacity = BatteryService::currentCapacityKey;
constexpr auto charging = BatteryService::isChargingKey;

} // namespace

// Only the first description is read, and its two values are judged apart: a charging battery
// without a capacity gives no percent but still true. A value of the wrong type counts as missing,
// so the text "85" gives no percent and the number 1 is not charging. The percent is not clamped:
// 250 stays 250.
TEST(BatteryService, ReadsTheFirstPowerSource)
{
    struct Case {
        const char* what;
        Sources sources;
        std::optional<std::int64_t> percent;
        bool isCharging;
    };
    // The explicit types matter, since several rows differ in nothing but the type of a value.
    // Sources(List {}) is a list without sources, Sources(List { {} }) one source without values.
    const Case cases[] = {
        { "no power-source information", std::nullopt, std::nullopt, false },
        { "no power sources", Sources(List {}), std::nullopt, false },
        { "charging", Sources { { { { capacity, std::int64_t(85) }, { charging, true } } } }, 85, true },
        { "discharging", Sources { { { { capacity, std::int64_t(7) }, { charging, false } } } }, 7, false },
        { "capacity used as it comes", Sources { { { { capacity, std::int64_t(250) } } } }, 250, false },
        { "no capacity, whatever else it holds",
            Sources { { { { "Max Capacity", std::int64_t(100) }, { "Name", std::string("BAT0") }, { charging, true } } } },
            std::nullopt, true },
        { "capacity as text", Sources { { { { capacity, std::string("85") } } } }, std::nullopt, false },
        { "capacity as a flag", Sources { { { { capacity, true } } } }, std::nullopt, false },
        { "charging as a number", Sources { { { { capacity, std::int64_t(40) }, { charging, std::int64_t(1) } } } }, 40, false },
        { "charging as text", Sources { { { { charging, std::string("true") } } } }, std::nullopt, false },
        { "an empty description", Sources(List { {} }), std::nullopt, false },
        { "several sources: only the first counts",
            Sources { { { { capacity, std::int64_t(30) }, { charging, false } }, { { capacity, std::int64_t(90) }, { charging, true } } } },
            30, false },
        { "a first source without readings hides the second",
            Sources { List { {}, { { capacity, std::int64_t(90) }, { charging, true } } } }, std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePower power;
        power.sources = c.sources;
        const auto battery = BatteryService::sample(power);
        EXPECT_EQ(battery.percent, c.percent);
        EXPECT_EQ(battery.isCharging, c.isCharging);
    }
}
