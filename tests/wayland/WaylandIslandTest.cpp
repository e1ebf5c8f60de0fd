// The real program on a private Wayland compositor, with light windows beneath it and a
// pointer of the test's own. As a layer surface on sway and KWin: where it is placed, what it
// lets through, hover, focus, its menu and the apps tab; on sway also fullscreen windows and
// workspaces, scale and outputs that come and go. Through XWayland on mutter, which offers no
// layer shell: placed above a fullscreen window, hover.
#include "tests/e2e/MenuLooks.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/Program.h"
#include "tests/wayland/Compositor.h"
#include "tests/wayland/Sway.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace tovrinel::test;

namespace {

// The harness's output is 1440 x 900: the panel spans x 530 to 910 and y 0 to 152; the idle
// island is 168 x 34 around x 720.
constexpr int centreX = 720;
constexpr const char* placement = "[Tovrinel] centered panel=(530.0, 748.0, 380.0, 152.0) screenMidX=720.0";

using Looks = std::function<bool(const QImage&)>;

// At the top centre of an output whose middle is at x = midX of the picture.
Looks collapsedAt(int midX)
{
    return [midX](const QImage& shot) {
        return isBlack(shot, midX - 70, 17) && isBlack(shot, midX + 70, 17) // inside the idle island
            && isLight(shot, midX - 100, 17) && isLight(shot, midX + 100, 17) // beside it, in the panel
            && isLight(shot, midX, 60); // below it
    };
}

Looks expandedAt(int midX)
{
    return [midX](const QImage& shot) {
        // Black from edge to edge of the 380-wide panel below the tab's content; the windows beside it.
        for (int x : { -186, -120, 120, 186 }) {
            if (!isBlack(shot, midX + x, 125))
                return false;
        }
        return isLight(shot, midX - 194, 125) && isLight(shot, midX + 194, 125) && isLight(shot, midX, 160);
    };
}

const Looks looksCollapsed = collapsedAt(centreX);
const Looks looksExpanded = expandedAt(centreX);

Compositor& compositor() { return Compositor::current(); }

bool becomes(const Looks& looks)
{
    return eventually([&] { return looks(compositor().screenshot()); });
}

// On one of sway's outputs.
bool becomesOn(const Looks& looks, const std::string& output)
{
    return eventually([&] { return looks(Sway::screenshot(output)); });
}

// A window with a light background and its own app id, shown and focused once the test has it.
std::unique_ptr<ChildProcess> terminal(const std::string& appId)
{
    auto foot = std::make_unique<ChildProcess>(compositor().lightWindow(appId));
    EXPECT_TRUE(eventually([&] { return compositor().focus(appId); })) << appId << " did not show";
    return foot;
}

// An X11 client through sway's XWayland, light like the terminals, named by its window class.
constexpr const char* xClientClass = "XLogo";
std::unique_ptr<ChildProcess> xClient()
{
    auto client = std::make_unique<ChildProcess>(std::vector<std::string> { "xlogo", "-fg", "#f0f0f0", "-bg", "#f0f0f0" });
    EXPECT_TRUE(eventually([&] { return !Sway::tree().isEmpty() && Sway::command("[class=\"" + std::string(xClientClass) + "\"] focus"); }))
        << xClientClass << " did not show";
    return client;
}

std::unique_ptr<Program> islandPlacedBy(const std::string& line)
{
    auto island = std::make_unique<Program>(Invocation { TOVRINEL_BIN_DIR "/tovrinel", {}, {} });
    EXPECT_EQ(island->nextLine(), line);
    return island;
}

// Cases for the compositors named, skipped on the others.
bool runsOn(const std::vector<std::string>& names)
{
    return std::find(names.begin(), names.end(), compositor().name()) != names.end();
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
        if (!runsOn(compositors()))
            GTEST_SKIP() << "not on " << compositor().name();
        // Each case starts on a workspace of its own, with the pointer away from the island.
        compositor().beginCase(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(compositor().pointerReady());
        pointer.moveTo(centreX, 600);
    }

    // The native layer surface's compositors.
    virtual std::vector<std::string> compositors() const { return { "sway", "kwin" }; }

    static std::unique_ptr<Program> startIsland() { return islandPlacedBy(placement); }

    Compositor& pointer = compositor();
};

class SwayIslandTest : public WaylandIslandTest {
    std::vector<std::string> compositors() const override { return { "sway" }; }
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
    EXPECT_TRUE(eventually([] { return compositor().focusedAppId() == "right"; })) << compositor().focusedAppId();

