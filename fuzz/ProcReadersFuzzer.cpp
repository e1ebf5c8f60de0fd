// The /proc readers, on files made from the input: /proc/stat read twice (the load is a
// difference of two readings) and /proc/meminfo. The loads they give are percentages.
#include "core/services/SystemMetricsService.h"
#include "fuzz/support/FixtureFiles.h"
#include "fuzz/support/FuzzInput.h"
#include "platform/linux/ProcHostStatistics.h"

#include <cmath>

using namespace tovrinel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::FixtureFiles proc;
    const auto parts = fuzz::pieces(fuzz::text(data, size), 3);
    proc.clear();
    proc.write("stat", parts[0]);
    if (parts.size() > 1)
        proc.write("meminfo", parts[1]);

    ProcHostStatistics host(proc.root());
    SystemMetricsService metrics(host);
    const double first = metrics.sampleCPU();
    if (parts.size() > 2)
        proc.write("stat", parts[2]);
    const double second = metrics.sampleCPU();
    const double ram = metrics.sampleRAM();
    for (double load : { first, second, ram })
        FUZZ_CHECK(load >= 0 && load <= 100);

    // Used memory is total less available: never more than the total.
    const auto vm = host.vmStatistics();
    const auto total = host.memorySize();
    if (vm && total > 0)
        FUZZ_CHECK(vm->activePages <= total / host.pageSize());
    return 0;
}
