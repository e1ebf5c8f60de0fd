#pragma once

#include "core/ports/HostStatistics.h"

namespace tovrinel {

// Processor and memory load in percent. Keeps the previous processor sample, so each
// processor reading is the busy share since the last successful one.
class SystemMetricsService {
public:
    explicit SystemMetricsService(HostStatistics& host);

    double sampleCPU();
    double sampleRAM();

    bool hasPrevious() const { return hasPrevious_; }

private:
    HostStatistics& host_;
    CpuLoadInfo previousCPU_;
    bool hasPrevious_ = false;
};

} // namespace tovrinel