    pointer.moveTo(centreX, 600);
    EXPECT_TRUE(becomes(looksCollapsed));
    EXPECT_EQ(compositor().focusedAppId(), "right");
}

TEST_F(WaylandIslandTest, AClickBesideItReachesTheWindowBeneath)
{
    const auto left = terminal("left");
    const auto right = terminal("right");
    const auto island = startIsland();
    ASSERT_TRUE(becomes(looksCollapsed));

    // Inside the panel's rectangle, beside the idle island: on the left terminal, then the right.
    pointer.click(centreX - 110, 10);
    EXPECT_TRUE(eventually([] { return compositor().focusedAppId() == "left"; }));
    pointer.click(centreX + 110, 10);
    EXPECT_TRUE(eventually([] { return compositor().focusedAppId() == "right"; }));
}

TEST_F(SwayIslandTest, StaysAboveAFullscreenWindowAndOnEveryWorkspace)
{
    const auto island = startIsland();
    const auto full = terminal("full");
    ASSERT_TRUE(Sway::command("fullscreen enable"));
    EXPECT_TRUE(becomes(looksCollapsed)) << "hidden by a fullscreen window";

    ASSERT_TRUE(Sway::command("workspace other-workspace"));
    const auto other = terminal("other");
    EXPECT_TRUE(becomes(looksCollapsed)) << "missing on another workspace";
}

TEST_F(WaylandIslandTest, ItsMenuOpensWhereTheX11OneDoesIsLitUnderThePointerClosesOnAClickBesideAndQuitsWithStatusZero)
{
    const auto below = terminal("below");
    const auto island = startIsland();
    ASSERT_TRUE(becomes(looksCollapsed));
    pointer.moveTo(centreX, 10);
    ASSERT_TRUE(becomes(looksExpanded));

    // At the click, or pushed back inside the panel at its right edge (the menu is 168 wide).
    constexpr int clickY = 40;
    constexpr int rowY = clickY + 17;
    for (const auto& [clickX, menuLeft] : { std::pair { centreX, centreX }, std::pair { 900, 910 - 168 } }) {
        SCOPED_TRACE(clickX);
        pointer.click(clickX, clickY, VirtualPointer::right);
        EXPECT_TRUE(becomes([menuLeft](const QImage& shot) {
            return isMenuGrey(shot, menuLeft + 150, rowY) && isMenuGrey(shot, menuLeft + 3, rowY) && isBlack(shot, menuLeft - 3, rowY);
        })) << "no menu drawn there";
        pointer.moveTo(menuLeft + 150, rowY);
        // Above and left of the arrow, which the screenshot shows.
        EXPECT_TRUE(becomes([menuLeft](const QImage& shot) { return isLitRow(shot, menuLeft + 140, rowY - 6); })) << "the row is not lit";
        pointer.click(centreX - 150, 120);
        EXPECT_TRUE(becomes([menuLeft](const QImage& shot) { return isBlack(shot, menuLeft + 150, rowY); })) << "the menu stayed open";
    }

    // The menu opens at the click, over the open island: a grey box where the island is black.
    pointer.click(centreX, 10, VirtualPointer::right);
    ASSERT_TRUE(becomes([](const QImage& shot) { return isMenuGrey(shot, centreX + 150, 40); })) << "no menu drawn";
    // Its frame is 168 x 34 from the click; the island, not the window beneath, shows round
    // its right-hand corners.
    const QImage menu = compositor().screenshot();
    EXPECT_TRUE(isBlack(menu, centreX + 167, 10) && isBlack(menu, centreX + 167, 43)) << "holes round the menu";
    pointer.click(centreX + 60, 27);
    const Program::Ended ended = island->finish();
    EXPECT_EQ(ended.status, 0) << ended.err;
}

TEST_F(SwayIslandTest, EscapeClosesItsMenuAndGivesTheKeyboardBack)
{
    // A keyboard on the seat before the island starts, kept plugged in: wtype's own lives only
    // as long as its one key.
    const ChildProcess keyboard({ "wtype", "-s", "86400000" });
    ASSERT_TRUE(eventually([] { return Sway::hasKeyboard(); })) << "no keyboard on the seat";
    const auto below = terminal("below");
    const auto island = startIsland();
    ASSERT_TRUE(becomes(looksCollapsed));
    pointer.moveTo(centreX, 10);
    ASSERT_TRUE(becomes(looksExpanded));

    pointer.click(centreX, 40, VirtualPointer::right);
    ASSERT_TRUE(becomes([](const QImage& shot) { return isMenuGrey(shot, centreX + 150, 57); })) << "no menu drawn";
    ASSERT_EQ(std::system("wtype -k Escape"), 0);
    EXPECT_TRUE(becomes([](const QImage& shot) { return isBlack(shot, centreX + 150, 57); })) << "the menu stayed open";
    EXPECT_TRUE(eventually([] { return compositor().focusedAppId() == "below"; })) << compositor().focusedAppId();
    EXPECT_TRUE(island->running());
}

// Mutter offers no layer shell: the island is an X11 window of its XWayland, over a
// fullscreen Wayland window.
class FallbackIslandTest : public WaylandIslandTest {
    std::vector<std::string> compositors() const override { return { "mutter" }; }
};

std::unique_ptr<ChildProcess> fullscreenWindow()
{
    auto window = std::make_unique<ChildProcess>(std::vector<std::string> { TOVRINEL_BIN_DIR "/tovrinel-test-window", "full", "--fullscreen" });
    EXPECT_TRUE(becomes([](const QImage& shot) { return isLight(shot, centreX, 17) && isLight(shot, 2, 2); })) << "no fullscreen window";
    return window;
}

TEST_F(FallbackIslandTest, PlacedAtTheTopCentreAboveAFullscreenWaylandWindow)
{
    const auto full = fullscreenWindow();
    const auto island = startIsland();
    EXPECT_TRUE(becomes(looksCollapsed));
}

TEST_F(FallbackIslandTest, HoverGrowsItAndLeavingShrinksIt)
{
    const auto full = fullscreenWindow();
    const auto island = startIsland();
    ASSERT_TRUE(becomes(looksCollapsed));
    pointer.moveTo(centreX, 10);
    EXPECT_TRUE(becomes(looksExpanded));
    pointer.moveTo(centreX, 600);
    EXPECT_TRUE(becomes(looksCollapsed));
}

TEST(WaylandBackendChoice, AForcedChoiceThatCannotBeHadEndsWithStatusOneAndTheReason)
{
    if (!runsOn({ "sway" }))
        GTEST_SKIP() << "once, on sway";
    struct Case {
        const char* backend;
        const char* waylandDisplay;
        const char* reason;
    };
    const Case cases[] = {
        { "wayland", "no-such-display", "cannot reach a Wayland compositor" },
        { "both", nullptr, "TOVRINEL_BACKEND must be wayland, x11 or auto" },
    };
    for (const Case& c : cases) {
        Invocation island { TOVRINEL_BIN_DIR "/tovrinel", {}, { { "TOVRINEL_BACKEND", c.backend } } };
        if (c.waylandDisplay)
            island.environment["WAYLAND_DISPLAY"] = c.waylandDisplay;
        const Program::Ended ended = run(island);
        EXPECT_EQ(ended.status, 1) << c.backend;
        EXPECT_EQ(ended.out, "") << c.backend;
        EXPECT_NE(ended.err.find(c.reason), std::string::npos) << c.backend << ": " << ended.err;
    }
}

// On a compositor of its own, which then ends: the island says why and ends with status 1.
TEST(WaylandCompositorGone, TheIslandEndsWithStatusOneAndTheReason)
{
    if (!runsOn({ "sway" }))
        GTEST_SKIP() << "on a sway of its own, once";
    const std::string script = R"(out=$(mktemp)
"$0" >"$out" 2>"$out.err" & island=$!
until grep -q centered "$out"; do kill -0 $island 2>/dev/null || break; sleep 0.05; done
swaymsg exit >/dev/null
wait $island
echo "status=$?"
cat "$out.err" >&2
rm -f "$out" "$out.err")";
    const Program::Ended ended = run(Invocation { TOVRINEL_SOURCE_DIR "/tests/harness/with-sway", { "sh", "-c", script, TOVRINEL_BIN_DIR "/tovrinel" }, {} });
    EXPECT_NE(ended.out.find("status=1"), std::string::npos) << ended.out;
    EXPECT_NE(ended.err.find("the connection to the Wayland compositor was lost"), std::string::npos) << ended.err;
}

