#include "bench/OwnUsage.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <malloc.h>

namespace tovrinel::bench {

long statusField(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return 0;
}

double ownCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

OwnPeakMemory::OwnPeakMemory()
{
    // Memory freed before but still held by the allocator goes back first: what is used again
    // from it would not raise the resident size, and the peak would hide it.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    startKiB_ = statusField("/proc/self/status", "VmRSS");
}

double OwnPeakMemory::aboveStartMiB() const
{
    return double(std::max(0L, statusField("/proc/self/status", "VmHWM") - startKiB_)) / 1024;
}

} // namespace tovrinel::bench
