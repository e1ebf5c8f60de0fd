/*
 * Lays out small imitation sysfs trees in temporary folders, points SysfsPowerSources at their
 * class folder and checks what it reports. Each table case goes the same way: build() writes the
 * supplies, powerSources() reads them, and readings() reduces the descriptions to comparable
 * values. A few tests go one step further and pass the source to BatteryService::sample, which
 * settles on the single battery shown. Throughout, a value that is missing or makes no sense must
 * come out as no value, never as zero.
 */
#include "core/services/BatteryService.h"
#include "platform/linux/SysfsPowerSources.h"
#include "tests/platform/FixtureDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tovrinel;
using tovrinel::test::FixtureDirectory;

namespace {

using Files = std::map<std::string, std::string>;
// The name serves as both the device folder and its link in the class folder. The files map file
// names to their exact contents, line end included.
struct Supply {
    std::string name;
    Files files;
};

// What the island reads of one description.
struct Reading {
    std::string name;
    // Empty when the description lacks the key, which is different from a battery at 0.
    std::optional<std::int64_t> percent;
    std::optional<bool> charging;
    bool operator==(const Reading&) const = default;
};

// Lets gtest print both lists when a comparison fails. Charging shows as 1 or 0, or "none" when
// unknown.
std::ostream& operator<<(std::ostream& out, const Reading& r)
{
    out << r.name << " percent=";
    r.percent ? out << *r.percent : out << "none";
    out << " charging=";
    return r.charging ? out << *r.charging : out << "none";
}

// Keeps the order of the sources, so comparing the result also checks their order. A value held
// under a known key with an unexpected type makes std::get throw, which fails the test.
std::vector<Reading> readings(const std::vector<PowerSourceDescription>& sources)
{
    std::vector<Reading> result;
    for (const auto& description : sources) {
        Reading r;
        if (auto it = description.find(SysfsPowerSources::nameKey); it != description.end())
            r.name = std::get<std::string>(it->second);
        if (auto it = description.find(BatteryService::currentCapacityKey); it != description.end())
            r.percent = std::get<std::int64_t>(it->second);
        if (auto it = description.find(BatteryService::isChargingKey); it != description.end())
            r.charging = std::get<bool>(it->second);
        result.push_back(r);
    }
    return result;
}

// A power-supply class folder as the kernel lays it out: links to the devices' folders.
void build(const FixtureDirectory& sys, const std::vector<Supply>& supplies)
{
    // Made even for an empty list: "no supplies" means an empty class folder, while a class folder
    // that does not exist has a test of its own.
    sys.folder("class/power_supply");
    for (const auto& supply : supplies) {
        const auto device = sys.folder("devices/" + supply.name + "/power_supply/" + supply.name);
        // Cuts the root off the device folder's path again, as write is given paths such as
        // devices/BAT0/power_supply/BAT0/type.
        for (const auto& [file, contents] : supply.files)
            sys.write(device.lexically_relative(sys.path()) / file, contents);
        sys.link("class/power_supply/" + supply.name, device);
    }
}

// The starting point of most cases, which change one file of it: a battery at 85 percent,
// charging.
const Files battery { { "type", "Battery\n" }, { "capacity", "85\n" }, { "status", "Charging\n" } };

// Works on its own copy, so the shared constants stay as they are and calls can be nested to
// change several files. nullopt takes the file away, whereas an empty string leaves an empty file;
// the cases test both.
Files with(Files files, const std::string& file, std::optional<std::string> contents)
{
    if (contents)
        files[file] = *contents;
    else
        files.erase(file);
    return files;
}

} // namespace