// A second island on the backend named (nullptr: the one chosen) ends at once with status 0,
// saying which island holds the harness's Wayland display.
void expectStepsAsideFor(const Program& holder, const char* backend = nullptr)
{
    const Program::Ended refused = run(Invocation { TOVRINEL_BIN_DIR "/tovrinel", {}, { { "TOVRINEL_BACKEND", backend ? std::optional<std::string>(backend) : std::nullopt } } });
    EXPECT_EQ(refused.status, 0) << backend;
    EXPECT_EQ(refused.out, "") << backend;
    EXPECT_EQ(refused.err,
        "tovrinel: an island already runs on Wayland display " + std::string(std::getenv("WAYLAND_DISPLAY")) + " (process "
            + std::to_string(holder.pid()) + "); not starting another\n")
        << backend;
}

TEST_F(WaylandIslandTest, OneIslandPerDisplayEvenAfterTheFirstWasKilled)
{
    auto first = startIsland();
    expectStepsAsideFor(*first);
    EXPECT_TRUE(first->running());

    // Nothing stale is left by a killed island.
    first->kill();
    const auto third = startIsland();
    EXPECT_TRUE(third->running());
}

// The layer surface and an X11 window on sway's XWayland are islands of the same display:
// whichever came first, the other steps aside.
TEST_F(SwayIslandTest, OneIslandPerDisplayWhicheverBackendCameFirst)
{
    for (const auto& [first, second] : { std::pair { "wayland", "x11" }, std::pair { "x11", "wayland" } }) {
        Program island(Invocation { TOVRINEL_BIN_DIR "/tovrinel", {}, { { "TOVRINEL_BACKEND", first } } });
        ASSERT_EQ(island.nextLine(), placement) << first;
        expectStepsAsideFor(island, second);
        EXPECT_TRUE(island.running()) << first;
    }
}

