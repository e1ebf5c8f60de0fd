#include "core/model/IslandModel.h"
#include "core/ports/PlayerScripts.h"
#include "tests/core/LoggedIsland.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tovrinel;
using tovrinel::test::FakePlatform;
using tovrinel::test::LoggedIsland;

namespace {

struct PollingCase {
    const char* name;
    std::vector<std::pair<double, bool>> calls; // setExpanded(flag) at a virtual time
    double until;
    std::vector<double> refreshes;
    int timersMade;
    bool polling;
};

} // namespace

TEST(RefreshCycle, TimedRefreshesFollowTheLastExpansion)
{
    const PollingCase cases[] = {
        { "expanded twice 0.5 s apart", { { 0, true }, { 0.5, true } }, 2.5, { 0, 0.5, 1.3, 2.1 }, 2, true },
        { "collapsed 2 s after expanding", { { 0, true }, { 2, false } }, 5, { 0, 0.8, 1.6 }, 1, false },
        { "collapsed while collapsed", { { 0, false } }, 3, {}, 0, false },
        { "expanded again after collapsing", { { 0, true }, { 1, false }, { 1.5, true } }, 3, { 0, 0.8, 1.5, 2.3 }, 2, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoggedIsland island;
        island.refreshes.times.clear(); // the refresh of creation is not part of the rhythm
        for (const auto& [time, expanded] : c.calls) {
            island.runUntil(time);
            island.model->setExpanded(expanded);
        }
        island.runUntil(c.until);
        EXPECT_EQ(island.refreshes.times, c.refreshes);
        EXPECT_EQ(island.platform.scheduler.timersMade(), c.timersMade);
        EXPECT_EQ(island.platform.scheduler.liveTimers(), c.polling ? 1 : 0);
        EXPECT_EQ(island.model->isPolling(), c.polling);
    }
}

TEST(RefreshCycle, TheTimersRefreshRunsOnALaterTurn)
{
    LoggedIsland island;
    island.model->setExpanded(true);
    const auto before = island.refreshes.times.size();
    island.runUntil(2.0);
    EXPECT_EQ(island.scheduler.firings, 2);
    EXPECT_EQ(island.scheduler.refreshesInsideFirings, 0);
    EXPECT_EQ(island.refreshes.times.size(), before + 2);
}

TEST(RefreshCycle, ABlockedMainLoopCatchesUpOnceAndKeepsTheRhythm)
{
    // As while a menu is open: the firings due at 0.8 and 1.6 s come as one, late.
    LoggedIsland island;
    island.refreshes.times.clear();
    island.model->setExpanded(true);
    island.platform.scheduler.stall(2.0);
    island.runUntil(3.0);
    EXPECT_EQ(island.refreshes.times, (std::vector<double> { 0, 2.0, 2.4 }));
}

TEST(RefreshCycle, LateWorkDoesNothingOnceTheModelIsGone)
{
    // The timer has fired and queued its refresh; the model goes before that turn comes.
    LoggedIsland island;
    island.model->setExpanded(true);
    island.scheduler.afterFiring = [&] { island.model.reset(); };
    const auto before = island.refreshes.times.size();
    island.runUntil(3.0);
    EXPECT_EQ(island.scheduler.firings, 1);
    EXPECT_EQ(island.refreshes.times.size(), before);
    EXPECT_EQ(island.platform.scheduler.liveTimers(), 0); // the timer went with the model
}

namespace {

// The ports a refresh reads, noting every reading, and the change signals, in one journal
// in the order they happen. Repeated reads of one source in a row count once: how often a
// service asks is its own business.
struct Journal : test::FakeRegistry, test::FakeHost, test::FakePower, test::FixedClock {
    std::vector<std::string> events;
    void note(const std::string& event)
    {
        if (event == "signal" || events.empty() || events.back() != event)
            events.push_back(event);
    }
    template <class Reading>
    Reading noted(const std::string& event, Reading reading)
    {
        note(event);
        return reading;
    }

    std::vector<RunningApplicationPtr> runningApplications() override { return noted("registry", FakeRegistry::runningApplications()); }
    std::optional<CpuLoadInfo> cpuLoad() override { return noted("cpu", FakeHost::cpuLoad()); }
    std::optional<VmStatistics> vmStatistics() override { return noted("memory", FakeHost::vmStatistics()); }
    std::optional<std::vector<PowerSourceDescription>> powerSources() override { return noted("power", FakePower::powerSources()); }
    std::chrono::system_clock::time_point now() override { return noted("clock", FixedClock::now()); }
};

} // namespace

TEST(RefreshCycle, ReadsComeBeforeTheTextsTheyMake)
{
    FakePlatform platform;
    Journal journal;
    IslandModel model({ platform.display, platform.scheduler, journal, platform.scripts, platform.images, journal, journal, journal, platform.texts });
    model.objectWillChange.subscribe([&] { journal.note("signal"); });
    journal.events.clear();

    model.refreshUseful(); // nothing changed since creation: every field still signals
    const std::vector<std::string> expected {
        "registry", "signal", // media
        "cpu", "memory", "signal", "signal", // the processor, then memory, then both texts
        "power", "signal", // battery
        "registry", "signal", // apps
        "clock", "signal", // the date, read once for the title
        "clock", "signal", // and again for the time
    };
    EXPECT_EQ(journal.events, expected);
}

TEST(RefreshCycle, TheFirstRefreshFillsEveryField)
{
    LoggedIsland island([](LoggedIsland& fakes) {
        auto& platform = fakes.platform;
        platform.registry.addPlayer("com.spotify.client");
        platform.scripts.replyText(PlayerScripts::spotifyStatus, "Blue Train|John Coltrane|playing|");
        for (int pid = 1; pid <= 8; ++pid)
            platform.registry.add(pid, "App " + std::to_string(pid));
        platform.power.sources = std::vector<PowerSourceDescription> { { { "Current Capacity", std::int64_t { 85 } }, { "Is Charging", true } } };
        fakes.refreshes.vm = VmStatistics { 1000, 0, 0 }; // a quarter of 4000 pages
    });
    const auto& model = *island.model;
    EXPECT_EQ(island.refreshes.times, (std::vector<double> { 0 }));
    EXPECT_EQ(model.media().title, "Blue Train");
    EXPECT_TRUE(model.media().isPlaying);
    EXPECT_EQ(model.cpuText(), "CPU  0%"); // the first processor reading has nothing to compare with
    EXPECT_EQ(model.ramText(), "RAM  25%");
    EXPECT_EQ(model.batteryText(), "Battery  85% \u26A1");
    EXPECT_EQ(model.apps().size(), 6u);
    EXPECT_NE(model.calendarTitle(), "Today");
    EXPECT_EQ(model.calendarSubtitle().rfind("Now  ", 0), 0u);
}

TEST(RefreshCycle, TheSecondReadingShowsTheProcessorLoad)
{
    LoggedIsland island;
    island.refreshes.cpu = CpuLoadInfo { { 150, 50, 850, 0 } }; // 50 busy ticks of 100 since creation
    island.model->refreshUseful();
    EXPECT_EQ(island.model->cpuText(), "CPU  50%");
}

TEST(RefreshCycle, PicturesThatComeInABurstRefreshAtMostOnceAFrame)
{
    constexpr double frame = IslandModel::refreshSoonDelay;
    const struct {
        const char* what;
        std::vector<double> pictures; // virtual times a picture is published
        std::size_t refreshes;
    } cases[] = {
        { "one", { 0.1 }, 1 },
        { "a thousand in one turn", std::vector<double>(1000, 0.1), 1 },
        { "one a millisecond for 100 ms", [] {
             std::vector<double> times;
             for (int i = 0; i < 100; ++i)
                 times.push_back(0.1 + i * 0.001);
             return times;
         }(), 6 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoggedIsland island;
        island.refreshes.times.clear();
        for (const double at : c.pictures) {
            island.runUntil(at);
            island.model->refreshSoon();
            EXPECT_TRUE(island.refreshes.times.empty() || island.refreshes.times.back() < at) << "refreshed inside the publication";
        }
        island.runUntil(1);
        const auto& times = island.refreshes.times;
        ASSERT_EQ(times.size(), c.refreshes);
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_GE(times[i] - times[i - 1], frame - 1e-9);
        // The last picture shows within a frame.
        EXPECT_GT(times.back(), c.pictures.back());
        EXPECT_LE(times.back(), c.pictures.back() + frame + 1e-9);
    }
}
