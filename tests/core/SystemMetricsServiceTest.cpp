/*
 * Feeds chosen readings through a fake host and checks the percentages the service makes of them.
 * Processor load needs two readings: the service keeps the last good one and reports the busy
 * share of the ticks added since. Memory use needs no history and comes from one set of page
 * counts, the page size and the memory size. Whatever cannot be measured shows as 0, and results
 * stay between 0 and 100.
 */
#include "core/services/SystemMetricsService.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tovrinel;
using tovrinel::test::FakeHost;

namespace {

CpuLoadInfo ticks(std::uint64_t user, std::uint64_t system, std::uint64_t idle, std::uint64_t nice)
{
    return CpuLoadInfo { { user, system, idle, nice } };
}

// An empty optional plays the part of a processor reading that the host could not supply.
const std::optional<CpuLoadInfo> failed;
// Two counters of this size add up to more than 64 bits can hold, though their growth between
// readings is small.
constexpr std::uint64_t huge = std::numeric_limits<std::uint64_t>::max() - 1000;

} // namespace

TEST(SystemMetricsService, ProcessorLoadIsTheBusyShareSinceTheLastGoodReading)
{
    struct Case {
        const char* what;
        std::vector<std::optional<CpuLoadInfo>> readings;
        std::vector<double> expected;
    };
    // Load is the growth of user, system and nice over the growth of all four counters. For a
    // quarter busy that is 10 + 10 + 5 = 25 of 25 + 75 = 100 ticks; repeating the same reading
    // adds no ticks and gives 0, not a division by zero. After a failure the earlier sample still
    // counts, so 30 busy and 30 idle ticks give 50. One counter going backwards voids the whole
    // comparison, even if the others grew.
    const Case cases[] = {
        { "the first reading only stores", { ticks(100, 50, 800, 0) }, { 0 } },
        { "a failure before the first reading stores nothing", { failed, ticks(100, 50, 800, 0), ticks(110, 50, 810, 0) }, { 0, 0, 50 } },
        { "equal counters", { ticks(100, 50, 800, 0), ticks(100, 50, 800, 0) }, { 0, 0 } },
        { "only idle grew", { ticks(100, 50, 800, 0), ticks(100, 50, 900, 0) }, { 0, 0 } },
        { "only user grew", { ticks(100, 50, 800, 0), ticks(130, 50, 800, 0) }, { 0, 100 } },
        { "only system grew", { ticks(100, 50, 800, 0), ticks(100, 51, 800, 0) }, { 0, 100 } },
        { "only nice grew", { ticks(100, 50, 800, 7), ticks(100, 50, 800, 9) }, { 0, 100 } },
        { "a quarter busy", { ticks(100, 50, 800, 0), ticks(110, 60, 875, 5), ticks(110, 60, 875, 5) }, { 0, 25, 0 } },
        { "a failure between two good readings measures from the earlier one",
            { ticks(100, 50, 800, 0), failed, ticks(130, 50, 830, 0) }, { 0, 0, 50 } },
        { "counters beyond 32 bits", { ticks(huge - 10, 0, huge - 30, 0), ticks(huge, 0, huge, 0) }, { 0, 25 } },
        // A counter that went backwards (a processor taken offline, a reset) starts afresh, like
        // the first reading, rather than showing a false full load.
        { "user went backwards, system and idle grew", { ticks(100, 50, 800, 0), ticks(90, 60, 810, 0) }, { 0, 0 } },
        { "idle went backwards, user grew", { ticks(100, 50, 800, 0), ticks(110, 50, 700, 0) }, { 0, 0 } },
        { "nice went backwards, the rest grew", { ticks(100, 50, 800, 9), ticks(200, 60, 900, 2) }, { 0, 0 } },
        { "every counter went backwards", { ticks(100, 50, 800, 3), ticks(10, 5, 80, 0) }, { 0, 0 } },
        { "a wrapped counter is a wrap from 2^64", { ticks(huge, 0, 0, 0), ticks(5, 0, 10, 0) }, { 0, 0 } },
        { "the reading after a backward one measures from it",
            { ticks(100, 50, 800, 0), ticks(10, 5, 80, 0), ticks(20, 5, 110, 0) }, { 0, 0, 25 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The service remembers its last sample, so each case needs a new one; sharing it would
        // turn a first reading into a comparison.
        FakeHost host;
        SystemMetricsService metrics(host);
        ASSERT_EQ(c.readings.size(), c.expected.size());
        for (std::size_t i = 0; i < c.readings.size(); ++i) {
            // The service holds on to this host, so a changed field is what the next sample sees.
            host.cpu = c.readings[i];
            const double percent = metrics.sampleCPU();
            EXPECT_EQ(percent, c.expected[i]) << "reading " << i;
            // NaN fails both comparisons, so an undefined share cannot pass here.
            EXPECT_TRUE(percent >= 0 && percent <= 100) << "reading " << i;
        }
    }
}

TEST(SystemMetricsService, OnlyASuccessfulReadingStoresTheSample)
{
    FakeHost host;
    SystemMetricsService metrics(host);
    host.cpu.reset();
    metrics.sampleCPU();
    EXPECT_FALSE(metrics.hasPrevious());
    // Memory sampling must leave the processor history alone, or the next processor reading would
    // be compared with nothing real.
    metrics.sampleRAM();
    EXPECT_FALSE(metrics.hasPrevious());
    host.cpu = ticks(1, 2, 3, 4);
    metrics.sampleCPU();
    EXPECT_TRUE(metrics.hasPrevious());
}

TEST(SystemMetricsService, MemoryUseIsActiveWiredAndCompressedPagesOverPhysicalMemory)
{
    struct Case {
        const char* what;
        std::optional<VmStatistics> vm;
        std::uint64_t page;
        std::uint64_t memsize;
        double expected;
    };
    // The share is the sum of the three counts times the page size, over the memory size: (1000 +
    // 600 + 400) / 4000 pages is 50 percent, and 3 of 8 kilobyte pages is 37.5. A memory size of 0
    // gives 0 instead of a division by zero, and 12000 pages in a memory of 4000 is held at 100.
    const Case cases[] = {
        { "a quarter active", VmStatistics { 1000, 0, 0 }, 4096, 4096 * 4000, 25 },
        { "all three counts add up", VmStatistics { 1000, 600, 400 }, 4096, 4096 * 4000, 50 },
        { "kilobyte pages", VmStatistics { 3, 0, 0 }, 1024, 1024 * 8, 37.5 },
        { "statistics unreadable", std::nullopt, 4096, 4096 * 4000, 0 },
        { "memory size unreadable", VmStatistics { 1000, 0, 0 }, 4096, 0, 0 },
        { "no pages in use", VmStatistics { 0, 0, 0 }, 4096, 4096 * 4000, 0 },
        { "page size zero", VmStatistics { 1000, 0, 0 }, 0, 4096 * 4000, 0 },
        { "pages above the physical memory", VmStatistics { 4000, 4000, 4000 }, 4096, 4096 * 4000, 100 },
        { "counts beyond 32 bits", VmStatistics { std::uint64_t(1) << 40, 0, 0 }, 1, std::uint64_t(1) << 42, 25 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        host.vm = c.vm;
        host.page = c.page;
        host.memsize = c.memsize;
        SystemMetricsService metrics(host);
        EXPECT_DOUBLE_EQ(metrics.sampleRAM(), c.expected);
    }
}