// The apps pill; its items are 52 wide from x 12 of the panel, 8 apart, icons 36 tall from
// y 58. No client has a desktop entry: each shows the grey tile without icon, or its window's
// own (xlogo's bitmap, a white X). Two items, and a
// click on the second, the one not active, activates it.
void expectTwoItemsAndActivateTheSecond(Compositor& pointer, const std::string& second)
{
    constexpr int panelLeft = 530;
    const auto itemX = [](int index) { return panelLeft + 12 + index * 60 + 26; };
    constexpr int itemY = 58 + 18;
    pointer.click(panelLeft + 287, 38);
    EXPECT_TRUE(becomes([&](const QImage& shot) {
        return !isBlack(shot, itemX(0), itemY) && !isBlack(shot, itemX(1), itemY) && isBlack(shot, itemX(2), itemY);
    })) << "not two items";
    pointer.click(itemX(1), itemY);
    EXPECT_TRUE(eventually([&] { return compositor().focusedAppId() == second; })) << compositor().focusedAppId();
    pointer.moveTo(centreX, 600);
    EXPECT_TRUE(becomes(looksCollapsed));
}

TEST_F(WaylandIslandTest, TheAppsTabListsTheWaylandClientsActiveFirstAndAClickActivatesOne)
{
    const auto alpha = terminal("alpha");
    const auto beta = terminal("beta"); // focused last: the active one
    const auto island = startIsland();
    ASSERT_TRUE(becomes(looksCollapsed));
    pointer.moveTo(centreX, 10);
    ASSERT_TRUE(becomes(looksExpanded));
    expectTwoItemsAndActivateTheSecond(pointer, "alpha");
}

