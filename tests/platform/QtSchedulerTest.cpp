#include "platform/qt/QtScheduler.h"
#include "tests/platform/QtTestApplication.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tovrinel;
using tovrinel::test::processEventsUntil;
using tovrinel::test::qtTestApplication;

namespace {

struct SchedulerTest : ::testing::Test {
    void SetUp() override { qtTestApplication(); }
    QtScheduler scheduler;
    std::vector<std::string> log;
};

} // namespace

TEST_F(SchedulerTest, DelayedActionsRunInTheOrderTheyFallDue)
{
    const struct {
        double delay;
        const char* name;
    } actions[] = { { 0.09, "d" }, { 0.03, "b" }, { 0.0, "a" }, { 0.06, "c" } };
    for (const auto& a : actions)
        scheduler.runAfter(a.delay, [this, name = a.name] { log.push_back(name); });
    ASSERT_TRUE(processEventsUntil([&] { return log.size() == 4; }));
    EXPECT_EQ(log, (std::vector<std::string> { "a", "b", "c", "d" }));
}

TEST_F(SchedulerTest, QueuedCallsRunOnALaterTurnInCallOrder)
{
    scheduler.runLater([this] {
        log.push_back("first");
        // Queued from inside a queued call: still not within this turn.
        scheduler.runLater([this] { log.push_back("nested"); });
        log.push_back("first ends");
    });
    scheduler.runLater([this] { log.push_back("second"); });
    EXPECT_TRUE(log.empty()) << "ran inside the caller's turn";
    ASSERT_TRUE(processEventsUntil([&] { return log.size() == 4; }));
    EXPECT_EQ(log, (std::vector<std::string> { "first", "first ends", "second", "nested" }));
}

TEST_F(SchedulerTest, RepeatingTimerFiresUntilInvalidated)
{
    int firings = 0;
    auto timer = scheduler.scheduleRepeating(0.01, [&] { ++firings; });
    ASSERT_TRUE(processEventsUntil([&] { return firings >= 3; }));
    timer->invalidate();
    const int atInvalidate = firings;
    // Another timer of the same scheduler keeps running; the invalidated one stays silent.
    int other = 0;
    auto witness = scheduler.scheduleRepeating(0.01, [&] { ++other; });
    ASSERT_TRUE(processEventsUntil([&] { return other >= 5; }));
    EXPECT_EQ(firings, atInvalidate);
    timer->invalidate(); // a second time is harmless
}

TEST_F(SchedulerTest, EndingATimerFromItsOwnActionOrByDroppingIt)
{
    struct Case {
        const char* name;
        bool dropHandle; // else invalidate()
    };
    for (const Case c : { Case { "invalidate inside the action", false }, Case { "drop the handle inside the action", true } }) {
        SCOPED_TRACE(c.name);
        int firings = 0;
        std::unique_ptr<RepeatingTimer> timer;
        timer = scheduler.scheduleRepeating(0.005, [&] {
            ++firings;
            if (c.dropHandle)
                timer.reset();
            else
                timer->invalidate();
        });
        bool later = false;
        scheduler.runAfter(0.1, [&] { later = true; });
        ASSERT_TRUE(processEventsUntil([&] { return later; }));
        EXPECT_EQ(firings, 1);
    }
}

TEST(QtSchedulerLifetime, HandleOutlivesTheSchedulerAndNothingRunsAfterIt)
{
    qtTestApplication();
    int ran = 0;
    std::unique_ptr<RepeatingTimer> timer;
    {
        QtScheduler scheduler;
        timer = scheduler.scheduleRepeating(0.001, [&] { ++ran; });
        scheduler.runLater([&] { ++ran; });
        scheduler.runAfter(0.001, [&] { ++ran; });
    }
    QtScheduler witness;
    bool done = false;
    witness.runAfter(0.05, [&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_EQ(ran, 0);
    timer->invalidate(); // its scheduler is gone: nothing to do, no crash
}

TEST_F(SchedulerTest, RepeatingTimersHoldBackWhileAMenuIsOpen)
{
    int firings = 0;
    auto timer = scheduler.scheduleRepeating(0.02, [&] { ++firings; });

    QWindow menu;
    menu.setFlags(Qt::Popup);
    menu.resize(40, 40);
    menu.show();
    ASSERT_TRUE(QtScheduler::menuIsOpen());

    // Delayed actions are not held back; the timer falls due several times meanwhile.
    bool waited = false;
    scheduler.runAfter(0.2, [&] { waited = true; });
    ASSERT_TRUE(processEventsUntil([&] { return waited; }));
    EXPECT_EQ(firings, 0);

    menu.hide();
    EXPECT_FALSE(QtScheduler::menuIsOpen());
    // The held-back firing is queued as the menu hides, ahead of this marker, and posted
    // calls run back to back: no regular firing can come between them.
    int atMarker = -1;
    scheduler.runLater([&] { atMarker = firings; });
    ASSERT_TRUE(processEventsUntil([&] { return atMarker >= 0; }));
    EXPECT_EQ(atMarker, 1) << "one due firing when the menu closes, missed ones not repeated";

    // And the timer keeps its rhythm afterwards.
    ASSERT_TRUE(processEventsUntil([&] { return firings >= 3; }));
}
