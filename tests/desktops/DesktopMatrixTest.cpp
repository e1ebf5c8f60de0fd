// The real program under the window manager and compositor the harness started (one row of
// the desktop matrix): placement and geometry, no shadow box, above a focused fullscreen
// window, hover, clicks beside it, its shape without a compositor, quitting from its menu,
// and above again after the manager restarts. At QT_SCALE_FACTOR=2 every pixel figure doubles
// and the placement line stays in points.
#include "tests/desktops/Backdrop.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/IslandProcess.h"
#include "tests/support/XConnection.h"

#include <gtest/gtest.h>

#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <cstdio>

using namespace tovrinel::test;
namespace D = tovrinel::test::Desktop;

namespace {

std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

const std::string manager = setting("TOVRINEL_DESKTOP_WM");
const std::string compositor = setting("TOVRINEL_DESKTOP_COMPOSITOR");
const int scale = setting("QT_SCALE_FACTOR").empty() ? 1 : std::atoi(setting("QT_SCALE_FACTOR").c_str());

bool managed()
{
    return manager != "none";
}

// Points of the 1440 x 900-point screen to device pixels.
int px(double points)
{
    return int(std::lround(points * scale));
}

// The panel spans x 530 to 910 and y 0 to 152 points; the idle island is 168 x 34 around
// x 720, its hover region 120.96 x 34.
constexpr int centreX = 720;

bool looksCollapsed(const QImage& shot)
{
    return D::isBlack(shot, px(centreX - 70), px(17)) && D::isBlack(shot, px(centreX + 70), px(17))
        && D::isLight(shot, px(centreX - 100), px(17)) && D::isLight(shot, px(centreX + 100), px(17))
        && D::isLight(shot, px(centreX), px(60));
}

bool looksExpanded(const QImage& shot)
{
    for (int x : { 532, 600, 840, 907 }) {
        if (!D::isBlack(shot, px(x), px(76)))
            return false;
    }
    return D::isLight(shot, px(526), px(76)) && D::isLight(shot, px(914), px(76)) && D::isLight(shot, px(centreX), px(160));
}

bool becomes(const std::function<bool(const QImage&)>& looks)
{
    return eventually([&] { return looks(D::screenshot()); });
}

// The backdrop fills the screen and has the focus: a fullscreen window under a manager.
void focus(Backdrop& backdrop)
{
    if (!managed())
        return;
    D::Geometry g;
    const auto fullscreen = [&] {
        g = D::geometry(backdrop.window());
        return g.x == 0 && g.y == 0 && g.width == px(1440) && g.height == px(900) && backdrop.managedFullscreen();
    };
    // A manager that missed the state at the first map, or holds it without showing it
    // (fluxbox may keep its title bar's room above a fullscreen window, after a click too),
    // gets it as a new client's once it has let the window go: never a request on top of
    // one it has not answered yet, and a window it has not taken in yet is waited for. The
    // focus is asked as a pager asks, and if the manager will not hand it over so, clicked
    // as a user would, far from the island. Until both hold at once, the geometry as the
    // manager gave it: one that has not taken the window in yet leaves it the client's own,
    // and one that took it in without the state (mutter maximizes it instead) says so.
    bool asked = false;
    ASSERT_TRUE(eventually([&] {
        if (!eventually(fullscreen, std::chrono::seconds(1))) {
            if (backdrop.withdrawn())
                return false; // the manager has not taken the window in yet
            backdrop.withdraw();
            eventually([&] { return backdrop.withdrawn(); }, std::chrono::seconds(2));
            backdrop.mapFullscreen();
            return false;
        }
        if (D::activeWindow() != backdrop.window()) {
            if (asked)
                D::click(px(100), px(800));
            else
                D::run("xdotool windowactivate " + std::to_string(backdrop.window()));
            asked = !asked;
            if (!eventually([&] { return D::activeWindow() == backdrop.window(); }, std::chrono::seconds(1)))
                return false;
        }
        return fullscreen();
    })) << "the backdrop is not focused and fullscreen: " << g.width << " x " << g.height << " at " << g.x << ", " << g.y;
    backdrop.forgetPresses();
}

// The island started over the focused backdrop with the pointer away from it, shown
// collapsed.
struct CollapsedIsland {
    Backdrop backdrop;
    std::optional<IslandProcess> island;
    D::Window panel = 0;

