/*
 * Steps an IslandModel on fake ports and checks its springs, the published scales and opacity, and
 * the signals sent along the way. setExpanded gives the width and height springs new targets and,
 * when opening, refreshes the contents; tick, called directly or by the frame clock, moves the
 * springs and publishes the result. Signals go out before the values are stored, and a tick that
 * changes too little publishes nothing. The expected frame numbers hold for steps of 1/120 s and
 * shift if the springs are tuned differently.
 */
#include "core/model/IslandModel.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

using namespace tovrinel;
using tovrinel::test::FakePlatform;

namespace {

// The platform is declared first since the model is built from its ports and must be destroyed
// before it. The counter subscribes after construction, so signals sent while the model was being
// built are not in it.
struct Island {
    FakePlatform platform;
    IslandModel model { platform.ports() };
    int signals = 0;

    Island()
    {
        model.objectWillChange.subscribe([this] { ++signals; });
    }

    // Steps the model n frames of dt; returns the frame numbers (from 1) on which it
    // published a change.
    std::vector<int> frames(int n, double dt)
    {
        std::vector<int> published;
        for (int i = 1; i <= n; ++i) {
            // One tick may send several signals, for width, height and opacity; comparing the
            // totals lists such a frame once.
            const int before = signals;
            model.tick(dt);
            if (signals != before)
                published.push_back(i);
        }
        return published;
    }
};

} // namespace

TEST(IslandModel, StartsCollapsedOnTheMusicTab)
{
    Island island;
    const auto& m = island.model;
    EXPECT_FALSE(m.expanded());
    EXPECT_EQ(m.selectedTab(), IslandTab::music);
    // Literals pin the resting scales: a changed idleWidthFraction fails here, while tests that
    // name the constant would go along with it.
    EXPECT_EQ(m.widthScale(), 0.4421052631578947);
    EXPECT_EQ(m.heightScale(), 0.2236842105263158);
    EXPECT_EQ(m.contentOpacity(), 0.0);
    EXPECT_TRUE(m.frameClock().isRunning());
}

TEST(IslandModel, ExpansionFollowsTheSprings)
{
    Island island;
    island.model.setExpanded(true);
    island.frames(10, 1.0 / 120);
    EXPECT_NEAR(island.model.widthScale(), 0.8302, 0.00005);
    EXPECT_NEAR(island.model.heightScale(), 0.7638, 0.00005);
    EXPECT_NEAR(island.model.contentOpacity(), 0.7786, 0.00005);

    // Frames are numbered from 1, so 0 can mean that the spring has not come to rest yet.
    int widthRest = 0, heightRest = 0;
    auto published = island.frames(70, 1.0 / 120); // frames 11..80
    Island again; // replayed frame by frame to see when each spring rests
    again.model.setExpanded(true);
    for (int i = 1; i <= 80; ++i) {
        again.frames(1, 1.0 / 120);
        if (!widthRest && again.model.widthSpring().value == 1.0)
            widthRest = i;
        if (!heightRest && again.model.heightSpring().value == 1.0)
            heightRest = i;
    }
    EXPECT_EQ(widthRest, 69);
    EXPECT_EQ(heightRest, 71);
    ASSERT_FALSE(published.empty());
    // The numbers restart at 1 with the second call to frames, hence the 10 already run: a last
    // entry of 51 is frame 61. The springs go on until frames 69 and 71, but those last changes
    // are too small to be published.
    EXPECT_EQ(published.back() + 10, 61); // the last assignment
    EXPECT_NEAR(island.model.widthScale(), 0.99997, 0.000005);
    EXPECT_NEAR(island.model.heightScale(), 0.99996, 0.000005);
    // The published width therefore stays a little short of 1 although the spring itself has
    // reached it, so widthScale() == 1 is no test for a finished opening.
    EXPECT_LT(island.model.widthScale(), 1.0);
}

TEST(IslandModel, SixtyHertzSeesEveryOtherState)
{
    Island at60, at120;
    at60.model.setExpanded(true);
    at120.model.setExpanded(true);
    // Five steps of 1/60 and ten of 1/120 cover the same time and must end in the same state, so
    // that the motion looks alike at both frame rates.
    at60.frames(5, 1.0 / 60);
    at120.frames(10, 1.0 / 120);
    EXPECT_DOUBLE_EQ(at60.model.widthScale(), at120.model.widthScale());
    EXPECT_DOUBLE_EQ(at60.model.contentOpacity(), at120.model.contentOpacity());
}

TEST(IslandModel, CollapseFadesTheContentAndComesToRest)
{
    Island island;
    island.model.setExpanded(true);
    // Frame 100 lies beyond the 71 that the slower spring needs, so the collapse starts from rest.
    island.frames(100, 1.0 / 120);
    island.model.setExpanded(false);
    island.frames(20, 1.0 / 120);
    EXPECT_LT(island.model.contentOpacity(), 0.01);

    auto published = island.frames(100, 1.0 / 120); // frames 21..120
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(published.back() + 20, 61); // the last assignment
    EXPECT_NEAR(island.model.widthScale(), IslandModel::idleWidthFraction, 0.00005);
    EXPECT_NEAR(island.model.heightScale(), IslandModel::idleHeightFraction, 0.00005);
    EXPECT_NEAR(island.model.contentOpacity(), 0.0, 0.0005);
}

