// The real program on a private desktop with openbox and picom: where it places itself, what
// the pointer does to it, what it lets through, how it ends, and how it follows the screens.
#include "tests/e2e/Desktop.h"
#include "tests/e2e/IslandProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovrinel::test;
namespace D = tovrinel::test::Desktop;

namespace {

// On the harness's 1440 x 900 screen the panel spans x 530 to 910 and y 0 to 152; the idle
// island is 168 x 34 around x 720, and its hover region 120.96 x 34.
constexpr int centreX = 720;

bool looksCollapsed(const QImage& shot)
{
    return D::isBlack(shot, centreX - 70, 17) && D::isBlack(shot, centreX + 70, 17) // inside the idle island
        && D::isLight(shot, centreX - 100, 17) && D::isLight(shot, centreX + 100, 17) // beside it, in the panel
        && D::isLight(shot, centreX, 60); // below it
}

bool looksExpanded(const QImage& shot)
{
    // Black from edge to edge of the 380-wide panel, halfway down; the desktop beside it.
    for (int x : { 532, 600, 840, 907 }) {
        if (!D::isBlack(shot, x, 76))
            return false;
    }
    return D::isLight(shot, 526, 76) && D::isLight(shot, 914, 76) && D::isLight(shot, centreX, 160);
}

bool becomes(const std::function<bool(const QImage&)>& looks)
{
    return eventually([&] { return looks(D::screenshot()); });
}

std::string selfPath()
{
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

bool inOwnDesktop()
{
    return std::getenv("TOVRINEL_E2E_OWN_DESKTOP") != nullptr;
}

// Runs the current test again in a desktop of its own, started with the given settings.
void passesInOwnDesktop(const std::string& settings)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string command = settings + " TOVRINEL_E2E_OWN_DESKTOP=1 " TOVRINEL_SOURCE_DIR "/tests/harness/with-desktop "
        + selfPath() + " --gtest_filter=" + test->test_suite_name() + "." + test->name();
    int status = -1;
    const std::string output = D::run(command, &status);
    EXPECT_EQ(status, 0) << output;
}

} // namespace

