// One island per screen of a display: a second one on the same screen steps aside, one on
// another screen or display starts, and an island killed outright leaves no stale claim.
#include "tests/support/Program.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tovrinel::test;

namespace {

std::unique_ptr<Program> islandOn(const std::string& display)
{
    return std::make_unique<Program>(Invocation { TOVRINEL_BIN_DIR "/tovrinel", {}, { { "DISPLAY", display } } });
}

// The placement line on a screen of that size at the origin.
std::string placementOn(int width, int height)
{
    return "[Tovrinel] centered panel=(" + std::to_string(width / 2 - 190) + ".0, " + std::to_string(height - 152)
        + ".0, 380.0, 152.0) screenMidX=" + std::to_string(width / 2) + ".0";
}

// Ended at once with status 0, nothing on standard output, and the reason on standard error
// naming the island that holds the screen.
void expectStepsAside(Program& second, const std::string& display, pid_t holder)
{
    const auto ended = second.finish();
    EXPECT_EQ(ended.status, 0) << display;
    EXPECT_EQ(ended.out, "") << display;
    EXPECT_EQ(ended.err,
        "tovrinel: an island already runs on display " + display + " (process " + std::to_string(holder)
            + "); not starting another\n");
}

std::string harnessDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

} // namespace

TEST(OneIslandPerScreen, ASecondOnTheSameScreenStepsAsideAndOthersStart)
{
    const XServer server({ "800x600", "640x480" });
    ASSERT_FALSE(server.display().empty());
    const std::string own = server.display();

    struct Step {
        std::string display;
        std::optional<std::string> placement; // nothing: it steps aside for the island of step holder
        std::size_t holder = 0;
    };
    const std::vector<Step> steps {
        { own + ".0", placementOn(800, 600) },
        { own + ".0", std::nullopt, 0 },
        { own, std::nullopt, 0 }, // the same screen by its short name
        { own + ".1", placementOn(640, 480) },
        { own + ".1", std::nullopt, 3 },
        { harnessDisplay(), placementOn(1440, 900) },
        { harnessDisplay(), std::nullopt, 5 },
    };
    std::vector<std::unique_ptr<Program>> islands;
    for (const Step& step : steps) {
        islands.push_back(islandOn(step.display));
        Program& island = *islands.back();
        if (step.placement)
            EXPECT_EQ(island.nextLine(), step.placement) << step.display;
        else
            expectStepsAside(island, step.display, islands[step.holder]->pid());
    }
    // Those that stepped aside left the others running.
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(islands[i]->running(), steps[i].placement.has_value()) << "step " << i;
}

TEST(OneIslandPerScreen, AnIslandKilledOutrightLeavesNothingStale)
{
    // Each next island starts at once: the server may not have noticed the hang-up yet.
    const std::string display = harnessDisplay();
    for (int round = 0; round < 10; ++round) {
        auto first = islandOn(display);
        ASSERT_EQ(first->nextLine(), placementOn(1440, 900)) << "round " << round;
        expectStepsAside(*islandOn(display), display, first->pid());
        first->kill(); // SIGKILL: no chance to give anything back
    }
}

TEST(OneIslandPerScreen, OfIslandsStartedTogetherExactlyOneStays)
{
    const XServer server({ "800x600" });
    ASSERT_FALSE(server.display().empty());
    std::vector<std::unique_ptr<Program>> islands;
    for (int i = 0; i < 4; ++i)
        islands.push_back(islandOn(server.display()));
    int placed = 0;
    int steppedAside = 0;
    for (auto& island : islands) {
        if (island->nextLine() == placementOn(800, 600)) {
            ++placed;
            continue;
        }
        const auto ended = island->finish();
        if (ended.status == 0 && ended.err.find("an island already runs") != std::string::npos)
            ++steppedAside;
    }
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(steppedAside, 3);
}

// No screen to claim: the reason and status 1, rather than Qt's abort.
TEST(OneIslandPerScreen, WithoutADisplayToOpenItSaysSoAndExitsWithStatusOne)
{
    struct Case {
        std::optional<std::string> display;
        std::string reason;
    };
    const Case cases[] = {
        { ":9817", "tovrinel: cannot open the X display \":9817\"\n" }, // nothing listens there
        { std::nullopt, "tovrinel: no display to show the island on: neither WAYLAND_DISPLAY nor DISPLAY is set\n" },
    };
    for (const Case& c : cases) {
        const Program::Ended ended = run(Invocation {
            TOVRINEL_BIN_DIR "/tovrinel", {}, { { "DISPLAY", c.display }, { "WAYLAND_DISPLAY", std::nullopt }, { "TOVRINEL_BACKEND", std::nullopt } } });
        EXPECT_EQ(ended.status, 1) << c.reason;
        EXPECT_EQ(ended.out, "");
        EXPECT_TRUE(ended.err.ends_with(c.reason)) << ended.err;
    }
}
