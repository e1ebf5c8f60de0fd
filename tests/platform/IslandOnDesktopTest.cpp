// The island model on the real platform ports: a real player, real windows, the real clock.
#include "core/model/IslandModel.h"
#include "platform/LinuxPorts.h"
#include "tests/platform/FixtureDirectory.h"
#include "tests/platform/MprisPeers.h"
#include "tests/platform/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace tovrinel;
using namespace tovrinel::test;

TEST(IslandOnDesktop, TransportCommandsReachThePlayerAndTheFollowUpRefreshShowsIt)
{
    qtTestApplication();
    FixtureDirectory dir;
    const auto mpv = startMpv({
        makeTrack(dir.path() / "first.ogg", QStringLiteral("First | Track"), QStringLiteral("Band")),
        makeTrack(dir.path() / "second.ogg", QStringLiteral("NO"), QStringLiteral("Band")),
    });
    ASSERT_FALSE(mpv->busName().isEmpty());

    LinuxPorts platform;
    IslandModel model(platform.ports());
    // The first refresh comes before the bus has answered; the next one shows the player.
    ASSERT_TRUE(processEventsUntil([&] { return platform.isSettled(); }));
    model.refreshUseful();
    ASSERT_TRUE(model.media().hasSession);
    EXPECT_EQ(model.media().title, "First | Track");

    // The follow-up refresh, 0.2 s after the command, reads the new track; nothing else
    // refreshes a collapsed island.
    int refreshes = 0;
    model.objectWillChange.subscribe([&] { ++refreshes; });
    model.next();
    EXPECT_EQ(refreshes, 0);
    ASSERT_TRUE(processEventsUntil([&] { return model.media().title == "NO"; }));
    EXPECT_TRUE(model.media().hasSession); // a track named NO is a track

    model.togglePlayPause();
    ASSERT_TRUE(processEventsUntil([&] { return !model.media().isPlaying; }));
    EXPECT_EQ(playerctl(mpv->busName(), { "status" }), "Paused");

    model.previous();
    ASSERT_TRUE(processEventsUntil([&] { return model.media().title == "First | Track"; }));
}

namespace {

// The real /proc readings, counted: each refresh reads the processor exactly once.
struct CountedHost : HostStatistics {
    explicit CountedHost(HostStatistics& real) : real(real) {}
    std::optional<CpuLoadInfo> cpuLoad() override
    {
        ++refreshes;
        return real.cpuLoad();
    }
    std::optional<VmStatistics> vmStatistics() override { return real.vmStatistics(); }
    std::uint64_t pageSize() override { return real.pageSize(); }
    std::uint64_t memorySize() override { return real.memorySize(); }

    HostStatistics& real;
    int refreshes = 0;
};

} // namespace

TEST(IslandOnDesktop, ExpandedIslandPollsTheRealSystem)
{
    qtTestApplication();
    LinuxPorts platform;
    auto ports = platform.ports();
    CountedHost host(ports.host);
    IslandModel model({ ports.display, ports.scheduler, ports.registry, ports.scripts, ports.images, host, ports.power, ports.clock, ports.texts });
    EXPECT_EQ(model.cpuText(), "CPU  0%"); // the first reading has nothing to compare with
    EXPECT_TRUE(model.ramText().starts_with("RAM  "));
    EXPECT_FALSE(model.calendarTitle().empty());
    EXPECT_TRUE(model.calendarSubtitle().starts_with("Now  "));
    EXPECT_EQ(host.refreshes, 1);

    model.setExpanded(true);
    EXPECT_EQ(host.refreshes, 2);
    // The poll timer's refreshes follow, and the island grows meanwhile.
    ASSERT_TRUE(processEventsUntil([&] { return host.refreshes == 4; }));
    EXPECT_GT(model.contentOpacity(), 0.99);
    model.setExpanded(false);
    EXPECT_FALSE(model.isPolling());
    EXPECT_EQ(host.refreshes, 4);
}