TEST(SysfsPowerSources, ListsTheSystemsBatteriesInNameOrder)
{
    struct Case {
        const char* what;
        std::vector<Supply> supplies;
        std::vector<Reading> expected;
    };
    const Files mains { { "type", "Mains\n" }, { "online", "1\n" } };
    // No capacity file, so the percentage has to come from the ratio: 30000000 of 40000000 is 75.
    const Files energyOnly { { "type", "Battery\n" }, { "energy_now", "30000000\n" }, { "energy_full", "40000000\n" }, { "status", "Discharging\n" } };
    // 1999 of 3000 is 66.6 percent, which tells rounding (67) from truncation (66).
    const Files chargeOnly { { "type", "Battery\n" }, { "charge_now", "1999\n" }, { "charge_full", "3000\n" }, { "status", "Full\n" } };
    // A supply that is not a present system battery vanishes from the list, while a battery with
    // bad files stays listed without the value concerned. Note the difference above 100: a
    // capacity file saying 250 is junk, but an energy ratio of 50000000 to 40000000 is capped at
    // 100. An unusable capacity falls back to the ratio if there is one. An unrecognised status
    // gives no charging value, while "Full" and "Not charging" give false. The binary case passes
    // a length because its string starts with a NUL.
    const Case cases[] = {
        { "no supplies", {}, {} },
        { "one charging battery", { { "BAT0", battery } }, { { "BAT0", 85, true } } },
        { "mains adapters are not batteries", { { "AC", mains }, { "BAT0", battery } }, { { "BAT0", 85, true } } },
        { "an uninterruptible power supply", { { "ups0", with(battery, "type", "UPS\n") } }, { { "ups0", 85, true } } },
        { "a mouse's battery left out", { { "hidpp_battery_0", with(battery, "scope", "Device\n") }, { "BAT0", with(battery, "capacity", "40") } },
            { { "BAT0", 40, true } } },
        { "system and unknown scopes kept",
            { { "BAT0", with(battery, "scope", "System\n") }, { "BAT1", with(battery, "scope", "Unknown\n") } },
            { { "BAT0", 85, true }, { "BAT1", 85, true } } },
        { "name order, whatever the folder's order",
            { { "CMB0", with(battery, "capacity", "3") }, { "BAT1", with(battery, "capacity", "2") }, { "BAT0", with(battery, "capacity", "1") } },
            { { "BAT0", 1, true }, { "BAT1", 2, true }, { "CMB0", 3, true } } },
        { "an empty bay left out", { { "BAT0", with(battery, "present", "0\n") }, { "BAT1", with(battery, "present", "1\n") } },
            { { "BAT1", 85, true } } },
        { "no type file", { { "BAT0", with(battery, "type", std::nullopt) } }, {} },
        { "discharging", { { "BAT0", with(battery, "status", "Discharging\n") } }, { { "BAT0", 85, false } } },
        { "not charging while plugged in", { { "BAT0", with(battery, "status", "Not charging\n") } }, { { "BAT0", 85, false } } },
        { "no status file", { { "BAT0", with(battery, "status", std::nullopt) } }, { { "BAT0", 85, std::nullopt } } },
        { "a junk status", { { "BAT0", with(battery, "status", "Charging!!\n") } }, { { "BAT0", 85, std::nullopt } } },
        { "capacity from energy", { { "BAT0", energyOnly } }, { { "BAT0", 75, false } } },
        { "capacity from charge, rounded", { { "BAT0", chargeOnly } }, { { "BAT0", 67, false } } },
        { "capacity file preferred", { { "BAT0", with(energyOnly, "capacity", "12\n") } }, { { "BAT0", 12, false } } },
        { "a junk capacity falls back to energy", { { "BAT0", with(energyOnly, "capacity", "n/a\n") } }, { { "BAT0", 75, false } } },
        { "a capacity above 100 is junk", { { "BAT0", with(battery, "capacity", "250\n") } }, { { "BAT0", std::nullopt, true } } },
        { "a negative capacity is junk", { { "BAT0", with(battery, "capacity", "-1\n") } }, { { "BAT0", std::nullopt, true } } },
        { "no capacity at all", { { "BAT0", with(battery, "capacity", std::nullopt) } }, { { "BAT0", std::nullopt, true } } },
        { "an empty capacity file", { { "BAT0", with(battery, "capacity", "") } }, { { "BAT0", std::nullopt, true } } },
        { "a full energy of zero", { { "BAT0", with(energyOnly, "energy_full", "0\n") } }, { { "BAT0", std::nullopt, false } } },
        { "energy above full", { { "BAT0", with(energyOnly, "energy_now", "50000000\n") } }, { { "BAT0", 100, false } } },
        { "junk energy", { { "BAT0", with(energyOnly, "energy_now", "lots\n") } }, { { "BAT0", std::nullopt, false } } },
        { "binary junk everywhere",
            { { "BAT0", { { "type", "Battery" }, { "capacity", std::string("\0\x01", 2) }, { "status", "\xff\xfe" } } } },
            { { "BAT0", std::nullopt, std::nullopt } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so no supply of an earlier one is left to be found.
        FixtureDirectory sys;
        build(sys, c.supplies);
        SysfsPowerSources power(sys.path() / "class/power_supply");
        const auto sources = power.powerSources();
        // Fatal, because the result is dereferenced next.
        ASSERT_TRUE(sources);
        EXPECT_EQ(readings(*sources), c.expected);
    }
}

// Drivers report energy and charge as any 64-bit number; the ratio must neither overflow
// (2^63 once made the doubled capacity 0, a division by zero) nor refuse large readings.
TEST(SysfsPowerSources, EnergyAndChargeReadingsOfAnySizeGiveTheirRatio)
{
    const std::string twoTo63 = "9223372036854775808";
    const std::string justBelow2To64 = "18446744073709551614";
    const std::string max = "18446744073709551615";
    const struct {
        std::string now;
        std::string full;
        std::optional<std::int64_t> percent;
    } cases[] = {
        { "1", twoTo63, 0 },
        { twoTo63, twoTo63, 100 },
        { twoTo63, max, 50 },
        { justBelow2To64, max, 100 },
        { "9131138316486228050", max, 50 }, // the first reading at or above 49.5 %: rounds up
        { "9131138316486228049", max, 49 }, // just below 49.5 %
        { max, "1", 100 },
        { "0", max, 0 },
        { max, "0", std::nullopt },
        { "18446744073709551616", max, std::nullopt }, // 2^64 is no 64-bit reading
    };
    // Both pairs of files must follow the same arithmetic, so each case runs once with energy_now
    // and energy_full and once with charge_now and charge_full.
    for (const char* prefix : { "energy", "charge" }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(prefix) + " " + c.now + " of " + c.full);
            FixtureDirectory sys;
            const std::string prefixed(prefix);
            // There is no capacity file, so the percentage can come from nowhere but the ratio.
            build(sys, { { "BAT0", { { "type", "Battery\n" }, { prefixed + "_now", c.now + "\n" }, { prefixed + "_full", c.full + "\n" } } } });
            SysfsPowerSources power(sys.path() / "class/power_supply");
            const auto sources = power.powerSources();
            ASSERT_TRUE(sources);
            // Fatal, as front() on an empty list would be undefined.
            ASSERT_EQ(sources->size(), 1u);
            EXPECT_EQ(readings(*sources).front().percent, c.percent);
        }
    }
}