    void start()
    {
        focus(backdrop);
        D::movePointer(px(centreX), px(500));
        island.emplace();
        ASSERT_TRUE(island->nextLine());
        panel = island->window();
        ASSERT_TRUE(becomes(looksCollapsed));
    }
};

// Whether no client holds the pointer: a manager that is starting may grab it a while, and
// the island sees no pointer crossing it then.
bool pointerFree()
{
    XConnection connection;
    const xcb_window_t root = connection.root();
    auto* grab = xcb_grab_pointer_reply(connection,
        xcb_grab_pointer(connection, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool free = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(grab);
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    return free;
}

// Whether the server has let the last manager go: nobody redirects the root's children.
// Asked and given back on one connection, so a manager started next finds it free (one
// started while the server still has the old one's connection gives up: i3).
bool redirectionFree()
{
    XConnection connection;
    const xcb_window_t root = connection.root();
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_generic_error_t* taken = xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    const bool free = !taken;
    std::free(taken);
    mask = 0;
    std::free(xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask)));
    return free;
}

// The window named by a window's _NET_SUPPORTING_WM_CHECK, if any.
xcb_window_t supportingCheck(const XConnection& connection, xcb_window_t window)
{
    auto* reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, window, connection.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t named = XCB_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        named = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return named;
}

// The process of the window manager that runs now, by the client that made its check
// window: one that crashed and restarted itself (KWin does, loaded) is another than the
// harness started. Only while the check window is there and names itself (EWMH): the root
// still names the window of a manager that ended, and the server answers for whichever
// client has its slot now (the test itself, or the island).
pid_t managerProcess()
{
    XConnection connection;
    const xcb_window_t check = supportingCheck(connection, connection.root());
    const auto alive = [&] { return check != XCB_NONE && supportingCheck(connection, check) == check; };
    if (!alive())
        return 0;
    pid_t pid = 0;
    xcb_res_client_id_spec_t spec { check, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID };
    if (auto* ids = xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr)) {
        auto it = xcb_res_query_client_ids_ids_iterator(ids);
        if (it.rem && xcb_res_client_id_value_value_length(it.data) == 1)
            pid = pid_t(*xcb_res_client_id_value_value(it.data));
        std::free(ids);
    }
    return alive() ? pid : 0;
}

// Kills the window manager and starts it again, as a crash and a restart would. Outright,
// so that it cannot crash on the way out and restart itself.
void restartManager()
{
    const pid_t old = managerProcess();
    ASSERT_GT(old, 0);
    kill(old, SIGKILL);
    ASSERT_TRUE(eventually([&] { return kill(old, 0) != 0; })) << "the manager did not end";
    ASSERT_TRUE(eventually(redirectionFree)) << "the server still has the manager";
    D::run("sh -c '" + setting("TOVRINEL_DESKTOP_WM_COMMAND") + " >/dev/null 2>&1 &'");
    const std::string ready = setting("TOVRINEL_DESKTOP_READY");
    int status = -1;
    D::run(ready + " wm 30", &status);
    ASSERT_EQ(status, 0) << "the manager did not come back";
    if (compositor == "manager") {
        D::run(ready + " compositor 30", &status);
        ASSERT_EQ(status, 0) << "the manager's compositor did not come back";
    }
    ASSERT_TRUE(eventually(pointerFree)) << "the manager holds the pointer";
}

// A row whose window manager is not installed here: every test skips, saying why.
class ManagerInstalled : public testing::Environment {
public:
    void SetUp() override
    {
        if (const std::string missing = setting("TOVRINEL_DESKTOP_MISSING"); !missing.empty())
            GTEST_SKIP() << missing << ": skipped";
    }
};
[[maybe_unused]] testing::Environment* const managerInstalled = testing::AddGlobalTestEnvironment(new ManagerInstalled);

} // namespace

