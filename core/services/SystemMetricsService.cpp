#include "core/services/SystemMetricsService.h"

#include <algorithm>
#include <utility>

namespace tovrinel {

namespace {

double percentClamped(double value)
{
    if (!(value >= 0)) // below 0, or not a number
        return 0;
    return std::min(value, 100.0);
}

} // namespace

SystemMetricsService::SystemMetricsService(HostStatistics& host)
    : host_(host)
{
}

double SystemMetricsService::sampleCPU()
{
    const auto current = host_.cpuLoad();
    if (!current)
        return 0;
    if (!hasPrevious_) {
        previousCPU_ = *current;
        hasPrevious_ = true;
        return 0;
    }

    // A counter that went backwards (a processor taken offline left the sum, or a counter was
    // reset) makes the whole interval meaningless: the other counters would still count and
    // read as a false full load. Such a sample is a new starting point, like the first.
    const auto previous = std::exchange(previousCPU_, *current);
    for (std::size_t field = 0; field < current->ticks.size(); ++field) {
        if (current->ticks[field] < previous.ticks[field])
            return 0;
    }
    auto delta = [&](int field) { return static_cast<double>(current->ticks[field] - previous.ticks[field]); };
    const double user = delta(CpuLoadInfo::user);
    const double system = delta(CpuLoadInfo::system);
    const double idle = delta(CpuLoadInfo::idle);
    const double nice = delta(CpuLoadInfo::nice);

    const double total = ((user + system) + idle) + nice;
    if (!(total > 0))
        return 0;
    const double busy = (user + system) + nice;
    return percentClamped(busy * 100 / total);
}

double SystemMetricsService::sampleRAM()
{
    const auto vm = host_.vmStatistics();
    if (!vm)
        return 0;
    const double page = static_cast<double>(host_.pageSize());
    const std::uint64_t memsize = host_.memorySize();
    if (memsize == 0)
        return 0;
    const double used = page * static_cast<double>(vm->activePages) + page * static_cast<double>(vm->wiredPages)
        + page * static_cast<double>(vm->compressedPages);
    return percentClamped(used * 100 / static_cast<double>(memsize));
}

} // namespace tovrinel