TEST(SysfsPowerSources, UnreadableFilesAreNoReading)
{
    FixtureDirectory sys;
    // Both files are left out so that their names are free: mkfifo fails on a name that already
    // exists.
    build(sys, { { "BAT0", with(with(battery, "capacity", std::nullopt), "status", std::nullopt) } });
    const auto device = sys.path() / "devices/BAT0/power_supply/BAT0";
    // A FIFO would block a plain read forever; a folder cannot be read at all.
    ASSERT_EQ(::mkfifo((device / "capacity").c_str(), 0600), 0);
    std::filesystem::create_directory(device / "status");
    SysfsPowerSources power(sys.path() / "class/power_supply");
    const auto sources = power.powerSources();
    ASSERT_TRUE(sources);
    EXPECT_EQ(readings(*sources), (std::vector<Reading> { { "BAT0", std::nullopt, std::nullopt } }));
    // The battery is still listed, yet the sample taken from it has no percentage.
    EXPECT_FALSE(BatteryService::sample(power).percent);
}

TEST(SysfsPowerSources, NoPowerSupplyClassIsNoSources)
{
    FixtureDirectory sys;
    SysfsPowerSources power(sys.path() / "class/power_supply");
    const auto sources = power.powerSources();
    // A missing class folder is an empty list and not a failed reading, so the result must hold a
    // value.
    ASSERT_TRUE(sources);
    EXPECT_TRUE(sources->empty());
    const auto battery = BatteryService::sample(power);
    EXPECT_FALSE(battery.percent);
    EXPECT_FALSE(battery.isCharging);
}

// Each wrong choice would show: the mouse reads 85 and BAT1 64, both charging. BAT0 is written
// last, so it can come first only by its name, once the mouse has been dropped for its scope.
TEST(SysfsPowerSources, TheIslandShowsTheFirstSystemBattery)
{
    FixtureDirectory sys;
    build(sys, { { "hid-mouse-battery", with(battery, "scope", "Device\n") },
                   { "BAT1", with(battery, "capacity", "64\n") },
                   { "BAT0", with(with(battery, "capacity", "12\n"), "status", "Discharging\n") } });
    SysfsPowerSources power(sys.path() / "class/power_supply");
    const auto shown = BatteryService::sample(power);
    EXPECT_EQ(shown.percent, 12);
    EXPECT_FALSE(shown.isCharging);
}
