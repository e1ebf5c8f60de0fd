/*
 * Checks the Linux host statistics against two kinds of evidence. Table-driven tests write small
 * stat and meminfo texts into a temporary tree and compare the parsed result with hand-worked
 * values. The remaining tests compare with the running machine, using /proc/stat or the output of
 * free as the reference. Memory and load percentages come from a SystemMetricsService wrapped
 * around the host under test, so those tests cover the conversion from raw counts as well.
 */
#include "core/services/SystemMetricsService.h"
#include "platform/linux/ProcHostStatistics.h"
#include "platform/linux/TextParsing.h"
#include "tests/platform/FixtureDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

using namespace tovrinel;
using tovrinel::test::FixtureDirectory;

namespace {

using Ticks = std::array<std::uint64_t, 4>; // user, system, idle, nice

// Copies until end of file instead of asking for the length first, because files under /proc
// report a size of zero. A file that cannot be opened gives an empty string.
std::string slurp(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The aggregate line of /proc/stat summed the way `top` does, from the named columns.
Ticks expectedTicks(const std::string& stat)
{
    // Reads only the start of the text, so the aggregate line has to come first. The guest columns
    // after steal are left unread, since adding them would count that time twice.
    std::istringstream in(stat);
    std::string label;
    std::uint64_t user, nice, system, idle, iowait, irq, softirq, steal;
    in >> label >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    EXPECT_EQ(label, "cpu");
    // The order has to match the CpuLoadInfo constants, which later index this array. For "cpu 10
    // 2 30 400 5 6 7 8" it gives 10, 30 + 6 + 7 + 8 = 51, 400 + 5 = 405 and 2.
    return { user, system + irq + softirq + steal, idle + iowait, nice };
}

} // namespace

TEST(ProcHostStatistics, ReadsTheAggregateProcessorLine)
{
    struct Case {
        const char* what;
        std::optional<std::string> stat; // nothing: no file
        std::optional<Ticks> expected;
    };
    // In the overflowing sum each column fits in 64 bits, but adding the irq tick to system would
    // wrap to 0, so no reading is expected. The binary case passes its length explicitly because a
    // plain literal would end at the leading zero byte.
    const Case cases[] = {
        { "a current kernel", "cpu  10 2 30 400 5 6 7 8 9 1\ncpu0 10 2 30 400 5 6 7 8 9 1\nintr 5 1\n", Ticks { 10, 51, 405, 2 } },
        { "guest time is already in user and nice", "cpu 10 2 30 400 0 0 0 0 1000 1000\n", Ticks { 10, 30, 400, 2 } },
        { "an old kernel with four columns", "cpu 10 2 30 400\n", Ticks { 10, 30, 400, 2 } },
        { "a kernel without steal time", "cpu 10 2 30 400 5 6 7\n", Ticks { 10, 43, 405, 2 } },
        { "the aggregate line after others", "intr 1 2 3\ncpu0 1 1 1 1\ncpu 1 2 3 4\n", Ticks { 1, 3, 4, 2 } },
        { "counters beyond 32 bits", "cpu 8589934592 0 0 4294967296\n", Ticks { 8589934592u, 0, 4294967296u, 0 } },
        { "no line end", "cpu 1 2 3 4", Ticks { 1, 3, 4, 2 } },
        { "no aggregate line", "cpu0 1 2 3 4\ncpu1 1 2 3 4\n", std::nullopt },
        { "three columns", "cpu 1 2 3\n", std::nullopt },
        { "a column that is not a number", "cpu 10 x 30 400\n", std::nullopt },
        { "a number with junk after it", "cpu 10 2k 30 400\n", std::nullopt },
        { "a negative column", "cpu -10 2 30 400\n", std::nullopt },
        { "a column beyond 64 bits", "cpu 99999999999999999999 2 30 400\n", std::nullopt },
        { "a sum beyond 64 bits", "cpu 1 2 18446744073709551615 4 0 1\n", std::nullopt },
        { "binary junk", std::string("\0\xff\xfe cpu", 7), std::nullopt },
        { "an empty file", "", std::nullopt },
        { "no file", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree for each case keeps an earlier stat file from standing in for the missing
        // one.
        FixtureDirectory proc;
        if (c.stat)
            proc.write("stat", *c.stat);
        ProcHostStatistics host(proc.path());
        const auto load = host.cpuLoad();
        // Has to be an ASSERT: once both sides agree on presence, testing load alone is enough
        // before dereferencing expected.
        ASSERT_EQ(load.has_value(), c.expected.has_value());
        if (load) {
            EXPECT_EQ(load->ticks, *c.expected);
        }
    }
}

TEST(ProcHostStatistics, CountsMemoryAsFreeDoes)
{
    struct Case {
        const char* what;
        std::optional<std::string> meminfo;
        std::optional<std::uint64_t> activePages; // kilobytes in use
        std::uint64_t memorySize;
        double percent;
    };
    // A page is 1024 bytes here, so page counts equal kilobytes: 1000 - 250 = 750 pages of 1000 *
    // 1024 = 1024000 bytes, or 75 percent. More available than total counts as nothing in use. The
    // two results fail separately: without MemAvailable the size is still known, and the oversized
    // total keeps its page count while its size in bytes, past 64 bits, becomes 0. Either way the
    // percentage is 0.
    const Case cases[] = {
        { "three quarters in use", "MemTotal:     1000 kB\nMemFree:  100 kB\nMemAvailable:   250 kB\n", 750, 1024000, 75 },
        { "keys in another order", "MemAvailable: 1 kB\nMemTotal: 4 kB\n", 3, 4096, 75 },
        { "more available than total", "MemTotal: 1000 kB\nMemAvailable: 2000 kB\n", 0, 1024000, 0 },
        { "no MemAvailable", "MemTotal: 1000 kB\nMemFree: 250 kB\n", std::nullopt, 1024000, 0 },
        { "no MemTotal", "MemAvailable: 250 kB\n", std::nullopt, 0, 0 },
        { "a key that only begins like MemTotal", "MemTotalHigh: 1000 kB\nMemAvailable: 250 kB\n", std::nullopt, 0, 0 },
        { "another unit", "MemTotal: 1000 MB\nMemAvailable: 250 MB\n", std::nullopt, 0, 0 },
        { "a junk number", "MemTotal: 1O00 kB\nMemAvailable: 250 kB\n", std::nullopt, 0, 0 },
        { "a total too large for bytes", "MemTotal: 18446744073709551 kB\nMemAvailable: 0 kB\n", 18446744073709551u, 0, 0 },
        { "an empty file", "", std::nullopt, 0, 0 },
        { "no file", std::nullopt, std::nullopt, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureDirectory proc;
        if (c.meminfo)
            proc.write("meminfo", *c.meminfo);
        ProcHostStatistics host(proc.path());
        const auto vm = host.vmStatistics();
        ASSERT_EQ(vm.has_value(), c.activePages.has_value());
        if (vm) {
            EXPECT_EQ(vm->activePages, *c.activePages);
            EXPECT_EQ(vm->wiredPages, 0u);
            EXPECT_EQ(vm->compressedPages, 0u);
        }
        // Checked outside the branch because page size, memory size and percentage must have
        // defined values even when there are no statistics.
        EXPECT_EQ(host.pageSize(), 1024u);
        EXPECT_EQ(host.memorySize(), c.memorySize);
        EXPECT_DOUBLE_EQ(SystemMetricsService(host).sampleRAM(), c.percent);
    }
}

TEST(ProcHostStatistics, RealMemoryUseAgreesWithFree)
{
    // The C locale keeps the "Mem:" label untranslated, and -k gives both figures in one unit, so
    // their ratio needs no conversion.
    FILE* pipe = ::popen("LC_ALL=C free -k", "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    std::uint64_t total = 0, used = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::string label;
        if (in >> label && label == "Mem:")
            in >> total >> used;
    }
    ::pclose(pipe);
    // popen succeeds even if the shell cannot find free, so a missing tool shows up here as a
    // total of 0, before it is used as a divisor.
    ASSERT_GT(total, 0u);

    ProcHostStatistics host;
    const double percent = SystemMetricsService(host).sampleRAM();
    // Memory use moves between the two readings, hence a tolerance of one percentage point.
    EXPECT_NEAR(percent, 100.0 * static_cast<double>(used) / static_cast<double>(total), 1.0);
    EXPECT_GT(percent, 0.0);
}

TEST(ProcHostStatistics, RealProcessorTicksLieBetweenReadingsBeforeAndAfter)
{
    ProcHostStatistics host;
    // The order of these three readings is the test: the counters accumulate, so the middle one
    // must fall between its neighbours whatever the machine is doing.
    const auto before = expectedTicks(slurp("/proc/stat"));
    const auto load = host.cpuLoad();
    const auto after = expectedTicks(slurp("/proc/stat"));
    ASSERT_TRUE(load);
    for (int field : { CpuLoadInfo::user, CpuLoadInfo::system, CpuLoadInfo::idle, CpuLoadInfo::nice }) {
        SCOPED_TRACE(field);
        EXPECT_LE(before[field], load->ticks[field]);
        EXPECT_LE(load->ticks[field], after[field]);
    }
}

TEST(ProcHostStatistics, ProcessorLoadAgreesWithTheDeltasOfRealReadings)
{
    // Two real readings some work apart, handed to the service through a copied tree so that
    // the expected share is computed from exactly the same numbers.
    FixtureDirectory proc;
    // Built before stat exists and kept for both samples, so the host has to read the file at each
    // call.
    ProcHostStatistics host(proc.path());
    SystemMetricsService metrics(host);

    const auto first = slurp("/proc/stat");
    proc.write("stat", first);
    // The first sample has no earlier reading to subtract, so it reports 0 and becomes the
    // baseline for the next one.
    EXPECT_EQ(metrics.sampleCPU(), 0.0);

    const Ticks a = expectedTicks(first);
    Ticks b = a;
    std::string second;
    // Stops at the first change in any counter, or after 500 waits of 10 ms, about five seconds.
    for (int tries = 0; b == a && tries < 500; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        second = slurp("/proc/stat");
        b = expectedTicks(second);
    }
    ASSERT_NE(a, b) << "the processor counters never moved";
    proc.write("stat", second);

    double busy = 0, total = 0;
    for (int field : { CpuLoadInfo::user, CpuLoadInfo::system, CpuLoadInfo::idle, CpuLoadInfo::nice }) {
        // Subtracts as integers before converting, so large counters lose no precision. Deltas of
        // 3 user, 1 system, 16 idle and 0 nice would give 4 busy of 20, or 20 percent.
        const double delta = static_cast<double>(b[field] - a[field]);
        total += delta;
        busy += field == CpuLoadInfo::idle ? 0 : delta;
    }
    ASSERT_GT(total, 0);
    EXPECT_NEAR(metrics.sampleCPU(), busy * 100 / total, 1e-9);
}