TEST(Desktop, PlacesTheIslandAtTheTopCentreWithoutAShadowBox)
{
    Backdrop backdrop;
    focus(backdrop);
    D::movePointer(px(centreX), px(500));
    // Once the screen shows the backdrop's white (a compositor may show a window a few
    // frames after it is mapped).
    QImage before;
    const auto white = [](const QImage& shot, int x, int y) {
        const QColor c = shot.pixelColor(x, y);
        return c.red() > 240 && c.green() > 240 && c.blue() > 240;
    };
    ASSERT_TRUE(eventually([&] {
        before = D::screenshot();
        return white(before, px(centreX), px(10)) && white(before, px(500), px(180)) && white(before, px(940), px(0));
    }));

    IslandProcess island;
    // Points, whatever the scale.
    EXPECT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    const D::Window panel = island.window();
    const D::Geometry where = D::geometry(panel);
    EXPECT_EQ(where.x, px(530));
    EXPECT_EQ(where.y, 0);
    EXPECT_EQ(where.width, px(380));
    EXPECT_EQ(where.height, px(152));
    ASSERT_TRUE(becomes(looksCollapsed));

    // The pointer reaches it in the hover region only: x 129.52 to 250.48 and y 0 to 34
    // points, outward to whole device pixels (at scale 2: 259 to 501, where whole points
    // would give 258 to 502).
    const D::Geometry input = D::inputShape(panel);
    EXPECT_EQ(input.x, int(std::floor(129.52 * scale)));
    EXPECT_EQ(input.x + input.width, int(std::ceil(250.48 * scale)));
    EXPECT_EQ(input.y, 0);
    EXPECT_EQ(input.height, px(34));

    // Far enough from the idle island to be clear of the shadow it draws itself, nothing
    // changed: inside the panel and around it.
    const QImage after = D::screenshot();
    int changed = 0;
    for (int y = 0; y < px(190); ++y) {
        for (int x = px(500); x < px(940); ++x) {
            const bool nearIsland = x > px(centreX - 84 - 24) && x < px(centreX + 84 + 24) && y < px(34 + 24);
            if (nearIsland)
                continue;
            const QColor a = before.pixelColor(x, y);
            const QColor b = after.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) > 3 || std::abs(a.green() - b.green()) > 3 || std::abs(a.blue() - b.blue()) > 3)
                ++changed;
        }
    }
    EXPECT_EQ(changed, 0) << "pixels beside the island changed: a shadow or a box around the panel";

    // Crisp at device pixels: the island's side goes from black to the backdrop within two
    // device pixels, at half a point's precision.
    const int edge = px(centreX - 84);
    EXPECT_TRUE(D::isBlack(after, edge + 1, px(17)));
    EXPECT_TRUE(D::isLight(after, edge - 2, px(17)));
}

TEST(Desktop, StaysAboveAFocusedFullscreenWindow)
{
    if (!managed())
        GTEST_SKIP() << "no window manager: nothing is fullscreen";
    D::movePointer(px(centreX), px(500));
    IslandProcess island;
    ASSERT_TRUE(island.nextLine());
    const D::Window panel = island.window();
    Backdrop backdrop; // mapped after the island, so it starts above it
    focus(backdrop);
    EXPECT_TRUE(becomes(looksCollapsed)) << "the fullscreen window hides the island";
    D::movePointer(px(centreX), px(10));
    EXPECT_TRUE(becomes(looksExpanded));
    D::movePointer(px(centreX), px(500));
    EXPECT_TRUE(becomes(looksCollapsed));
    EXPECT_NE(D::activeWindow(), panel);
}

TEST(Desktop, HoverAtTheTopEdgeOrAtTenOpensItAndLeavingClosesIt)
{
    Backdrop backdrop;
    focus(backdrop);
    D::movePointer(px(centreX), px(500));
    IslandProcess island;
    ASSERT_TRUE(island.nextLine());
    island.window();
    for (int y : { 0, 10 }) {
        SCOPED_TRACE("hover at y = " + std::to_string(y));
        D::movePointer(px(centreX), px(500));
        ASSERT_TRUE(becomes(looksCollapsed));
        D::movePointer(px(centreX), px(y));
        EXPECT_TRUE(becomes(looksExpanded));
        D::movePointer(px(centreX), px(500));
        EXPECT_TRUE(becomes(looksCollapsed));
    }
}

TEST(Desktop, AClickBesideTheCollapsedIslandReachesTheWindowBeneath)
{
    CollapsedIsland desktop;
    ASSERT_NO_FATAL_FAILURE(desktop.start());
    desktop.backdrop.forgetPresses();

    // Inside the panel beside the island, and on the idle island outside its hover region.
    const struct {
        int x, y;
    } beside[] = { { 600, 60 }, { centreX + 75, 17 }, { 540, 5 } };
    for (const auto& at : beside) {
        SCOPED_TRACE("click at " + std::to_string(at.x) + ", " + std::to_string(at.y));
        D::click(px(at.x), px(at.y));
        const auto press = desktop.backdrop.nextPress();
        ASSERT_TRUE(press) << "the click did not get through";
        EXPECT_EQ(press->x, px(at.x));
        EXPECT_EQ(press->y, px(at.y));
    }
    // On the island itself the click is the island's, and takes no focus.
    D::click(px(centreX), px(10));
    EXPECT_FALSE(desktop.backdrop.nextPress(std::chrono::milliseconds(500)));
    EXPECT_TRUE(becomes(looksExpanded));
    EXPECT_NE(D::activeWindow(), desktop.panel);
}

