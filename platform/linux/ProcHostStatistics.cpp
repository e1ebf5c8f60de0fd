/*
 * Reads CPU ticks and memory figures from the stat and meminfo files under a given root. Each
 * query reads its file anew and keeps nothing between calls. Text is walked line by line until the
 * wanted one is found, and a file that cannot be read or understood is reported through refused(),
 * which hands back an empty optional or zero. Memory is counted in units of 1024 bytes, which
 * pageSize() gives as the size of a page.
 */
#include "platform/linux/ProcHostStatistics.h"

#include "platform/Diagnostics.h"
#include "platform/linux/SmallFile.h"
#include "platform/linux/TextParsing.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace tovrinel {

namespace {

constexpr std::uint64_t kilobyte = 1024;

// False when the sum would not fit, leaving it unchanged. The test subtracts from the maximum,
// because adding first could wrap round unnoticed.
bool addTo(std::uint64_t& sum, std::uint64_t value)
{
    if (value > std::numeric_limits<std::uint64_t>::max() - sum)
        return false;
    sum += value;
    return true;
}

// Each line of the text in turn, without its line end.
template<typename Visit>
void forEachLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const auto end = text.find('\n');
        // Visitors return false to stop. Without a line end, substr() takes the whole rest as the
        // last line.
        if (!visit(text.substr(0, end)) || end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

std::optional<CpuLoadInfo> parseAggregateCpu(std::string_view stat)
{
    std::optional<CpuLoadInfo> load;
    forEachLine(stat, [&](std::string_view line) {
        const auto fields = TextParsing::words(line);
        // The whole word must match, so the lines of single processors, such as "cpu0", are passed
        // over.
        if (fields.empty() || fields[0] != "cpu")
            return true;
        // user nice system idle, then (since Linux 2.6) iowait irq softirq, (2.6.11) steal.
        // guest and guest_nice are already part of user and nice.
        std::uint64_t values[8] {};
        // The list is not empty here, so taking one off cannot wrap. Columns an older kernel
        // leaves out stay zero.
        const std::size_t present = std::min<std::size_t>(fields.size() - 1, 8);
        if (present < 4)
            return false;
        for (std::size_t i = 0; i < present; ++i) {
            const auto value = TextParsing::unsignedNumber(fields[i + 1]);
            if (!value)
                return false;
            values[i] = *value;
        }
        const auto [user, nice, system, idle, iowait, irq, softirq, steal] = values;
        CpuLoadInfo info;
        info.ticks[CpuLoadInfo::user] = user;
        info.ticks[CpuLoadInfo::nice] = nice;
        auto& busySystem = info.ticks[CpuLoadInfo::system];
        auto& allIdle = info.ticks[CpuLoadInfo::idle];
        busySystem = system;
        allIdle = idle;
        // "cpu 10 0 5 100 7 1 2 3" gives user 10, nice 0, system 5 + 1 + 2 + 3 = 11 and idle 100 +
        // 7 = 107. If any sum overflows, no load is given at all.
        if (addTo(busySystem, irq) && addTo(busySystem, softirq) && addTo(busySystem, steal) && addTo(allIdle, iowait))
            load = info;
        return false;
    });
    return load;
}

// The value of a "Key:   123 kB" line of /proc/meminfo, in kilobytes.
std::optional<std::uint64_t> meminfoKilobytes(std::string_view meminfo, std::string_view key)
{
    std::optional<std::uint64_t> kilobytes;
    forEachLine(meminfo, [&](std::string_view line) {
        const auto fields = TextParsing::words(line);
        // The length is compared as well, so "MemTotal" matches only "MemTotal:", 8 + 1
        // characters, and no longer key that begins the same.
        if (fields.empty() || fields[0].size() != key.size() + 1 || !fields[0].starts_with(key) || !fields[0].ends_with(':'))
            return true;
        if (fields.size() == 3 && fields[2] == "kB")
            kilobytes = TextParsing::unsignedNumber(fields[1]);
        // The first line with the key ends the search, even when its value is malformed and the
        // result stays empty.
        return false;
    });
    return kilobytes;
}

// The return type follows the neutral value: std::nullopt converts to whichever optional the
// caller returns, while a zero must be passed as std::uint64_t.
template <class Neutral>
Neutral refused(const std::filesystem::path& file, const char* why, Neutral neutral)
{
    Diagnostics::report(linuxLog, file.native(), [&] { return QStringLiteral("%1 not taken: %2").arg(Diagnostics::outside(file.native()), QLatin1String(why)); });
    return neutral;
}

} // namespace

ProcHostStatistics::ProcHostStatistics(std::filesystem::path procRoot)
    : root_(std::move(procRoot))
{
}

std::optional<CpuLoadInfo> ProcHostStatistics::cpuLoad()
{
    const auto stat = readSmallFile(root_ / "stat", 1024 * 1024);
    if (!stat)
        return refused(root_ / "stat", "it cannot be read", std::nullopt);
    auto load = parseAggregateCpu(*stat);
    if (!load)
        return refused(root_ / "stat", "it has no cpu line of at least four numbers", std::nullopt);
    return load;
}

std::optional<VmStatistics> ProcHostStatistics::vmStatistics()
{
    const auto meminfo = readSmallFile(root_ / "meminfo");
    if (!meminfo)
        return refused(root_ / "meminfo", "it cannot be read", std::nullopt);
    const auto total = meminfoKilobytes(*meminfo, "MemTotal");
    const auto available = meminfoKilobytes(*meminfo, "MemAvailable");
    if (!total || !available)
        return refused(root_ / "meminfo", "it has no MemTotal and MemAvailable in kB", std::nullopt);
    VmStatistics vm;
    // Unsigned, so an available figure above the total is taken as nothing in use, where
    // subtracting would wrap. A total of 16000 kB with 6000 available gives 10000 pages.
    vm.activePages = *total > *available ? *total - *available : 0;
    return vm;
}

std::uint64_t ProcHostStatistics::pageSize() { return kilobyte; }

std::uint64_t ProcHostStatistics::memorySize()
{
    const auto meminfo = readSmallFile(root_ / "meminfo");
    if (!meminfo)
        return refused(root_ / "meminfo", "it cannot be read", std::uint64_t(0));
    const auto total = meminfoKilobytes(*meminfo, "MemTotal");
    // Checked by division before multiplying, so the product in bytes cannot overflow.
    if (!total || *total > std::numeric_limits<std::uint64_t>::max() / kilobyte)
        return refused(root_ / "meminfo", "it has no MemTotal in kB that fits 64 bits", std::uint64_t(0));
    return *total * kilobyte;
}

} // namespace tovrinel
