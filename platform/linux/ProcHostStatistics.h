#pragma once

#include "core/ports/HostStatistics.h"

#include <filesystem>

namespace tovrinel {

// Processor and memory figures from the kernel's /proc files.
//
// Memory is given in units of one kilobyte, as /proc/meminfo counts it: pageSize() is 1024,
// activePages is MemTotal minus MemAvailable (what `free` shows as used), wired and
// compressed are 0, and memorySize() is MemTotal in bytes. The share of used memory is then
// exactly `free`'s.
class ProcHostStatistics : public HostStatistics {
public:
    explicit ProcHostStatistics(std::filesystem::path procRoot = "/proc");

    // The aggregate "cpu" line of /proc/stat: system includes irq, softirq and steal time,
    // idle includes iowait.
    std::optional<CpuLoadInfo> cpuLoad() override;
    std::optional<VmStatistics> vmStatistics() override;
    std::uint64_t pageSize() override;
    std::uint64_t memorySize() override;

private:
    std::filesystem::path root_;
};

} // namespace tovrinel
