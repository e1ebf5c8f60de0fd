#include "core/support/CoalescedCall.h"
#include "tests/support/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <memory>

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
    std::unique_ptr<CoalescedCall> call;
    call = std::make_unique<CoalescedCall>(scheduler, [&] {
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
    call.reset();
    scheduler.runPending();
    EXPECT_EQ(calls, 0);
}