// Native windows and XWayland's X11 clients in one list, each once, the active one first.
TEST_F(SwayIslandTest, TheAppsTabListsX11ClientsBesideWaylandOnesAndAClickActivatesEither)
{
    struct Case {
        const char* first;
        const char* active; // started last, so focused: listed first
    };
    const Case cases[] = {
        { "alpha", xClientClass },
        { xClientClass, "alpha" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + ", then " + c.active);
        const auto client = [](const std::string& name) { return name == xClientClass ? xClient() : terminal(name); };
        const auto first = client(c.first);
        const auto active = client(c.active);
        const auto island = startIsland();
        ASSERT_TRUE(becomes(looksCollapsed));
        pointer.moveTo(centreX, 10);
        ASSERT_TRUE(becomes(looksExpanded));
        expectTwoItemsAndActivateTheSecond(pointer, c.first);
    }
}

// How much detail finer than a logical pixel a picture at scale 2 has: the sharpest step
// between neighbouring device pixels along rows, and how many of the 2 x 2 blocks that make up
// one logical pixel are not of one colour. A picture drawn at logical pixels and stretched by
// the compositor has uniform blocks (nearest filtering) or no step much above half the range
// (linear filtering).
struct Detail {
    int sharpestStep = 0;
    int mixedBlocks = 0;
};

Detail detail(const QImage& shot, QRect area)
{
    Detail found;
    for (int y = area.top(); y < area.bottom(); y += 2) {
        for (int x = area.left(); x < area.right(); x += 2) {
            const int block[] = { qGray(shot.pixel(x, y)), qGray(shot.pixel(x + 1, y)), qGray(shot.pixel(x, y + 1)), qGray(shot.pixel(x + 1, y + 1)) };
            const auto [low, high] = std::minmax_element(std::begin(block), std::end(block));
            found.mixedBlocks += *high - *low > 60;
            found.sharpestStep = std::max({ found.sharpestStep, std::abs(block[0] - block[1]), std::abs(block[2] - block[3]) });
        }
    }
    return found;
}

TEST_F(SwayIslandTest, CrispAtScaleTwo)
{
    const auto below = terminal("below");
    const auto island = startIsland();
    ASSERT_TRUE(Sway::command("output HEADLESS-1 scale 2"));
    // 720 x 450 logical pixels now.
    EXPECT_EQ(island->nextLine(), "[Tovrinel] centered panel=(170.0, 298.0, 380.0, 152.0) screenMidX=360.0");
    pointer.setLayout(720, 450);
    // The tab bar's labels, in device pixels: white text on the black island.
    const QRect tabBar(2 * 190, 2 * 20, 2 * 300, 2 * 30);
    Detail seen;
    int moves = 0;
    EXPECT_TRUE(eventually([&] {
        // Moved again each time: sway may still be laying out the rescaled output.
        pointer.moveTo(360, 10 + moves++ % 2);
        const QImage shot = Sway::screenshot("HEADLESS-1");
        if (shot.width() != 1440 || !isBlack(shot, 2 * 360, 2 * 125))
            return false; // not open yet
        seen = detail(shot, tabBar);
        return seen.sharpestStep > 170 && seen.mixedBlocks >= 20;
    })) << "sharpest step " << seen.sharpestStep << ", mixed blocks " << seen.mixedBlocks;
    pointer.moveTo(360, 400);
    pointer.setLayout(1440, 900);
    ASSERT_TRUE(Sway::command("output HEADLESS-1 scale 1"));
    EXPECT_EQ(island->nextLine(), placement);
}

// The panel's pixels once two screenshots in a row agree on them and they look as told.
QImage settledPanel(const Looks& looks)
{
    QImage last, panel;
    const bool settled = eventually([&] {
        const QImage shot = Sway::screenshot("HEADLESS-1");
        panel = shot.copy(centreX - 190, 0, 380, 152).convertToFormat(QImage::Format_RGB32);
        const bool same = panel == last && looks(shot);
        last = panel;
        return same;
    });
    EXPECT_TRUE(settled);
    return panel;
}

