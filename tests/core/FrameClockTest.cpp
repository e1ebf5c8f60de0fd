/*
 * Drives a FrameClock by hand: frames with chosen timestamps and durations go through the fake
 * display's link, and the step that reaches onTick is compared with the expected one. A step is
 * the time since the previous frame when that is usable, and otherwise the frame's own duration or
 * 1/120 s. Further tests cover when a link is made, what sleep and wake do to it, and frames that
 * arrive after the clock is gone.
 */
#include "core/model/FrameClock.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace tovrinel;
using tovrinel::test::FakeDisplay;

namespace {

// The display comes first because the clock is built on it and must be destroyed before it. The
// handler captures this, so an instance has to stay where it was constructed.
struct Clocked {
    FakeDisplay display;
    FrameClock clock { display };
    std::vector<double> steps;

    Clocked()
    {
        clock.onTick = [this](double dt) { steps.push_back(dt); };
        clock.start();
    }
};

} // namespace

TEST(FrameClock, StartMakesOneLinkAtTheStatedRate)
{
    Clocked c;
    ASSERT_EQ(c.display.linksMade, 1);
    EXPECT_TRUE(c.display.link()->added);
    EXPECT_EQ(c.display.link()->range.minimum, 60);
    EXPECT_EQ(c.display.link()->range.maximum, 120);
    EXPECT_EQ(c.display.link()->range.preferred, 120);

    c.clock.start(); // a second start changes nothing
    EXPECT_EQ(c.display.linksMade, 1);
    c.display.link()->frame(10.0, 1.0 / 60);
    EXPECT_EQ(c.steps.size(), 1u);
}

TEST(FrameClock, ElapsedTimesAreCleaned)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double previous; // 0: this is the first frame
        double timestamp;
        double duration;
        double expected;
    };
    // Elapsed times are passed on up to 0.05 s, that value included; otherwise the frame's
    // duration is used, or 1/120 when that is 0. The stall measures 5.2 - 5.0 = 0.2, so its
    // duration of 1/60 is expected.
    const Case cases[] = {
        { "first frame uses the frame duration", 0, 5.0, 1.0 / 120, 1.0 / 120 },
        { "first frame without a duration", 0, 5.0, 0, 1.0 / 120 },
        { "a normal frame", 5.0, 5.0 + 1.0 / 60, 1.0 / 60, 1.0 / 60 },
        { "exactly 0.05 s", 0.05, 0.1, 1.0 / 60, 0.05 }, // 0.1 - 0.05 is exact
        { "a stall", 5.0, 5.2, 1.0 / 60, 1.0 / 60 },
        { "the same timestamp", 5.0, 5.0, 1.0 / 120, 1.0 / 120 },
        { "a timestamp that went back", 5.0, 4.9, 1.0 / 120, 1.0 / 120 },
        { "not a number", 5.0, nan, 0, 1.0 / 120 },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Clocked c;
        if (k.previous != 0)
            c.display.link()->frame(k.previous, k.duration);
        // The preparing frame has logged a step of its own, which must not be counted with the one
        // under test.
        c.steps.clear();
        c.display.link()->frame(k.timestamp, k.duration);
        ASSERT_EQ(c.steps.size(), 1u);
        EXPECT_NEAR(c.steps[0], k.expected, 1e-12);
        EXPECT_GT(c.steps[0], 0);
    }
}

TEST(FrameClock, WithoutAScreenItStaysStoppedUntilOneAppears)
{
    FakeDisplay display;
    display.main.reset();
    display.all.clear();
    FrameClock clock(display);
    int ticks = 0;
    clock.onTick = [&](double) { ++ticks; };
    clock.start();
    EXPECT_FALSE(clock.isRunning());
    EXPECT_EQ(display.linksMade, 0);

    // The list is filled but main stays empty, so screen 7 can come from nowhere but the fallback.
    display.all = { Screen { 7, { 0, 0, 800, 600 } } };
    clock.start(); // falls back to the first screen
    EXPECT_TRUE(clock.isRunning());
    EXPECT_EQ(display.lastScreen, 7u);
    display.link()->frame(1.0, 1.0 / 60);
    EXPECT_EQ(ticks, 1);
}

TEST(FrameClock, FramesWithoutHandlerStillAdvanceTheClock)
{
    // onTick is left unset; the timestamp must still be stored, because the next step is measured
    // from it.
    FakeDisplay display;
    FrameClock clock(display);
    clock.start();
    display.link()->frame(3.0, 1.0 / 60);
    EXPECT_EQ(clock.lastMediaTime(), 3.0);
}

