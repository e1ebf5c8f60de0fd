// The island's menu on X11: an override-redirect window of its own beside the pointer, drawn
// like the island (as the layer surface's menu is), kept inside the panel at its edges, lit
// under the pointer, closed by Escape or a click elsewhere while it holds pointer and keyboard.
#include "tests/e2e/Desktop.h"
#include "tests/e2e/IslandProcess.h"
#include "tests/e2e/MenuLooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tovrinel::test;
namespace D = tovrinel::test::Desktop;

namespace {

// The harness's screen is 1440 x 900: the panel spans x 530 to 910. The menu is 168 x 34,
// its one row 26 high inside an inset of 4.
constexpr int menuWidth = 168;
constexpr int menuHeight = 34;
constexpr int clickY = 40;
constexpr int rowY = clickY + 17;

// The island, opened by the pointer, and its menu opened with a secondary click at x.
struct OpenMenu {
    IslandProcess island;
    D::Window menu = 0;

    explicit OpenMenu(int x)
    {
        EXPECT_TRUE(island.nextLine());
        const D::Window panel = island.window();
        D::movePointer(720, 12);
        EXPECT_TRUE(eventually([] { return D::isBlack(D::screenshot(), 540, 140); })) << "the island did not open";
        D::click(x, clickY, 3);
        EXPECT_TRUE(eventually([&] {
            for (D::Window w : D::windowsOf(island.pid()))
                menu = w != panel ? w : menu;
            return menu != 0;
        })) << "no menu opened";
        // Drawn, dark over the black island: the popup has had its map and expose, and with
        // them the pointer, keyboard and focus it takes.
        const int left = D::geometry(menu).x;
        EXPECT_TRUE(eventually([&] { return isMenuGrey(D::screenshot(), left + 150, rowY); })) << "not drawn like the island";
    }

    bool isOpen() { return D::windowsOf(island.pid()).size() > 1; }
};

struct Placement {
    const char* where;
    int clickX;
    int menuLeft;
};

TEST(Menu, OpensBesideThePointerInsideThePanelDrawnLikeTheIsland)
{
    for (const Placement& p : { Placement { "at the click", 720, 720 }, Placement { "pushed back inside the panel at its right edge", 900, 910 - menuWidth } }) {
        SCOPED_TRACE(p.where);
        OpenMenu open(p.clickX);
        const D::Geometry frame = D::geometry(open.menu);
        EXPECT_EQ(frame.x, p.menuLeft);
        EXPECT_EQ(frame.y, clickY);
        EXPECT_EQ(frame.width, menuWidth);
        EXPECT_EQ(frame.height, menuHeight);
        EXPECT_NE(D::run("xwininfo -id " + std::to_string(open.menu)).find("Override Redirect State: yes"), std::string::npos)
            << "a window manager would frame and place it";

        // Over the open island, whose black shows beside it; the row under the pointer lights up.
        EXPECT_TRUE(D::isBlack(D::screenshot(), p.menuLeft - 3, rowY)) << "the open island beside it";
        D::movePointer(p.menuLeft + 150, rowY);
        EXPECT_TRUE(eventually([&] { return isLitRow(D::screenshot(), p.menuLeft + 140, rowY - 6); })) << "the row under the pointer is not lit";
    }
}

struct Closing {
    const char* how;
    std::function<void()> close;
};

TEST(Menu, EscapeOrAClickElsewhereClosesItAndTheIslandRunsOn)
{
    const Closing closings[] = {
        // With the pointer away, so the key reaches the menu only because the menu holds the keyboard.
        { "Escape", [] {
             D::movePointer(100, 600);
             D::run("xdotool key Escape");
         } },
        { "a click elsewhere", [] { D::click(100, 600); } },
    };
    for (const Closing& c : closings) {
        SCOPED_TRACE(c.how);
        OpenMenu open(720);
        ASSERT_TRUE(open.isOpen());
        c.close();
        EXPECT_TRUE(eventually([&] { return !open.isOpen(); })) << "the menu stayed open";
        EXPECT_EQ(open.island.exitStatus(std::chrono::milliseconds(0)), std::nullopt) << "closing the menu ended the island";
    }
}

} // namespace