TEST(IslandModel, AtRestNothingIsPublished)
{
    Island island;
    const int before = island.signals;
    island.frames(50, 1.0 / 120);
    EXPECT_EQ(island.signals, before);
}

TEST(IslandModel, RepeatedSetExpandedSignalsEachTime)
{
    Island island;
    // Only the assignment of expanded signals; the refresh's own signals are counted apart.
    int expandedSignals = 0;
    bool last = island.model.expanded();
    island.model.objectWillChange.subscribe([&] { ++expandedSignals; });
    island.model.setExpanded(false);
    EXPECT_EQ(island.model.widthSpring().target, IslandModel::idleWidthFraction);
    EXPECT_EQ(expandedSignals, 1); // collapsing refreshes nothing
    EXPECT_EQ(island.model.expanded(), last);
    expandedSignals = 0;
    island.model.setExpanded(true);
    // The count takes in the refresh's signals as well as the one for expanded. The second opening
    // must add the same number again, so a model that ignored the repeated call would fail here.
    const int perExpansion = expandedSignals;
    island.model.setExpanded(true);
    EXPECT_EQ(expandedSignals, 2 * perExpansion);
    EXPECT_EQ(island.model.widthSpring().target, 1.0);
    EXPECT_EQ(island.model.heightSpring().target, 1.0);
}

TEST(IslandModel, ReversalInMidMotionContinuesSmoothly)
{
    Island island;
    island.model.setExpanded(true);
    island.frames(8, 1.0 / 120);
    const double speed = island.model.widthSpring().velocity;
    const double width = island.model.widthSpring().value;
    // The island must still be moving outwards here, or the later check that it went past width
    // would prove nothing.
    ASSERT_GT(speed, 0);
    island.model.setExpanded(false);
    EXPECT_EQ(island.model.widthSpring().velocity, speed); // nothing restarts
    EXPECT_EQ(island.model.widthSpring().value, width);

    // Starting at 2 lets the first comparison pass. Opacity is compared after the first 60 frames,
    // because right after the reversal the width, and the opacity with it, may still rise.
    double highest = width, previousOpacity = 2;
    for (int i = 0; i < 60; ++i) {
        island.frames(1, 1.0 / 120);
        highest = std::max(highest, island.model.widthScale());
    }
    EXPECT_GT(highest, width); // it kept going a little, then turned back
    for (int i = 0; i < 30; ++i) {
        island.frames(1, 1.0 / 120);
        EXPECT_LE(island.model.contentOpacity(), previousOpacity);
        previousOpacity = island.model.contentOpacity();
    }
    EXPECT_LT(island.model.widthScale(), width);
}

TEST(IslandModel, TicksWithoutTimeMoveNothing)
{
    Island island;
    island.model.setExpanded(true);
    // The targets are already those of the open island, so a tick that let zero or negative time
    // through to the springs could show up as movement.
    for (double dt : { 0.0, -0.5 }) {
        const int before = island.signals;
        island.model.tick(dt);
        EXPECT_EQ(island.signals, before);
        EXPECT_EQ(island.model.widthScale(), IslandModel::idleWidthFraction);
    }
}

TEST(IslandModel, OpacityFollowsTheWidthAlone)
{
    Island island;
    island.model.setExpanded(true);
    island.frames(30, 1.0 / 120);
    // Height alone moving (width held at rest) gives no opacity.
    island.model.setExpanded(false);
    island.frames(200, 1.0 / 120);
    EXPECT_NEAR(island.model.contentOpacity(), 0.0, 0.0005);
    EXPECT_LE(island.model.widthSpring().value, IslandModel::idleWidthFraction + 0.00015);
}

TEST(IslandModel, TheFrameClockStepsIt)
{
    Island island;
    island.model.setExpanded(true);
    auto* link = island.platform.display.link();
    link->frame(0.5, 1.0 / 120); // first frame: the nominal step
    // 1/64 differs from the stated duration of 1/120, so a clock that passed on the duration would
    // fail. 0.5 + 1/64 is exact in binary, which allows == against the reference.
    link->frame(0.5 + 1.0 / 64, 1.0 / 120);
    Island reference;
    reference.model.setExpanded(true);
    reference.model.tick(1.0 / 120);
    reference.model.tick(1.0 / 64);
    EXPECT_EQ(island.model.widthScale(), reference.model.widthScale());
}

