// The island model on the real platform ports: a real player, real windows, the real clock.
#include "core/model/IslandModel.h"
#include "core/ports/PlayerScripts.h"
#include "core/services/MediaService.h"
#include "platform/LinuxPorts.h"
#include "tests/platform/FixtureDirectory.h"
#include "tests/platform/MprisPeers.h"
#include "tests/platform/QtTestApplication.h"
#include "tests/platform/X11Peers.h"
#include "tests/support/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <string>
#include <vector>

using namespace tovrinel;
using namespace tovrinel::test;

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

// The island model on the real platform ports, its refreshes counted, its timers and delayed
// work on the given scheduler (the platform's when none).
struct CountedIsland {
    explicit CountedIsland(Scheduler* scheduler = nullptr)
        : model(IslandPorts { ports.display, scheduler ? *scheduler : ports.scheduler, ports.registry, ports.scripts, ports.images, host, ports.power,
            ports.clock, ports.texts })
    {
    }

    LinuxPorts platform;
    IslandPorts ports = platform.ports();
    CountedHost host { ports.host };
    IslandModel model;
};

} // namespace

TEST(IslandOnDesktop, TransportCommandsReachThePlayerAndTheFollowUpRefreshShowsIt)
{
    qtTestApplication();
    FixtureDirectory dir;
    const auto mpv = startMpv({
        makeTrack(dir.path() / "first.ogg", QStringLiteral("First | Track"), QStringLiteral("Band")),
        makeTrack(dir.path() / "second.ogg", QStringLiteral("NO"), QStringLiteral("Band")),
    });
    ASSERT_FALSE(mpv->busName().isEmpty());

    // The follow-up refresh runs in virtual time, once the player has told the platform what
    // the command did: a loaded player may take longer than the delay to say it.
    VirtualScheduler time;
    CountedIsland island(&time);
    auto& model = island.model;
    const auto nowPlaying = [&] {
        return MediaService::parse(island.ports.scripts.execute(PlayerScripts::musicStatus)->stringValue).value_or(MediaSnapshot {});
    };
    // The first refresh comes before the bus has answered; the next one shows the player.
    ASSERT_TRUE(processEventsUntil([&] { return island.platform.isSettled(); }));
    model.refreshUseful();
    ASSERT_TRUE(model.media().hasSession);
    EXPECT_EQ(model.media().title, "First | Track");

    // Only the follow-up refresh, 0.2 s after the command, reads what changed: nothing else
    // refreshes a collapsed island.
    int changes = 0;
    model.objectWillChange.subscribe([&] { ++changes; });
    const auto followUp = [&] {
        EXPECT_EQ(changes, 0);
        const int refreshes = island.host.refreshes;
        time.advance(IslandModel::transportRefreshDelay);
        EXPECT_EQ(island.host.refreshes, refreshes + 1);
        changes = 0;
    };
    model.next();
    ASSERT_TRUE(processEventsUntil([&] { return nowPlaying().title == "NO"; }));
    followUp();
    EXPECT_EQ(model.media().title, "NO");
    EXPECT_TRUE(model.media().hasSession); // a track named NO is a track

    model.togglePlayPause();
    ASSERT_TRUE(processEventsUntil([&] { return !nowPlaying().isPlaying; }));
    followUp();
    EXPECT_FALSE(model.media().isPlaying);
    EXPECT_EQ(playerctl(mpv->busName(), { "status" }), "Paused");

    model.previous();
    ASSERT_TRUE(processEventsUntil([&] { return nowPlaying().title == "First | Track"; }));
    followUp();
    EXPECT_EQ(model.media().title, "First | Track");
}

