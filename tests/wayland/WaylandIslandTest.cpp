// The real program as a layer surface on a private headless sway, with foot terminals
// beneath it and a virtual pointer: where it is placed, what it lets through, hover, focus,
// fullscreen windows and workspaces, its menu, and outputs that come and go.
#include "tests/support/ChildProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/Program.h"
#include "tests/wayland/Sway.h"
#include "tests/wayland/VirtualPointer.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstdlib>
#include <memory>
#include <string>

using namespace tovrinel::test;

namespace {

// The harness's output is 1440 x 900: the panel spans x 530 to 910 and y 0 to 152; the idle
// island is 168 x 34 around x 720.
constexpr int centreX = 720;
constexpr const char* placement = "[Tovrinel] centered panel=(530.0, 748.0, 380.0, 152.0) screenMidX=720.0";

bool looksCollapsed(const QImage& shot)
{
    return Sway::isBlack(shot, centreX - 70, 17) && Sway::isBlack(shot, centreX + 70, 17) // inside the idle island
        && Sway::isLight(shot, centreX - 100, 17) && Sway::isLight(shot, centreX + 100, 17) // beside it, in the panel
        && Sway::isLight(shot, centreX, 60); // below it
}

bool looksExpanded(const QImage& shot)
{
    // Black from edge to edge of the 380-wide panel below the tab's content; the windows beside it.
    for (int x : { 534, 600, 840, 906 }) {
        if (!Sway::isBlack(shot, x, 125))
            return false;
    }
    return Sway::isLight(shot, 526, 125) && Sway::isLight(shot, 914, 125) && Sway::isLight(shot, centreX, 160);
}

bool becomes(const std::function<bool(const QImage&)>& looks, const std::string& output = {})
{
    return eventually([&] { return looks(Sway::screenshot(output)); });
}

// A foot terminal with a light background and its own app id, shown once the test has it.
std::unique_ptr<ChildProcess> terminal(const std::string& appId)
{
    auto foot = std::make_unique<ChildProcess>(std::vector<std::string> { "foot", "--app-id=" + appId, "-o", "colors.background=f0f0f0" });
    EXPECT_TRUE(eventually([&] { return Sway::tree().isEmpty() ? false : Sway::command("[app_id=\"" + appId + "\"] focus"); }))
        << appId << " did not show";
    return foot;
}

class WaylandIslandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The unprivileged user sway runs as has a login shell that exits at once.
        ::setenv("SHELL", "/bin/sh", 1);
    }

    void SetUp() override
    {
        // Each case starts on a workspace of its own, with the pointer away from the island.
        Sway::command("workspace " + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_TRUE(pointer.isReady());
        pointer.moveTo(centreX, 600);
    }

    std::unique_ptr<Program> startIsland()
    {
        auto island = std::make_unique<Program>(Invocation { TOVRINEL_BIN_DIR "/tovrinel", {}, {} });
        EXPECT_EQ(island->nextLine(), placement);
        return island;
    }

    VirtualPointer pointer { 1440, 900 };
};

TEST_F(WaylandIslandTest, PlacedAtTheTopCentreWithTheWindowBeneathShowingBesideIt)
{
    const auto below = terminal("below");
    const auto island = startIsland();
    EXPECT_TRUE(becomes(looksCollapsed));
}

TEST_F(WaylandIslandTest, HoverGrowsItAndLeavingShrinksItWithoutTakingTheKeyboard)
{
    const auto left = terminal("left");
    const auto right = terminal("right");
    const auto island = startIsland();
    ASSERT_TRUE(becomes(looksCollapsed));

    pointer.moveTo(centreX, 10);
    EXPECT_TRUE(becomes(looksExpanded));
    // A click on the open island (the calendar tab's button) leaves the keyboard where it was.
    pointer.click(centreX + 30, 20);
    EXPECT_EQ(Sway::focusedAppId(), "right");

    pointer.moveTo(centreX, 600);
    EXPECT_TRUE(becomes(looksCollapsed));
    EXPECT_EQ(Sway::focusedAppId(), "right");
}

TEST_F(WaylandIslandTest, AClickBesideItReachesTheWindowBeneath)
{
    const auto left = terminal("left");
    const auto right = terminal("right");
    const auto island = startIsland();
    ASSERT_TRUE(becomes(looksCollapsed));

    // Inside the panel's rectangle, beside the idle island: on the left terminal, then the right.
    pointer.click(centreX - 110, 10);
    EXPECT_TRUE(eventually([] { return Sway::focusedAppId() == "left"; }));
    pointer.click(centreX + 110, 10);
    EXPECT_TRUE(eventually([] { return Sway::focusedAppId() == "right"; }));
}

TEST_F(WaylandIslandTest, StaysAboveAFullscreenWindowAndOnEveryWorkspace)
{
    const auto island = startIsland();
    const auto full = terminal("full");
    ASSERT_TRUE(Sway::command("fullscreen enable"));
    EXPECT_TRUE(becomes(looksCollapsed)) << "hidden by a fullscreen window";

    ASSERT_TRUE(Sway::command("workspace other-workspace"));
    const auto other = terminal("other");
    EXPECT_TRUE(becomes(looksCollapsed)) << "missing on another workspace";
}

TEST_F(WaylandIslandTest, ItsMenuQuitsWithStatusZero)
{
    const auto below = terminal("below");
    const auto island = startIsland();
    ASSERT_TRUE(becomes(looksCollapsed));
    pointer.moveTo(centreX, 10);
    ASSERT_TRUE(becomes(looksExpanded));

    // The menu opens at the click, over the open island: a grey box where the island is black.
    pointer.click(centreX, 10, VirtualPointer::right);
    ASSERT_TRUE(becomes([](const QImage& shot) {
        const QColor box = shot.pixelColor(centreX + 150, 40);
        return box.red() > 25 && box.red() < 80 && !Sway::isBlack(shot, centreX + 150, 40);
    })) << "no menu drawn";
    pointer.click(centreX + 60, 27);
    const Program::Ended ended = island->finish();
    EXPECT_EQ(ended.status, 0);
}

} // namespace
