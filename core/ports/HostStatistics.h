#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tovrinel {

// Processor ticks summed over all processors since boot, in the order user, system, idle,
// nice. The counters only grow while the set of processors stays the same.
struct CpuLoadInfo {
    enum { user, system, idle, nice };
    std::array<std::uint64_t, 4> ticks {};
};

// Page counts of memory in use: active, wired and held by a compressor.
struct VmStatistics {
    std::uint64_t activePages = 0;
    std::uint64_t wiredPages = 0;
    std::uint64_t compressedPages = 0;
};

class HostStatistics {
public:
    virtual ~HostStatistics() = default;

    virtual std::optional<CpuLoadInfo> cpuLoad() = 0;
    virtual std::optional<VmStatistics> vmStatistics() = 0;
    virtual std::uint64_t pageSize() = 0;
    // Physical memory in bytes; 0 when it cannot be read.
    virtual std::uint64_t memorySize() = 0;
};

} // namespace tovrinel
