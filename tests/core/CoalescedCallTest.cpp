/*
 * Checks that CoalescedCall folds requests into fewer calls of its action. A VirtualScheduler
 * stands in for the event loop and the clock, so nothing runs until a test calls runPending() or
 * advance(), and the times are repeatable.
 */
#include "core/support/CoalescedCall.h"
#include "tests/support/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using tovrinel::CoalescedCall;
using tovrinel::test::VirtualScheduler;

TEST(CoalescedCall, RequestsOfOneTurnMakeOneCallOnALaterTurn)
{
    VirtualScheduler scheduler;
    int calls = 0;
    CoalescedCall call(scheduler, [&] { ++calls; });
    call.request();
    call.request();
    call.request();
    EXPECT_EQ(calls, 0) << "ran on the requesting turn";
    scheduler.runPending();
    EXPECT_EQ(calls, 1);
    // A request after the call is a new one.
    call.request();
    scheduler.runPending();
    EXPECT_EQ(calls, 2);
}

TEST(CoalescedCall, AnActionThatAsksAgainRunsOnceMoreOnTheNextTurn)
{
    VirtualScheduler scheduler;
    int calls = 0;
    // Declared before the object exists, so that the action can reach it by reference.
    std::unique_ptr<CoalescedCall> call;
    call = std::make_unique<CoalescedCall>(scheduler, [&] {
        // Only the first run asks again; asking every time would never let the pending work end.
        if (++calls == 1)
            call->request();
    });
    call->request();
    scheduler.runPending();
    EXPECT_EQ(calls, 2);
}

TEST(CoalescedCall, NothingRunsOnceItIsGone)
{
    VirtualScheduler scheduler;
    int calls = 0;
    auto call = std::make_unique<CoalescedCall>(scheduler, [&] { ++calls; });
    call->request();
    // The request is still waiting when its owner goes.
    call.reset();
    scheduler.runPending();
    EXPECT_EQ(calls, 0);
}

// The delay counts from the first request, and later ones do not extend it. At one every 4 ms, the
// request at 0 fires at 10 ms and absorbs those at 4 and 8; the one at 12 opens the next burst,
// due at 22.
TEST(CoalescedCall, WithADelayABurstMakesOneCallADelayAfterItsFirstRequest)
{
    constexpr double delay = 0.01;
    const struct {
        const char* what;
        std::vector<double> requests; // virtual times
        std::vector<double> calls;
    } cases[] = {
        { "a hundred at once", std::vector<double>(100, 0.0), { 0.01 } },
        { "one every 4 ms", { 0, 0.004, 0.008, 0.012, 0.016, 0.020, 0.024 }, { 0.01, 0.022, 0.034 } },
        { "apart", { 0, 0.05 }, { 0.01, 0.06 } },
        { "none", {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualScheduler scheduler;
        std::vector<double> calls;
        CoalescedCall call(scheduler, [&] { calls.push_back(scheduler.now()); }, delay);
        for (const double at : c.requests) {
            scheduler.advance(at - scheduler.now());
            call.request();
        }
        scheduler.advance(1);
        ASSERT_EQ(calls.size(), c.calls.size());
        for (std::size_t i = 0; i < calls.size(); ++i)
            EXPECT_NEAR(calls[i], c.calls[i], 1e-9);
    }
}
