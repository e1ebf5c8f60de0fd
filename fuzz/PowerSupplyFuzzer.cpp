// The sysfs power-supply reader, on one supply made from the input, checked against a plain
// reference of what the kernel's files mean: whether the supply counts, its percentage
// (the capacity file, else energy or charge now over full, rounded half up, at most 100) and
// whether it charges.
#include "core/services/BatteryService.h"
#include "fuzz/support/FixtureFiles.h"
#include "fuzz/support/FuzzInput.h"
#include "platform/linux/SysfsPowerSources.h"

#include <array>
#include <optional>

using namespace tovrinel;

namespace {

// The products in ratio() reach 200 times a 64-bit number, which 64 bits cannot hold.
__extension__ using Wide = unsigned __int128;

// The order is the input's layout: piece i becomes file i, and the functions below pick files by
// position, so moving a name means changing those numbers too.
constexpr std::array<const char*, 9> files {
    "type", "present", "scope", "capacity", "energy_now", "energy_full", "charge_now", "charge_full", "status",
};

// Nothing means the input had no piece for that file, so it was never written; an empty or blank
// file gives empty text instead.
std::optional<std::string_view> trimmed(const std::vector<std::string_view>& parts, std::size_t file)
{
    if (file >= parts.size())
        return std::nullopt;
    auto text = parts[file];
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Digits only: a sign, a space between digits, blank text or a value above 64 bits gives nothing.
std::optional<std::uint64_t> number(const std::vector<std::string_view>& parts, std::size_t file)
{
    const auto text = trimmed(parts, file);
    if (!text || text->empty())
        return std::nullopt;
    Wide value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + Wide(c - '0');
        // Checked after each digit, so the next multiplication by ten cannot overflow the wide
        // type.
        if (value > Wide(~std::uint64_t(0)))
            return std::nullopt;
    }
    return std::uint64_t(value);
}

// The whole percentage nearest to 100 × now ÷ full, halves up, found by trying each.
std::optional<std::int64_t> ratio(std::optional<std::uint64_t> now, std::optional<std::uint64_t> full)
{
    if (!now || !full || *full == 0)
        return std::nullopt;
    // Counting down from 100 caps the result there when now exceeds full.
    for (std::int64_t p = 100; p > 0; --p) {
        // This is now ÷ full >= (p - ½) ÷ 100 without division. For 1 of 8, 12.5 percent, p = 13
        // gives 200 >= 25 × 8, so the half rounds up to 13.
        if (Wide(*now) * 200 >= Wide(2 * p - 1) * *full)
            return p;
    }
    return 0;
}

std::optional<std::int64_t> expectedPercent(const std::vector<std::string_view>& parts)
{
    // A capacity above 100 is passed over like an unreadable one.
    if (const auto capacity = number(parts, 3); capacity && *capacity <= 100)
        return std::int64_t(*capacity);
    // A ratio of 0 is still a value and ends the search; charge is used only when the energy pair
    // gives nothing, for example when energy_full is 0.
    if (const auto percent = ratio(number(parts, 4), number(parts, 5)))
        return percent;
    return ratio(number(parts, 6), number(parts, 7));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::FixtureFiles sys;
    const auto parts = fuzz::pieces(fuzz::text(data, size), files.size());
    // Files from the previous input must go, or they would stand in for pieces this input lacks.
    sys.clear();
    for (std::size_t i = 0; i < parts.size(); ++i)
        sys.write(std::string("BAT0/") + files[i], parts[i]);

    SysfsPowerSources power(sys.root());
    const auto sources = power.powerSources();
    FUZZ_CHECK(sources);
    const auto type = trimmed(parts, 0);
    // A missing file compares unequal to any text, so a supply without present or scope still
    // counts, while one without type does not.
    const bool counts = (type == "Battery" || type == "UPS") && trimmed(parts, 1) != "0" && trimmed(parts, 2) != "Device";
    FUZZ_CHECK(sources->size() == (counts ? 1u : 0u));
    if (!counts)
        return 0;

    const auto battery = BatteryService::sample(power);
    FUZZ_CHECK(battery.percent == expectedPercent(parts));
    const auto status = trimmed(parts, 8);
    FUZZ_CHECK(battery.isCharging == (status == "Charging"));
    // For any other status, or none, the key has to be absent rather than false.
    const bool known = status == "Charging" || status == "Discharging" || status == "Not charging" || status == "Full" || status == "Unknown";
    FUZZ_CHECK(sources->front().contains(BatteryService::isChargingKey) == known);
    return 0;
}