// Where two pictures of one size differ by more than a level in a channel, outside `skip`:
// nothing when they agree.
std::string differences(const QImage& seen, const QImage& expected, const QRect& skip = {})
{
    const auto apart = [](QRgb a, QRgb b) {
        return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) }) > 1;
    };
    QRect where;
    int count = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            if (!skip.contains(x, y) && apart(seen.pixel(x, y), expected.pixel(x, y))) {
                where |= QRect(x, y, 1, 1);
                ++count;
            }
    if (count == 0)
        return {};
    // Both pictures beside the test's other files: a difference that shows once in many runs
    // is looked at, not guessed at.
    static int saved = 0;
    const QString dir = QString::fromStdString(::testing::TempDir()) + "tovrinel-renders";
    QDir().mkpath(dir);
    const QString stem = dir + "/" + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-"
        + QString::number(::getpid()) + "-" + QString::number(++saved);
    seen.save(stem + "-seen.png");
    expected.save(stem + "-expected.png");
    return std::to_string(count) + " pixels differ within " + std::to_string(where.width()) + " x " + std::to_string(where.height()) + " at ("
        + std::to_string(where.x()) + ", " + std::to_string(where.y()) + "); see " + stem.toStdString() + "-{seen,expected}.png";
}

TEST_F(SwayIslandTest, OpenedAndClosedAgainItShowsWhatAWholePaintShows)
{
    // Each change paints only what it damages, into whichever buffer the compositor gave back,
    // which holds an older picture: after many changes the buffers in turn must show what
    // painting it all shows. A motion rests within a hair of its target, never twice on the
    // same one, so the collapsed island is compared only where it does not draw (its outline
    // and shadow reach 8 points round it); the open one against a whole paint of the same
    // state, which closing a menu over it makes.
    const auto below = terminal("below");
    const auto island = startIsland();
    const QRect collapsedIsland(190 - 84 - 8, 0, 168 + 16, 34 + 8);
    // Two screenshots alike prove only that nothing was committed between them: a motion
    // starved for a moment may rest that long a few points short of its end. The island
    // counts as closed only once all it draws lies within the part not compared.
    const Looks restingCollapsed = [](const QImage& shot) {
        return looksCollapsed(shot) && isLight(shot, centreX - 84 - 10, 17) && isLight(shot, centreX + 84 + 10, 17) && isLight(shot, centreX, 34 + 10);
    };
    const QImage collapsed = settledPanel(restingCollapsed);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        pointer.moveTo(centreX, 10);
        settledPanel(looksExpanded);
        pointer.moveTo(centreX, 600);
        EXPECT_EQ(differences(settledPanel(restingCollapsed), collapsed, collapsedIsland), "");
    }
    pointer.moveTo(centreX, 10);
    const QImage opened = settledPanel(looksExpanded);
    pointer.click(centreX + 150, 100, VirtualPointer::right);
    EXPECT_TRUE(eventually([] { return !looksExpanded(Sway::screenshot("HEADLESS-1")); })) << "no menu showed";
    pointer.click(centreX - 180, 147); // beside the menu: closes it and nothing else
    pointer.moveTo(centreX, 10); // where it was: screenshots show the pointer
    EXPECT_EQ(differences(settledPanel(looksExpanded), opened), "");
    pointer.moveTo(centreX, 600);
}

// Last, as it leaves a second output behind. Sway 1.7 can neither unplug nor disable a
// headless output: outputs unplugged for real are the nested cases' below.
TEST_F(SwayIslandTest, FollowsOutputsAddedAndChanged)
{
    const auto below = terminal("below");
    const auto island = startIsland();
    ASSERT_TRUE(Sway::command("create_output"));
    // The first announced output stands in for the primary one: the island stays on it.
    EXPECT_EQ(island->nextLine(), placement);
    ASSERT_TRUE(Sway::outputs().size() == 2);
    const std::string added = Sway::outputs().back();
    EXPECT_TRUE(Sway::command("output " + added + " disable"));

    ASSERT_TRUE(Sway::command("output HEADLESS-1 mode 1280x720"));
    EXPECT_EQ(island->nextLine(), "[Tovrinel] centered panel=(450.0, 568.0, 380.0, 152.0) screenMidX=640.0");
    EXPECT_TRUE(becomes([](const QImage& shot) {
        return isBlack(shot, 640 - 70, 17) && isBlack(shot, 640 + 70, 17) && isLight(shot, 640 - 100, 17);
    })) << "not at the top centre of the changed output";
    ASSERT_TRUE(Sway::command("output HEADLESS-1 mode 1440x900"));
    EXPECT_EQ(island->nextLine(), placement);
}

