// The display link sleeps while nothing can move, and the island cannot tell: it publishes
// exactly what it would with a link that never stops.
#include "core/model/IslandModel.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>
#include <vector>

using namespace tovrinel;
using tovrinel::test::FakePlatform;

namespace {

// 64 frames a second: timestamps and their differences are exact in binary, so a link that
// kept running measures exactly the frame duration a woken one starts from.
constexpr double frameDuration = 1.0 / 64;

using Published = std::tuple<bool, double, double, double>; // expanded, width, height, opacity

struct ScriptedIsland {
    FakePlatform platform;
    std::unique_ptr<IslandModel> model;
    std::vector<Published> published;
    int framesDelivered = 0;
    int signals = 0;

    explicit ScriptedIsland(bool linkNeverStops)
    {
        platform.display.linksNeverStop = linkNeverStops;
        model = std::make_unique<IslandModel>(platform.ports());
        model->objectWillChange.subscribe([this] { ++signals; });
    }

    // What the model holds after a step that signalled, noted once per step.
    void note(int signalsBefore)
    {
        if (signals != signalsBefore)
            published.push_back({ model->expanded(), model->widthScale(), model->heightScale(), model->contentOpacity() });
    }

    void frame(int index)
    {
        auto* link = platform.display.link();
        const int before = signals;
        if (link->delivers())
            ++framesDelivered;
        link->frame(100 + index * frameDuration, frameDuration);
        note(before);
    }

    void act(const std::function<void(ScriptedIsland&)>& action)
    {
        const int before = signals;
        action(*this);
        note(before);
    }
};

void expand(ScriptedIsland& island) { island.model->setExpanded(true); }
void collapse(ScriptedIsland& island) { island.model->setExpanded(false); }
// The primary screen changes as the host reports it; the link stays on its screen.
void changeScreens(ScriptedIsland& island)
{
    island.platform.display.main = Screen { 2, { 0, 0, 1920, 1080 } };
    island.platform.display.all = { *island.platform.display.main, Screen { 1, { 1920, 0, 1440, 900 } } };
    island.model->startFrameClock();
}

// A hover script by frame number: what happens just before that frame.
const std::map<int, std::function<void(ScriptedIsland&)>> hoverScript = {
    { 10, expand }, // in
    { 30, collapse }, // out in mid-expansion
    { 40, expand }, // in again before it settled
    { 55, changeScreens }, // screens change mid-motion
    { 200, collapse }, // out from full expansion, long after it settled
    { 400, expand }, // in after a long rest
    { 402, expand }, // hover reported twice
    { 520, collapse },
    { 521, collapse },
    { 700, collapse }, // out again while collapsed and at rest
};
constexpr int scriptFrames = 900;

void play(ScriptedIsland& island)
{
    for (int i = 1; i <= scriptFrames; ++i) {
        if (auto step = hoverScript.find(i); step != hoverScript.end())
            island.act(step->second);
        island.frame(i);
    }
}

} // namespace

TEST(RestingLink, PublishesTheSameValuesAsALinkThatNeverStops)
{
    ScriptedIsland resting(false), running(true);
    play(resting);
    play(running);

    ASSERT_EQ(resting.published.size(), running.published.size());
    for (size_t i = 0; i < resting.published.size(); ++i)
        EXPECT_EQ(resting.published[i], running.published[i]) << "published change " << i;
    EXPECT_GT(resting.published.size(), 150u); // the script did move the island

    // It slept through the rests: no frame at all between settling and the next hover.
    EXPECT_EQ(running.framesDelivered, scriptFrames);
    EXPECT_LT(resting.framesDelivered, scriptFrames / 2);
    EXPECT_TRUE(resting.platform.display.link()->paused);
}

TEST(RestingLink, SleepsWhenBothSpringsRestAndNothingIsLeftToPublish)
{
    FakePlatform platform;
    IslandModel model(platform.ports());
    auto* link = platform.display.link();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->paused); // made at rest

    model.setExpanded(false); // no target changes: it stays asleep
    EXPECT_TRUE(link->paused);

    model.setExpanded(true);
    EXPECT_FALSE(link->paused);
    // The last assignment is at frame 61, but the height spring moves until frame 71: the
    // link runs until then, so a later reversal starts from the springs' true state.
    int sleptAfter = 0;
    for (int i = 1; i <= 100 && !sleptAfter; ++i) {
        link->frame(1 + i / 120.0, 1.0 / 120);
        if (link->paused)
            sleptAfter = i;
    }
    EXPECT_EQ(sleptAfter, 71);
    EXPECT_EQ(model.widthSpring().value, 1.0);
    EXPECT_EQ(model.heightSpring().value, 1.0);

    model.setExpanded(true); // already there
    EXPECT_TRUE(link->paused);
    model.setExpanded(false);
    EXPECT_FALSE(link->paused);
}

TEST(RestingLink, ACollapsedIslandAtRestHasNothingPending)
{
    FakePlatform platform;
    IslandModel model(platform.ports());
    model.setExpanded(true);
    EXPECT_EQ(platform.scheduler.liveTimers(), 1); // the poll, while expanded
    double t = 1;
    for (int i = 0; i < 60; ++i)
        platform.display.link()->frame(t += 1.0 / 60, 1.0 / 60);
    model.setExpanded(false);
    for (int i = 0; i < 120; ++i)
        platform.display.link()->frame(t += 1.0 / 60, 1.0 / 60);
    platform.scheduler.runPending();

    EXPECT_TRUE(platform.display.link()->paused);
    EXPECT_EQ(platform.scheduler.liveTimers(), 0);
    const int refreshesBefore = platform.registry.listReads;
    platform.scheduler.advance(60);
    EXPECT_EQ(platform.registry.listReads, refreshesBefore); // nothing ran in a minute
}

TEST(RestingLink, AHoverBeforeAnyScreenGetsARunningLinkOnceOneAppears)
{
    // Made while there is no screen; the hover comes before the screen does.
    FakePlatform platform;
    platform.display.main.reset();
    platform.display.all.clear();
    IslandModel model(platform.ports());
    model.setExpanded(true);
    platform.display.all = { Screen { 3, { 0, 0, 800, 600 } } };
    model.startFrameClock();
    auto* link = platform.display.link();
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->paused); // the island is moving: frames from the start
    link->frame(2.0, 1.0 / 60);
    EXPECT_GT(model.widthScale(), IslandModel::idleWidthFraction);
}