TEST(Island, HangsFromTheTopCentreAsADockOnEveryDesktop)
{
    IslandProcess island;
    EXPECT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    const D::Window panel = island.window();
    const D::Geometry where = D::geometry(panel);
    EXPECT_EQ(where.x, 530);
    EXPECT_EQ(where.y, 0);
    EXPECT_EQ(where.width, 380);
    EXPECT_EQ(where.height, 152);

    EXPECT_EQ(D::property(panel, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DOCK");
    EXPECT_EQ(D::property(panel, "_NET_WM_DESKTOP"), "4294967295");
    // Openbox keeps the states it supports (sticky it expresses as the desktop above).
    const std::string states = D::property(panel, "_NET_WM_STATE");
    for (const char* state : { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" })
        EXPECT_NE(states.find(state), std::string::npos) << state << " in " << states;
    const std::string protocols = D::run("xprop -id " + std::to_string(panel) + " WM_PROTOCOLS WM_HINTS");
    EXPECT_NE(protocols.find("Client accepts input or input focus: False"), std::string::npos) << protocols;
    EXPECT_EQ(protocols.find("WM_TAKE_FOCUS"), std::string::npos) << protocols;

    EXPECT_TRUE(becomes(looksCollapsed));
    // Placed once: nothing more to say without a screen change.
    EXPECT_EQ(island.terminateAndReadRest(), "");
}

TEST(Island, HoverExpandsItAndLeavingCollapsesIt)
{
    IslandProcess island;
    ASSERT_TRUE(island.nextLine());
    island.window();
    D::movePointer(centreX, 500);
    ASSERT_TRUE(becomes(looksCollapsed));

    // Over the idle island but outside its hover region (half-width 60.48): nothing.
    D::movePointer(centreX + 70, 17);
    D::movePointer(centreX + 72, 18);
    EXPECT_FALSE(eventually([] { return looksExpanded(D::screenshot()); }, std::chrono::milliseconds(800)));

    D::movePointer(centreX, 12);
    EXPECT_TRUE(becomes(looksExpanded));
    // Within the expanded area it stays expanded, well outside the hover region.
    D::movePointer(540, 140);
    D::movePointer(541, 140);
    EXPECT_TRUE(looksExpanded(D::screenshot()));

    D::movePointer(centreX, 400);
    EXPECT_TRUE(becomes(looksCollapsed));
}

TEST(Island, ClicksBesideItReachTheWindowBeneathAndItNeverTakesFocus)
{
    XTerm beneath("beneath", "120x14+400+0");
    XTerm elsewhere("elsewhere", "40x10+0+500");
    IslandProcess island;
    ASSERT_TRUE(island.nextLine());
    const D::Window panel = island.window();
    D::movePointer(centreX, 500);
    ASSERT_TRUE(becomes(looksCollapsed));

    // Above the xterm even when that is active and raised.
    D::run("xdotool windowactivate --sync " + std::to_string(beneath.window()));
    EXPECT_TRUE(looksCollapsed(D::screenshot()));

    D::run("xdotool windowactivate --sync " + std::to_string(elsewhere.window()));
    ASSERT_EQ(D::activeWindow(), elsewhere.window());
    // Inside the panel, beside the collapsed island: the xterm gets the click.
    D::click(600, 60);
    EXPECT_TRUE(eventually([&] { return D::activeWindow() == beneath.window(); })) << "the click did not get through";

    // A click on the island itself changes nothing about the focus.
    D::run("xdotool windowactivate --sync " + std::to_string(elsewhere.window()));
    D::click(centreX, 10);
    EXPECT_TRUE(becomes(looksExpanded));
    EXPECT_EQ(D::activeWindow(), elsewhere.window());
    EXPECT_NE(D::activeWindow(), panel);
}

TEST(Island, QuitFromTheContextMenuEndsItWithStatusZero)
{
    IslandProcess island;
    ASSERT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    island.quitFromTheMenu(centreX, 10);
    EXPECT_EQ(island.exitStatus(), 0);
    EXPECT_EQ(island.nextLine(), std::nullopt) << "nothing more written before it ended";
}

TEST(Island, RefusesToCloseItsWindow)
{
    IslandProcess island;
    ASSERT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    const auto window = island.window();
    D::askToClose(window);
    // The server hands the island the close request before the screen change that follows
    // it, so once the change is placed the request was handled.
    D::run("xrandr --setmonitor '*M1' 800/200x600/150+0+0 none");
    EXPECT_EQ(island.nextLine(), "[Tovrinel] centered panel=(210.0, 448.0, 380.0, 152.0) screenMidX=400.0");
    D::run("xrandr --delmonitor M1");
    EXPECT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    EXPECT_EQ(D::windowsOf(island.pid()), std::vector<D::Window> { window });
    EXPECT_FALSE(island.exitStatus(std::chrono::milliseconds(0)));
}

TEST(Island, EachScreenChangePlacesItOnceMore)
{
    D::run("xrandr --newmode 1024x768_e2e 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync");
    D::run("xrandr --addmode screen 1024x768_e2e");
    IslandProcess island;
    ASSERT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    island.window();

    const struct {
        const char* change;
        const char* line;
        D::Geometry window; // on the X root
    } changes[] = {
        { "xrandr --output screen --mode 1024x768_e2e",
            "[Tovrinel] centered panel=(322.0, 616.0, 380.0, 152.0) screenMidX=512.0", { 322, 0, 380, 152 } },
        // A new primary monitor: Qt reports it added and then primary; one placement.
        { "xrandr --setmonitor '*M1' 800/200x600/150+100+50 none",
            "[Tovrinel] centered panel=(210.0, 448.0, 380.0, 152.0) screenMidX=400.0", { 310, 50, 380, 152 } },
        { "xrandr --delmonitor M1", "[Tovrinel] centered panel=(322.0, 616.0, 380.0, 152.0) screenMidX=512.0",
            { 322, 0, 380, 152 } },
        // A monitor beside the primary one: the island stays, placed once more all the same.
        { "xrandr --output screen --primary && xrandr --setmonitor M2 300/75x200/50+1100+0 none",
            "[Tovrinel] centered panel=(322.0, 616.0, 380.0, 152.0) screenMidX=512.0", { 322, 0, 380, 152 } },
        { "xrandr --delmonitor M2 && xrandr --noprimary", "[Tovrinel] centered panel=(322.0, 616.0, 380.0, 152.0) screenMidX=512.0",
            { 322, 0, 380, 152 } },
        { "xrandr --output screen --mode 1440x900", IslandProcess::placementOnHarnessScreen, { 530, 0, 380, 152 } },
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        D::run(c.change);
        // A second line for the same change would come before the next change's.
        EXPECT_EQ(island.nextLine(), c.line);
        EXPECT_TRUE(eventually([&] {
            const D::Geometry g = D::geometry(island.window());
            return g.x == c.window.x && g.y == c.window.y && g.width == c.window.width && g.height == c.window.height;
        }));
    }
    EXPECT_EQ(island.terminateAndReadRest(), "");
}

TEST(Island, AfterABurstOfScreenChangesItEndsAtTheTopCentreOfTheLast)
{
    D::run("xrandr --newmode 1024x768_burst 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync 2>&1");
    D::run("xrandr --addmode screen 1024x768_burst 2>&1");
    IslandProcess island;
    ASSERT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    island.window();
    const auto endsAt = [&](int x, int y) {
        return eventually([&] {
            const D::Geometry g = D::geometry(island.window());
            return g.x == x && g.y == y && g.width == 380 && g.height == 152;
        });
    };
    // The frame buffer resized 20 times a second, then a monitor added and removed as often;
    // the last configuration has that monitor as the primary one.
    D::run("for i in $(seq 20); do xrandr --output screen --mode 1024x768_burst; sleep 0.025; "
           "xrandr --output screen --mode 1440x900; sleep 0.025; done");
    D::run("for i in $(seq 20); do xrandr --setmonitor '*M1' 800/200x600/150+600+200 none; sleep 0.025; "
           "xrandr --delmonitor M1; sleep 0.025; done; xrandr --setmonitor '*M1' 800/200x600/150+600+200 none");
    EXPECT_TRUE(endsAt(810, 200));
    // Then both monitors gone at once, so that none is listed: the root's top centre.
    D::run("xrandr --delmonitor M1; xrandr --output screen --off");
    EXPECT_TRUE(endsAt(530, 0));
    D::run("xrandr --output screen --auto");
    EXPECT_TRUE(endsAt(530, 0));

    // The frame buffer alone resized as often, around an output smaller than it.
    D::run("xrandr --output screen --mode 1024x768_burst");
    D::run("for i in $(seq 20); do xrandr --fb 1440x900; sleep 0.025; xrandr --fb 1024x768; sleep 0.025; done; "
           "xrandr --fb 1440x900");
    EXPECT_TRUE(endsAt(322, 0));
    // A monitor beside it added and removed as often, and left: with no primary monitor the
    // server lists that one first.
    D::run("for i in $(seq 20); do xrandr --setmonitor M2 400/100x300/75+600+100 none; sleep 0.025; "
           "xrandr --delmonitor M2; sleep 0.025; done; xrandr --setmonitor M2 400/100x300/75+600+100 none");
    EXPECT_TRUE(endsAt(610, 100));
    D::run("xrandr --delmonitor M2; xrandr --output screen --mode 1440x900");
    EXPECT_TRUE(endsAt(530, 0));
    island.terminateAndReadRest();
}

TEST(Island, WithoutAMonitorItHangsFromTheTopCentreOfTheRoot)
{
    // No monitor listed at start: the root window, 1440 x 900 as the harness's screen, stands
    // for the screen.
    D::run("xrandr --output screen --off");
    IslandProcess island;
    EXPECT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    island.window();
    D::run("xrandr --output screen --auto");
    EXPECT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);

    // On a monitor of its own, which then goes with the harness's: back to the root.
    D::run("xrandr --setmonitor '*M1' 800/200x600/150+1000+200 none");
    EXPECT_EQ(island.nextLine(), "[Tovrinel] centered panel=(210.0, 448.0, 380.0, 152.0) screenMidX=400.0");
    D::run("xrandr --delmonitor M1; xrandr --output screen --off");
    EXPECT_TRUE(eventually([&] {
        const D::Geometry g = D::geometry(island.window());
        return g.x == 530 && g.y == 0;
    }));
    D::run("xrandr --output screen --auto");
    D::movePointer(centreX, 12);
    EXPECT_TRUE(becomes(looksExpanded));
    D::movePointer(centreX, 400);
    island.quitFromTheMenu(centreX, 10);
    EXPECT_EQ(island.exitStatus(), 0);
}

TEST(WithoutWindowManager, TheIslandPlacesItselfExpandsAndLetsClicksThrough)
{
    if (!inOwnDesktop())
        return passesInOwnDesktop("TOVRINEL_DESKTOP_WM=0");

    XTerm beneath("beneath", "120x14+400+0");
    IslandProcess island;
    ASSERT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    const D::Window panel = island.window();
    const D::Geometry where = D::geometry(panel);
    EXPECT_EQ(where.x, 530);
    EXPECT_EQ(where.y, 0);
    // Nobody rewrites the states it asked for.
    const std::string states = D::property(panel, "_NET_WM_STATE");
    for (const char* state : { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" })
        EXPECT_NE(states.find(state), std::string::npos) << state << " in " << states;

    D::movePointer(centreX, 500);
    ASSERT_TRUE(becomes(looksCollapsed));
    D::movePointer(600, 60);
    EXPECT_EQ(D::windowUnderPointer(), beneath.window()) << "the island took the pointer beside itself";
    D::movePointer(centreX, 12);
    EXPECT_TRUE(becomes(looksExpanded));
    D::movePointer(centreX, 400);
    EXPECT_TRUE(becomes(looksCollapsed));
    island.quitFromTheMenu(centreX, 10);
    EXPECT_EQ(island.exitStatus(), 0);
}

TEST(WithoutCompositor, OnlyTheIslandShowsNeverABox)
{
    if (!inOwnDesktop())
        return passesInOwnDesktop("TOVRINEL_DESKTOP_COMPOSITOR=0");

    // A light window beneath, so a black box around the island would show.
    XTerm beneath("beneath", "120x14+400+0");
    IslandProcess island;
    ASSERT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    const D::Window panel = island.window();
    D::movePointer(centreX, 500);
    EXPECT_TRUE(becomes(looksCollapsed));
    auto shape = D::boundingShape(panel);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->width, 168); // the idle island, hanging from the top centre
    EXPECT_EQ(shape->height, 34);
    EXPECT_EQ(shape->x, 190 - 84);
    EXPECT_EQ(shape->y, 0);

    D::movePointer(centreX, 12);
    EXPECT_TRUE(becomes(looksExpanded));
    // The shape grows with the island and reaches the whole panel when it rests.
    EXPECT_TRUE(eventually([&] {
        shape = D::boundingShape(panel);
        return shape && shape->width == 380 && shape->height == 152;
    })) << (shape ? std::to_string(shape->width) + " x " + std::to_string(shape->height) : "no shape");
    // Not even the corners beside the rounded bottom edge are a box.
    const QImage expanded = D::screenshot();
    EXPECT_TRUE(D::isLight(expanded, 531, 151));
    EXPECT_TRUE(D::isLight(expanded, 908, 151));
    D::movePointer(centreX, 500);
    EXPECT_TRUE(becomes(looksCollapsed));

    // A compositing manager arrives: the window shows whole, transparency does the rest;
    // and when it goes, the shape is back.
    const pid_t picom = fork();
    if (picom == 0) {
        execlp("picom", "picom", "--backend", "xrender", "--no-fading-openclose", static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_TRUE(eventually([&] { return !D::boundingShape(panel); }));
    EXPECT_TRUE(becomes(looksCollapsed));
    kill(picom, SIGTERM);
    waitpid(picom, nullptr, 0);
    EXPECT_TRUE(eventually([&] { return D::boundingShape(panel).has_value(); }));
    EXPECT_TRUE(becomes(looksCollapsed));
}

namespace {

// One variable of the environment the island is started with, restored afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnvironment() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Hovers the island open and leaves it again, twice: it is alive and its frames come. The
// pointer comes in with two moves, as a hand's would: after a single jump into the hover
// region the enter is sometimes not reported when the main thread was busy (a nudge opens it).
void opensAndClosesUnderThePointer()
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        D::movePointer(centreX, 14);
        D::movePointer(centreX, 12);
        EXPECT_TRUE(becomes(looksExpanded));
        D::movePointer(centreX, 400);
        EXPECT_TRUE(becomes(looksCollapsed));
    }
}

} // namespace

// Players that never answer, answer a second late or leave the bus when called: the island
// opens and closes as ever, and the player that behaves is the one the status tool reports.
TEST(IslandUnderFaults, MisbehavingPlayersDelayNothing)
{
    XTerm background("background", "200x60+0+0"); // a light desktop behind the island
    const std::string player = TOVRINEL_BIN_DIR "/tovrinel-test-player";
    ChildProcess good({ player, "--bus-name", "org.mpris.MediaPlayer2.good", "--status", "Playing", "--title", "Still here" });
    ChildProcess silent({ player, "--bus-name", "org.mpris.MediaPlayer2.silent", "--silent" });
    ChildProcess slow({ player, "--bus-name", "org.mpris.MediaPlayer2.slow", "--status", "Paused", "--title", "Late", "--delay-ms", "1000" });
    ChildProcess leaving({ player, "--bus-name", "org.mpris.MediaPlayer2.leaving", "--status", "Paused", "--exit-on-call" });
    ASSERT_TRUE(eventually([] { return D::run("playerctl -l 2>/dev/null").find("good") != std::string::npos; }));

    IslandProcess island;
    ASSERT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    island.window();
    opensAndClosesUnderThePointer();
    const std::string status = D::run(TOVRINEL_BIN_DIR "/tovrinel-status");
    EXPECT_NE(status.find("Still here"), std::string::npos) << status;
    EXPECT_FALSE(island.exitStatus(std::chrono::milliseconds(0)));
}

// Without any session bus the island still places itself, opens and closes.
TEST(IslandUnderFaults, NoSessionBus)
{
    XTerm background("background", "200x60+0+0");
    const ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovrinel-no-bus");
    IslandProcess island;
    ASSERT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    island.window();
    opensAndClosesUnderThePointer();
    EXPECT_FALSE(island.exitStatus(std::chrono::milliseconds(0)));
}

// When its X server goes away, the island ends on its own with a failure status rather than
// running on without a display.
TEST(IslandUnderFaults, TheXServerGoingAwayEndsItWithAFailure)
{
    XServer server({ "1440x900" });
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const ScopedEnvironment onIt("DISPLAY", server.display().c_str());
    IslandProcess island;
    ASSERT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    server.stop(SIGKILL);
    const auto status = island.exitStatus();
    ASSERT_TRUE(status) << "still running, or ended by a signal";
    EXPECT_NE(*status, 0);
}
