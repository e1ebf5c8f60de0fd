/*
 * Lists the supply directories under the root, keeps the batteries and UPSes that power the
 * system, and turns their attribute files into descriptions. Each attribute is one small file,
 * read afresh on every call and trimmed, since nothing but the root path is kept between calls. A
 * missing or malformed attribute becomes an empty optional, which leaves out the entry built from
 * it but not the whole supply.
 */
#include "platform/linux/SysfsPowerSources.h"

#include "core/services/BatteryService.h"
#include "platform/Diagnostics.h"
#include "platform/linux/SmallFile.h"
#include "platform/linux/TextParsing.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tovrinel {

namespace {

std::optional<std::string> attribute(const std::filesystem::path& supply, const char* name)
{
    auto text = readSmallFile(supply / name, 4096);
    if (!text)
        return std::nullopt;
    return std::string(TextParsing::trimmed(*text));
}

std::optional<std::uint64_t> number(const std::filesystem::path& supply, const char* name)
{
    const auto text = attribute(supply, name);
    return text ? TextParsing::unsignedNumber(*text) : std::nullopt;
}

bool isSystemSupply(const std::filesystem::path& supply)
{
    // An attribute that cannot be read compares unequal to every string. A supply without a type
    // is therefore left out, while one without "present" or "scope" is kept.
    const auto type = attribute(supply, "type");
    if (type != "Battery" && type != "UPS")
        return false;
    // A bay whose battery was taken out would otherwise stand first with no reading.
    if (attribute(supply, "present") == "0")
        return false;
    return attribute(supply, "scope") != "Device";
}

// Percent from a pair of now/full readings (energy in µWh or charge in µAh), rounded half
// up. Drivers report any 64-bit value; in 128 bits the arithmetic cannot overflow.
std::optional<std::int64_t> ratioPercent(const std::filesystem::path& supply, const char* now, const char* full)
{
    __extension__ using Wide = unsigned __int128;
    const auto current = number(supply, now);
    const auto capacity = number(supply, full);
    if (!current || !capacity || *capacity == 0)
        return std::nullopt;
    // Doubling both sides makes the added half a whole number: 1 of 8 is 12.5 percent, and (200 +
    // 8) / 16 gives 13. The cap at 100 comes before the narrowing cast, so the result fits.
    const Wide percent = (Wide(*current) * 200 + *capacity) / (Wide(*capacity) * 2);
    // A battery whose full charge was last measured low can read above it.
    return static_cast<std::int64_t>(std::min<Wide>(percent, 100));
}

std::optional<std::int64_t> capacityPercent(const std::filesystem::path& supply)
{
    // The driver's own percentage wins. A value above 100 counts as no reading, and the energy
    // pair, then the charge pair, is tried instead.
    if (const auto capacity = number(supply, "capacity"); capacity && *capacity <= 100)
        return static_cast<std::int64_t>(*capacity);
    if (auto percent = ratioPercent(supply, "energy_now", "energy_full"))
        return percent;
    return ratioPercent(supply, "charge_now", "charge_full");
}

// The kernel's status values; anything else is not a reading.
std::optional<bool> charging(const std::filesystem::path& supply)
{
    static constexpr std::array<std::string_view, 5> known { "Charging", "Discharging", "Not charging", "Full", "Unknown" };
    const auto status = attribute(supply, "status");
    if (!status || std::find(known.begin(), known.end(), *status) == known.end())
        return std::nullopt;
    // "Full" and "Not charging" are a definite false; a missing or unlisted status returned
    // nothing above, so the caller leaves the key out.
    return *status == "Charging";
}

} // namespace

SysfsPowerSources::SysfsPowerSources(std::filesystem::path root)
    : root_(std::move(root))
{
}

std::optional<std::vector<PowerSourceDescription>> SysfsPowerSources::powerSources()
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(root_, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // A failed listing still returns a list: the names gathered before the error, if any, are read
    // as usual.
    if (error) {
        Diagnostics::report(linuxLog, root_.native(), [&] {
            return QStringLiteral("%1 not listed, so no battery is read: %2").arg(Diagnostics::outside(root_.native()), Diagnostics::outside(error.message()));
        });
    }
    // Directory order is unspecified; sorting keeps the order of the sources the same from call to
    // call.
    std::sort(names.begin(), names.end());

    std::vector<PowerSourceDescription> sources;
    for (const auto& name : names) {
        const auto supply = root_ / name;
        if (!isSystemSupply(supply))
            continue;
        PowerSourceDescription description;
        description[nameKey] = name;
        if (const auto percent = capacityPercent(supply)) {
            description[BatteryService::currentCapacityKey] = *percent;
        } else {
            // The supply stays in the list without a charge, so a reader must expect the key to be
            // absent.
            Diagnostics::report(linuxLog, supply.native(), [&] {
                return QStringLiteral("%1 gives no charge: no capacity of 0 to 100, no energy or charge pair").arg(Diagnostics::outside(supply.native()));
            });
        }
        if (const auto isCharging = charging(supply))
            description[BatteryService::isChargingKey] = *isCharging;
        sources.push_back(std::move(description));
    }
    return sources;
}

} // namespace tovrinel
