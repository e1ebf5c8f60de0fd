/*
 * Steps the spring that animates the island and compares its value and velocity with known
 * numbers. Each update cuts the time step to at most 1/30 s, splits it into equal sub-steps of at
 * most 1/240 s, and snaps to the target once the spring is near it and slow. A step that is zero,
 * negative or NaN is refused and leaves the state untouched.
 */
#include "core/model/IslandModel.h"
#include "core/model/SpringSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using tovrinel::IslandModel;
using tovrinel::SpringSimulator;

namespace {
// The 0.8302 and the frame counts below depend on this starting value, so a change to the model's
// fraction changes them too.
constexpr double idleWidth = IslandModel::idleWidthFraction;
}

TEST(SpringSimulator, ExpandsFromIdleWidthAndRestsExactlyOnTarget)
{
    SpringSimulator spring(idleWidth, 1.0);
    for (int i = 1; i <= 10; ++i)
        spring.update(1.0 / 120);
    EXPECT_NEAR(spring.value, 0.8302, 0.00005);

    int restedAt = 0;
    // Counting goes on from the 10 frames above. Comparing with == is sound because coming to rest
    // assigns the target itself; if that never happens, restedAt stays 0 and the check fails.
    for (int i = 11; i <= 100 && !restedAt; ++i) {
        if (spring.update(1.0 / 120) == 1.0)
            restedAt = i;
    }
    EXPECT_EQ(restedAt, 69);
    EXPECT_EQ(spring.value, 1.0);
    EXPECT_EQ(spring.velocity, 0.0);
}

TEST(SpringSimulator, SubStepsMakeFrameRateIrrelevant)
{
    // Both cover 1/12 s in 20 sub-steps of 1/240 s: 5 frames of 4 against 10 frames of 2.
    SpringSimulator at60(idleWidth, 1.0), at120(idleWidth, 1.0);
    for (int i = 0; i < 5; ++i)
        at60.update(1.0 / 60);
    for (int i = 0; i < 10; ++i)
        at120.update(1.0 / 120);
    EXPECT_DOUBLE_EQ(at60.value, at120.value);
    EXPECT_DOUBLE_EQ(at60.velocity, at120.velocity);
}

TEST(SpringSimulator, TimeStepsOutsideTheNormalRange)
{
    SpringSimulator reference(idleWidth, 1.0);
    reference.update(1.0 / 30);
    const double afterLongestStep = reference.value;

    struct Case {
        const char* name;
        double dt;
        bool moves;
    };
    const Case cases[] = {
        { "zero", 0.0, false },
        { "negative", -0.01, false },
        { "nan", std::numeric_limits<double>::quiet_NaN(), false },
        { "infinity", std::numeric_limits<double>::infinity(), true },
        { "one second", 1.0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpringSimulator spring(idleWidth, 1.0);
        const double result = spring.update(c.dt);
        if (c.moves) {
            EXPECT_DOUBLE_EQ(result, afterLongestStep); // cut to 1/30 s
        } else {
            EXPECT_EQ(result, idleWidth);
            EXPECT_EQ(spring.value, idleWidth);
            EXPECT_EQ(spring.velocity, 0.0);
        }
    }
}

TEST(SpringSimulator, RefusedStepSkipsTheRestTestEvenWhenClose)
{
    // The distance of 0.00001 is already close enough to snap, so only the refusal of a zero step
    // keeps the value as it was.
    SpringSimulator spring(0.99999, 1.0);
    EXPECT_EQ(spring.update(0), 0.99999);
    EXPECT_EQ(spring.value, 0.99999);
    EXPECT_EQ(spring.update(1.0 / 120), 1.0); // a real step snaps it
}

TEST(SpringSimulator, AtRestStaysAtRest)
{
    SpringSimulator spring(0.5, 0.5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(spring.update(1.0 / 120), 0.5);
    EXPECT_EQ(spring.velocity, 0.0);
}

TEST(SpringSimulator, CloseButFastDoesNotSnap)
{
    SpringSimulator spring(1.0 - 0.00005, 1.0);
    spring.velocity = 0.05; // still fast near the target
    // This single sub-step carries the value past the target to about 1.00011, with a velocity of
    // about 0.0385 left.
    const double result = spring.update(1.0 / 240);
    EXPECT_NE(result, 1.0);
    EXPECT_NE(spring.velocity, 0.0);
}

// dt is cut into n equal sub-steps, n being dt / (1/240) rounded up (at least 1): 0.01 s is
// 2.4 sub-steps, so 3, where rounding down or to nearest would take 2.
TEST(SpringSimulator, SubStepsAreTheStepRoundedUpToWholeSubSteps)
{
    // 0.0042 s is 1.008 sub-steps, so 2, while 0.5 s is first cut to 1/30 s and so takes 8.
    const struct {
        double dt;
        int subSteps;
    } cases[] = {
        { 0.01, 3 }, { 1.0 / 120, 2 }, { 1.0 / 60, 4 }, { 1.0 / 30, 8 }, { 0.0042, 2 }, { 0.006, 2 }, { 1e-6, 1 }, { 0.5, 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt);
        SpringSimulator spring(idleWidth, 1.0);
        spring.update(c.dt);
        // The same motion integrated by hand in that many equal sub-steps.
        const double dt = std::min(c.dt, 1.0 / 30), h = dt / c.subSteps, w = 28;
        double x = idleWidth, v = 0;
        for (int i = 0; i < c.subSteps; ++i) {
            // Velocity comes first and the position then uses the new velocity; swapping the two
            // lines gives another motion. The damping factor 2w makes the spring critically
            // damped.
            v += h * (-2 * w * v - w * w * (x - 1.0));
            x += h * v;
        }
        EXPECT_NEAR(spring.value, x, 1e-12);
        EXPECT_NEAR(spring.velocity, v, 1e-10);
    }
}
