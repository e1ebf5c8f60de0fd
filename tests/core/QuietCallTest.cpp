/*
 * Drives QuietCall on a virtual clock to show that a run of requests becomes one call, made after
 * the requests have stopped for the given delay. Time moves only through advance, so a due call
 * runs there and not inside request.
 */
#include "core/support/QuietCall.h"
#include "tests/support/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using tovrinel::QuietCall;
using tovrinel::test::VirtualScheduler;

TEST(QuietCall, ABurstOfRequestsMakesOneCallAfterItEnds)
{
    VirtualScheduler scheduler;
    std::vector<double> calls;
    QuietCall call(scheduler, 1.0, [&] { calls.push_back(scheduler.now()); });
    // Sixty frames a second for two seconds.
    for (int frame = 0; frame < 120; ++frame) {
        call.request();
        scheduler.advance(1.0 / 60);
    }
    EXPECT_TRUE(calls.empty()) << "ran while requests still came";
    // The loop advances once more after its final request, so that request lies one frame before
    // now.
    const double lastRequest = scheduler.now() - 1.0 / 60;
    scheduler.advance(5);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_GE(calls[0], lastRequest + 1.0);
    EXPECT_LE(calls[0], lastRequest + 2.0);
}

TEST(QuietCall, ARequestAfterTheCallIsANewOne)
{
    VirtualScheduler scheduler;
    int calls = 0;
    QuietCall call(scheduler, 0.5, [&] { ++calls; });
    call.request();
    // A call due at exactly 0.5 s must run within this advance.
    scheduler.advance(0.5);
    EXPECT_EQ(calls, 1);
    scheduler.advance(3);
    EXPECT_EQ(calls, 1) << "ran again without a request";
    call.request();
    scheduler.advance(0.5);
    EXPECT_EQ(calls, 2);
}

TEST(QuietCall, NothingRunsOnceItIsGone)
{
    VirtualScheduler scheduler;
    int calls = 0;
    auto call = std::make_unique<QuietCall>(scheduler, 0.5, [&] { ++calls; });
    call->request();
    // The request is still waiting here, so destroying the object has to cancel its callback.
    call.reset();
    scheduler.advance(2);
    EXPECT_EQ(calls, 0);
}