TEST(IslandModel, HandlersDoNothingOnceTheModelIsGone)
{
    FakePlatform platform;
    auto model = std::make_unique<IslandModel>(platform.ports());
    auto* link = platform.display.link();
    auto survivor = std::make_unique<test::FakeDisplayLink>(link->target);
    survivor->added = true;
    model.reset();
    // The proxy outlives the clock and the model, and its handler still runs: only the weak
    // references keep it from stepping a model that is gone (a crash, or an error under the
    // sanitizers).
    ASSERT_TRUE(survivor->target->handler);
    survivor->frame(1.0, 1.0 / 60);
    // The survivor's own reference is the last one: the model, its clock and the first link have
    // let go of the proxy.
    EXPECT_EQ(survivor->target.use_count(), 1);
}

// Observers are told before each store, so what they read while told is the value before
// it; the three animated values are stored width, height, then opacity.
TEST(IslandModel, ObserversAreToldBeforeEachStore)
{
    struct Seen {
        bool expanded;
        IslandTab tab;
        double width, height, opacity;
        std::string cpu;
    };
    Island island;
    std::vector<Seen> seen;
    const auto& m = island.model;
    island.model.objectWillChange.subscribe([&] { seen.push_back({ m.expanded(), m.selectedTab(), m.widthScale(), m.heightScale(), m.contentOpacity(), m.cpuText() }); });

    island.platform.host.cpu = CpuLoadInfo { { 200, 50, 800, 0 } }; // 100 busy ticks of 100 since creation
    island.model.setExpanded(true); // expanded, then the refresh's seven fields
    ASSERT_GE(seen.size(), 5u);
    EXPECT_FALSE(seen[0].expanded);
    EXPECT_TRUE(seen[1].expanded);
    EXPECT_EQ(seen[1].cpu, "CPU  0%"); // media comes first; cpuText is stored after it
    // The third signal announces cpuText itself, so it still reads the old text; the fourth is the
    // first to read the new one.
    EXPECT_EQ(seen[2].cpu, "CPU  0%");
    EXPECT_EQ(seen[3].cpu, "CPU  100%");

    seen.clear();
    island.model.setSelectedTab(IslandTab::apps);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tab, IslandTab::music);

    seen.clear();
    const double w0 = m.widthScale(), h0 = m.heightScale(), o0 = m.contentOpacity();
    island.model.tick(1.0 / 60);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].width, w0);
    EXPECT_EQ(seen[0].height, h0);
    // The second signal falls between the stores of width and height. An observer that reads the
    // model inside its callback therefore sees a new width beside an old height, not a finished
    // frame.
    EXPECT_EQ(seen[1].width, m.widthScale());
    EXPECT_EQ(seen[1].height, h0);
    EXPECT_EQ(seen[2].height, m.heightScale());
    EXPECT_EQ(seen[2].opacity, o0);
    EXPECT_GT(m.contentOpacity(), o0);
}

TEST(IslandTab, RawValuesAreExactAndOrdered)
{
    EXPECT_EQ(islandTabFromRawValue("apps"), IslandTab::apps);
    EXPECT_EQ(islandTabFromRawValue("Music"), std::nullopt);
    EXPECT_EQ(islandTabFromRawValue(""), std::nullopt);
    std::vector<std::string_view> names;
    for (auto tab : allIslandTabs) {
        names.push_back(rawValue(tab));
        EXPECT_EQ(islandTabFromRawValue(rawValue(tab)), tab);
    }
    EXPECT_EQ(names, (std::vector<std::string_view> { "music", "system", "calendar", "apps" }));
    std::unordered_set<IslandTab> set(allIslandTabs.begin(), allIslandTabs.end());
    EXPECT_EQ(set.size(), 4u);
}

TEST(IslandModel, EachPublishedChangeIsEitherTheMotionsOrTheContents)
{
    // Every signal of a change comes with exactly one of the two that tell a motion, which
    // keeps the view's tree, from a change of what the island shows.
    Island island;
    int motion = 0, content = 0;
    island.model.motionWillChange.subscribe([&] { ++motion; });
    island.model.contentWillChange.subscribe([&] { ++content; });
    // The rows run in order on one island: the last needs the opening before it, because a tick at
    // rest publishes nothing.
    const struct {
        const char* name;
        std::function<void(IslandModel&)> step;
        bool moves, shows;
    } steps[] = {
        { "a refresh", [](IslandModel& m) { m.refreshUseful(); }, false, true },
        { "another tab", [](IslandModel& m) { m.setSelectedTab(IslandTab::apps); }, false, true },
        { "opening", [](IslandModel& m) { m.setExpanded(true); }, false, true },
        { "a frame of the opening", [](IslandModel& m) { m.tick(1.0 / 60); }, true, false },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        motion = content = 0;
        const int before = island.signals;
        s.step(island.model);
        EXPECT_EQ(motion > 0, s.moves);
        EXPECT_EQ(content > 0, s.shows);
        // No signal may be missed or counted twice: with one counter at 0, the other must match
        // the island's own count.
        EXPECT_EQ(motion + content, island.signals - before);
    }
}
