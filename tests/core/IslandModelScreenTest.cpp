/*
 * Checks that a model built with no screen has a stopped frame clock, and that calling
 * startFrameClock again once a screen is listed makes one link whose frames animate the island.
 */
#include "core/model/IslandModel.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tovrinel;
using tovrinel::test::FakePlatform;

// Started before any screen exists, the island still animates once one appears.
TEST(IslandModelScreen, FrameClockStartsWhenTheFirstScreenAppears)
{
    auto platform = std::make_unique<FakePlatform>();
    platform->display.main.reset();
    platform->display.all.clear();
    IslandModel model(platform->ports());
    EXPECT_FALSE(model.frameClock().isRunning());

    model.startFrameClock(); // still no screen
    EXPECT_FALSE(model.frameClock().isRunning());
    EXPECT_EQ(platform->display.linksMade, 0);

    platform->display.all = { Screen { 7, { 0, 0, 1440, 900 } } };
    model.startFrameClock();
    ASSERT_TRUE(model.frameClock().isRunning());
    EXPECT_EQ(platform->display.lastScreen, 7u);

    model.setExpanded(true);
    // The timestamps run from 1 + 1/60 to 3, two seconds of motion, which is enough to bring the
    // width within 0.001 of its target.
    double t = 1;
    for (int i = 0; i < 120; ++i)
        platform->display.link()->frame(t += 1.0 / 60, 1.0 / 60);
    EXPECT_NEAR(model.widthScale(), 1, 0.001);

    model.startFrameClock(); // running: no second link
    EXPECT_EQ(platform->display.linksMade, 1);
}