TEST(FrameClock, LinkDoesNotKeepTheClockAlive)
{
    FakeDisplay display;
    auto clock = std::make_unique<FrameClock>(display);
    int ticks = 0;
    clock->onTick = [&](double) { ++ticks; };
    clock->start();
    auto* link = display.link();
    auto proxy = link->target; // the link's strong hold on its target outlives the clock
    // A second link on the same target, so that a frame can still reach the proxy when the clock
    // no longer exists.
    auto survivor = std::make_unique<test::FakeDisplayLink>(proxy);
    survivor->added = true;
    clock.reset();
    survivor->frame(1.0, 1.0 / 60);
    EXPECT_EQ(ticks, 0);
}

TEST(FrameClock, AsleepItPausesTheLinkAndTheFirstFrameAfterWakingTakesTheFirstStep)
{
    struct Case {
        const char* name;
        double sleptFor; // from the last frame before sleep() to the first after wake()
        double duration;
        double expected;
    };
    const Case cases[] = {
        // Shorter than the largest step: only the first-frame rule gives the nominal step.
        { "a short sleep", 0.03, 1.0 / 60, 1.0 / 60 },
        { "a long sleep", 30.0, 1.0 / 60, 1.0 / 60 },
        { "a link without a duration yet", 0.03, 0, 1.0 / 120 },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Clocked c;
        auto* link = c.display.link();
        link->frame(5.0, 1.0 / 60);
        c.clock.sleep();
        EXPECT_TRUE(link->paused);
        link->frame(5.01, 1.0 / 60); // a paused link shows nothing
        EXPECT_EQ(c.steps.size(), 1u);
        c.clock.wake();
        EXPECT_FALSE(link->paused);
        // 0 means no previous frame, so the next one takes its duration instead of the time slept.
        EXPECT_EQ(c.clock.lastMediaTime(), 0);
        link->frame(5.0 + k.sleptFor, k.duration);
        ASSERT_EQ(c.steps.size(), 2u);
        EXPECT_EQ(c.steps[1], k.expected);
        // 1/64 is a power of two, so adding and subtracting it here is exact and the step can be
        // compared with ==. The last case has a duration of 0, which shows that a usable elapsed
        // time needs no duration.
        link->frame(5.0 + k.sleptFor + 0.015625, k.duration); // then real steps again
        EXPECT_EQ(c.steps.back(), 0.015625);
    }
}

TEST(FrameClock, AClockPutToSleepBeforeItHasALinkStartsPaused)
{
    for (bool asleep : { true, false }) {
        SCOPED_TRACE(asleep ? "asleep" : "awake");
        FakeDisplay display;
        const auto screen = display.main;
        display.main.reset();
        display.all.clear();
        FrameClock clock(display);
        clock.start(); // no screen yet
        // There is no link to pause yet, so the clock has to remember the sleep and apply it when
        // the later start makes one.
        if (asleep)
            clock.sleep();
        display.main = screen;
        clock.start();
        ASSERT_NE(display.link(), nullptr);
        EXPECT_EQ(display.link()->paused, asleep);
        EXPECT_TRUE(display.link()->added);
    }
}

// Each frame's timestamp is kept, whatever its step was cleaned to: the frame after a stall,
// a backward step or a timestamp that is no number is measured from that frame.
TEST(FrameClock, EveryFrameIsTheStartOfTheNextStep)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double d = 1.0 / 60;
    struct Case {
        const char* name;
        std::vector<double> timestamps; // every frame reports the duration d
        std::vector<double> steps;
    };
    // In the stall row 5.2 gives d because 0.2 is too long, yet 5.21 gives 5.21 - 5.2 = 0.01. In
    // the last row the stored nan makes the third difference nan too, so it falls back to d; had
    // that frame been skipped, 5.01 - 5.0 would give 0.01.
    const Case cases[] = {
        { "steps other than the duration", { 5.0, 5.01, 5.0225 }, { d, 0.01, 0.0125 } },
        { "after a stall", { 5.0, 5.2, 5.21 }, { d, d, 0.01 } },
        { "after a step back", { 5.0, 4.9, 4.91 }, { d, d, 0.01 } },
        { "after the same timestamp", { 5.0, 5.0, 5.01 }, { d, d, 0.01 } },
        { "after a timestamp that is no number", { 5.0, nan, 5.01 }, { d, d, d } },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Clocked c;
        for (double ts : k.timestamps)
            c.display.link()->frame(ts, d);
        ASSERT_EQ(c.steps.size(), k.steps.size());
        for (size_t i = 0; i < k.steps.size(); ++i)
            EXPECT_NEAR(c.steps[i], k.steps[i], 1e-9) << "frame " << i;
    }
}