TEST(Desktop, WithoutACompositorTheWindowsShapeGrowsWithTheIsland)
{
    if (D::compositing())
        GTEST_SKIP() << "a compositor shows the window's transparency";
    CollapsedIsland desktop;
    ASSERT_NO_FATAL_FAILURE(desktop.start());
    std::optional<D::Geometry> idle;
    ASSERT_TRUE(eventually([&] {
        idle = D::boundingShape(desktop.panel);
        return idle && idle->width == px(168) && idle->height == px(34);
    })) << (idle ? std::to_string(idle->width) + " x " + std::to_string(idle->height) : "no shape");

    // Followed as fast as the server answers, the shape passes through sizes between the
    // idle island and the panel: it grows with the island instead of jumping to the panel.
    D::movePointer(px(centreX), px(10));
    std::set<int> widths, heights;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool grown = false;
    const XConnection connection;
    while (!grown && std::chrono::steady_clock::now() < end) {
        auto* extents = xcb_shape_query_extents_reply(connection, xcb_shape_query_extents(connection, xcb_window_t(desktop.panel)), nullptr);
        if (extents && extents->bounding_shaped) {
            widths.insert(extents->bounding_shape_extents_width);
            heights.insert(extents->bounding_shape_extents_height);
            grown = extents->bounding_shape_extents_width == px(380) && extents->bounding_shape_extents_height == px(152);
        }
        std::free(extents);
    }
    ASSERT_TRUE(grown);
    const auto between = [](const std::set<int>& sizes, int low, int high) {
        return std::count_if(sizes.begin(), sizes.end(), [&](int s) { return s > low && s < high; });
    };
    EXPECT_GE(between(widths, px(168), px(380)), 3);
    EXPECT_GE(between(heights, px(34), px(152)), 3);
    EXPECT_TRUE(becomes(looksExpanded));
    // The cut-outs beside the rounded bottom corners show what is beneath.
    const QImage expanded = D::screenshot();
    EXPECT_TRUE(D::isLight(expanded, px(531), px(151)));
    EXPECT_TRUE(D::isLight(expanded, px(908), px(151)));
    D::movePointer(px(centreX), px(500));
    EXPECT_TRUE(becomes(looksCollapsed));
}

TEST(Desktop, WithoutACompositorAPointerFasterThanTheIslandGrowsKeepsItOpen)
{
    if (D::compositing())
        GTEST_SKIP() << "a compositor: the window is hit-tested by its input shape alone";
    CollapsedIsland desktop;
    ASSERT_NO_FATAL_FAILURE(desktop.start());

    // From the top edge straight down to y = 100 at once, far below the shape that has only
    // started to grow: X tells the island the pointer left it.
    D::run("xdotool mousemove " + std::to_string(px(centreX)) + " 0 mousemove " + std::to_string(px(centreX)) + " "
        + std::to_string(px(100)));
    // Open once the window's shape is the whole panel. Before that, on a slow machine, the
    // island's edge (and the light stroke along it) still moves across the pixels that
    // looksExpanded reads, which may pass between two frames and fail at the next.
    const auto open = [&] {
        const auto shape = D::boundingShape(desktop.panel);
        return shape && shape->width == px(380) && shape->height == px(152) && looksExpanded(D::screenshot());
    };
    EXPECT_TRUE(eventually(open));
    // And stays open once grown around the pointer.
    EXPECT_FALSE(eventually([&] { return !open(); }, std::chrono::seconds(1)));
    D::movePointer(px(centreX), px(500));
    EXPECT_TRUE(becomes(looksCollapsed));
}

TEST(Desktop, TheMenuQuitsItWithStatusZero)
{
    Backdrop backdrop;
    focus(backdrop);
    D::movePointer(px(centreX), px(500));
    IslandProcess island;
    ASSERT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    island.window();
    island.quitFromTheMenu(px(centreX), px(10));
    EXPECT_EQ(island.exitStatus(), 0);
}

// Last: the manager that runs after it is another process than the harness started.
TEST(Desktop, StaysAboveAcrossAManagerRestart)
{
    if (!managed())
        GTEST_SKIP() << "no window manager to restart";
    D::movePointer(px(centreX), px(500));
    IslandProcess island;
    ASSERT_TRUE(island.nextLine());
    const D::Window panel = island.window();
    Backdrop backdrop;
    focus(backdrop);
    ASSERT_TRUE(becomes(looksCollapsed));

    restartManager();
    focus(backdrop);
    EXPECT_TRUE(becomes(looksCollapsed)) << "after the manager's restart";
    const D::Geometry where = D::geometry(panel);
    EXPECT_EQ(where.x, px(530));
    EXPECT_EQ(where.y, 0);
    D::movePointer(px(centreX), px(10));
    EXPECT_TRUE(becomes(looksExpanded));
    D::movePointer(px(centreX), px(500));
    EXPECT_TRUE(becomes(looksCollapsed));
    EXPECT_NE(D::activeWindow(), panel);
}