// On a sway nested in the harness's (with-wayland's TOVRINEL_SWAY_NESTED), whose outputs are
// 1280 x 720 windows of the outer sway, side by side: closing one unplugs the output, and its
// wl_output global goes. The outputs are light; the island on one is at x 450 to 830.
class WaylandOutputsUnplugged : public ::testing::Test {
protected:
    static constexpr int outputWidth = 1280;
    static constexpr int outputMidX = 640;
    static constexpr const char* placement = "[Tovrinel] centered panel=(450.0, 568.0, 380.0, 152.0) screenMidX=640.0";

    void SetUp() override
    {
        if (!Sway::hostCommand("nop"))
            GTEST_SKIP() << "needs a nested sway (the wayland-outputs test)";
        ::setenv("SHELL", "/bin/sh", 1);
        // Two outputs, whatever the case before left.
        while (Sway::outputs().size() < 2)
            ASSERT_TRUE(addOutput());
        ASSERT_EQ(Sway::outputs().size(), 2u);
        ASSERT_TRUE(compositor().pointerReady());
        pointer.setLayout(2 * outputWidth, 720);
        pointer.moveTo(outputMidX, 600);
    }

    static bool addOutput()
    {
        const auto before = Sway::outputs().size();
        return Sway::command("create_output") && eventually([&] { return Sway::outputs().size() == before + 1; });
    }

    static bool unplug(const std::string& output)
    {
        return Sway::hostCommand("[title=\"wlroots - " + output + "\"] kill") && eventually([&] {
            const auto left = Sway::outputs();
            return std::find(left.begin(), left.end(), output) == left.end();
        });
    }

    static std::unique_ptr<Program> startIsland() { return islandPlacedBy(placement); }

    Compositor& pointer = compositor();
};

// Collapsed or open when its output goes: either way it comes back on the other one, placed
// anew, and grows and shrinks there.
TEST_F(WaylandOutputsUnplugged, TheIslandOnAnUnpluggedOutputMovesToTheRemainingOne)
{
    for (const bool open : { false, true }) {
        SCOPED_TRACE(open ? "open" : "collapsed");
        const std::vector<std::string> outputs = Sway::outputs();
        ASSERT_EQ(outputs.size(), 2u);
        const auto island = startIsland();
        // The first announced output stands in for the primary one.
        ASSERT_TRUE(becomesOn(collapsedAt(outputMidX), outputs[0]));
        if (open) {
            pointer.moveTo(outputMidX, 10);
            ASSERT_TRUE(becomesOn(expandedAt(outputMidX), outputs[0]));
        }

        ASSERT_TRUE(unplug(outputs[0]));
        EXPECT_EQ(island->nextLine(), placement);
        pointer.setLayout(outputWidth, 720); // the other output, now alone at the origin
        pointer.moveTo(outputMidX, 600);
        EXPECT_TRUE(becomesOn(collapsedAt(outputMidX), outputs[1]));
        pointer.moveTo(outputMidX, 10);
        EXPECT_TRUE(becomesOn(expandedAt(outputMidX), outputs[1]));
        pointer.moveTo(outputMidX, 600);
        EXPECT_TRUE(becomesOn(collapsedAt(outputMidX), outputs[1]));
        EXPECT_TRUE(island->running());

        ASSERT_TRUE(addOutput());
        pointer.setLayout(2 * outputWidth, 720);
    }
}

TEST_F(WaylandOutputsUnplugged, WithEveryOutputGoneItWaitsAndComesBackOnTheNextOne)
{
    const auto island = startIsland();
    for (const std::string& output : Sway::outputs())
        ASSERT_TRUE(unplug(output));
    EXPECT_TRUE(island->running());

    ASSERT_TRUE(addOutput());
    EXPECT_EQ(island->nextLine(), placement);
    EXPECT_TRUE(becomesOn(collapsedAt(outputMidX), Sway::outputs().at(0)));
}

} // namespace