TEST(IslandOnDesktop, ExpandedIslandPollsTheRealSystem)
{
    qtTestApplication();
    CountedIsland island;
    auto& model = island.model;
    EXPECT_EQ(model.cpuText(), "CPU  0%"); // the first reading has nothing to compare with
    EXPECT_TRUE(model.ramText().starts_with("RAM  "));
    EXPECT_FALSE(model.calendarTitle().empty());
    EXPECT_TRUE(model.calendarSubtitle().starts_with("Now  "));
    EXPECT_EQ(island.host.refreshes, 1);

    model.setExpanded(true);
    EXPECT_EQ(island.host.refreshes, 2);
    // The poll timer's refreshes follow, and the island grows meanwhile.
    ASSERT_TRUE(processEventsUntil([&] { return island.host.refreshes == 4; }));
    EXPECT_GT(model.contentOpacity(), 0.99);
    model.setExpanded(false);
    EXPECT_FALSE(model.isPolling());
    EXPECT_EQ(island.host.refreshes, 4);
}

TEST(IslandOnDesktop, AFloodOfPlayerSignalsUpdatesTheModelOnlyAtItsOwnRefreshes)
{
    qtTestApplication();
    CountedIsland island;
    ASSERT_TRUE(processEventsUntil([&] { return island.platform.isSettled(); }));
    int updates = 0;
    island.model.objectWillChange.subscribe([&] { ++updates; });
    const int refreshes = island.host.refreshes;

    // One connection with 2000 player names sends 20 000 status changes in one go, the last to
    // Playing, then its new title: the platform's picture takes them all in, the model none.
    const auto nowPlaying = [&] {
        return MediaService::parse(island.ports.scripts.execute(PlayerScripts::musicStatus)->stringValue).value_or(MediaSnapshot {});
    };
    const auto flood = startTestPlayer(QStringLiteral("org.mpris.MediaPlayer2.tovrinel_flood"),
        { "--more-names", "1999", "--status", "Playing", "--title", "Flood", "--flood-status", "20000" });
    ASSERT_TRUE(processEventsUntil([&] { return nowPlaying().title == "Flood, flooded"; }));
    EXPECT_EQ(updates, 0) << "the signals updated the model of a collapsed island";
    EXPECT_EQ(island.host.refreshes, refreshes);

    // Nothing queued behind the flood: the next refresh shows where it ended.
    island.model.refreshUseful();
    EXPECT_EQ(island.host.refreshes, refreshes + 1);
    EXPECT_EQ(island.model.media().title, "Flood, flooded");
    EXPECT_TRUE(island.model.media().isPlaying);
}

TEST(IslandOnDesktop, PicturesPublishedInOneFrameMakeOneRefresh)
{
    qtTestApplication();
    // Twenty windows with icons of their own: each one decoded apart, and published alone.
    std::vector<WindowSpec> specs;
    for (int i = 0; i < 20; ++i) {
        WindowSpec spec { "burst-" + std::to_string(i) + std::string(1, '\0') + "Burst" + std::string(1, '\0') };
        spec.icon = { 48, 48 };
        spec.icon.insert(spec.icon.end(), 48 * 48, 0xff000000u | std::uint32_t(i));
        specs.push_back(std::move(spec));
    }
    ForeignWindows windows(specs);
    TestDisplay display;
    ASSERT_TRUE(eventually([&] { return display.manages(windows.windows()); }));

    // The model's delayed work runs in virtual time, so that everything published before the
    // test moves it on falls in one frame.
    VirtualScheduler frames;
    CountedIsland island(&frames);
    int published = 0;
    island.platform.onPictureDecoded([&] {
        ++published;
        island.model.refreshSoon();
    });
    const int refreshes = island.host.refreshes;
    ASSERT_TRUE(processEventsUntil([&] { return island.platform.picturesDecoded(); }));
    EXPECT_GE(published, 20);
    EXPECT_EQ(island.host.refreshes, refreshes) << "a publication refreshed at once";
    frames.advance(IslandModel::refreshSoonDelay);
    EXPECT_EQ(island.host.refreshes, refreshes + 1);
    const auto& apps = island.model.apps();
    const auto burst = std::find_if(apps.begin(), apps.end(), [](const AppInfo& app) { return app.name == "Burst"; });
    ASSERT_NE(burst, apps.end());
    ASSERT_NE(burst->icon, nullptr);
    EXPECT_LT(burst->icon->pixels.front() - 0xff000000u, 20u) << "one of the windows' own icons";
    island.platform.onPictureDecoded({});
}
