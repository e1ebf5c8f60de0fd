#include "core/SystemMetricsService.h"

#include <algorithm>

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

    // A counter that went backwards (it wrapped, or a processor went offline and left the
    // sum) gives no meaningful interval; it counts as no time rather than as a huge one.
    auto delta = [&](int field) {
        const auto now = current->ticks[field];
        const auto before = previousCPU_.ticks[field];
        return now >= before ? static_cast<double>(now - before) : 0.0;
    };
    const double user = delta(CpuLoadInfo::user);
    const double system = delta(CpuLoadInfo::system);
    const double idle = delta(CpuLoadInfo::idle);
    const double nice = delta(CpuLoadInfo::nice);
    previousCPU_ = *current;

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
