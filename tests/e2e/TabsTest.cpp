// The expanded island on a private desktop with a real player and real windows: each tab
// clicked with the pointer and photographed, the transport buttons driving the player, an
// apps-tab click bringing a window to the front, and hover after the menu closes.
#include "tests/e2e/Desktop.h"
#include "tests/e2e/IslandProcess.h"
#include "tests/e2e/RunFolder.h"
#include "tests/support/ChildProcess.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>

using namespace tovrinel::test;
namespace D = tovrinel::test::Desktop;

namespace {

// The panel spans x 530 to 910 on the harness's screen. Tab pills sit 26 below the top edge,
// 24 tall, from x 12 of the panel with 4 between them; their centres, in screen pixels:
constexpr int panelLeft = 530;
constexpr int pillY = 38;
constexpr int pillX[] = { panelLeft + 46, panelLeft + 122, panelLeft + 207, panelLeft + 287 };
// The music tab's play/pause button: the middle of three 28-point squares at the trailing end.
constexpr int playPauseX = panelLeft + 368 - 28 - 6 - 14;
constexpr int nextX = panelLeft + 368 - 14;
constexpr int controlsY = 84;
// The apps tab's items: 52 wide from x 12, 8 apart; their icons 36 tall from the area's top.
constexpr int itemX(int index) { return panelLeft + 12 + index * 60 + 26; }
constexpr int itemIconY = 58 + 18;

std::string tempDir() { return runFolder("tovrinel-e2e-tabs"); }

std::string track(const std::string& name, const std::string& title, const std::string& artist)
{
    const std::string file = tempDir() + "/" + name + ".ogg";
    D::run("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=60 -metadata 'title=" + title + "' -metadata 'artist=" + artist
        + "' " + file);
    return file;
}

std::string playerctl(const std::string& arguments) { return D::run("playerctl -p mpv " + arguments + " 2>/dev/null"); }

void save(const QImage& shot, const std::string& name)
{
    const std::string path = tempDir() + "/" + name + ".png";
    shot.copy(panelLeft - 50, 0, 480, 200).save(QString::fromStdString(path));
    std::printf("screenshot: %s\n", path.c_str());
}

struct OpenIsland {
    IslandProcess island;
    OpenIsland()
    {
        EXPECT_TRUE(island.nextLine());
        island.window();
        D::movePointer(720, 12);
        EXPECT_TRUE(eventually([] { return D::isBlack(D::screenshot(), 540, 140); })) << "the island did not open";
    }
};

} // namespace

TEST(Tabs, EachTabShowsItsContentAndTheMusicButtonsDriveThePlayer)
{
    ChildProcess mpv({ "mpv", "--no-config", "--script=/etc/mpv/scripts/mpris.so", "--no-video", "--ao=null", "--idle=no", "--no-terminal",
        track("first", "Tovrinel Test Tune", "The Fixtures"), track("second", "Second Song", "The Fixtures") });
    ASSERT_TRUE(eventually([] { return playerctl("metadata title").find("Tovrinel Test Tune") != std::string::npos; }, std::chrono::seconds(20)));
    XTerm editor("Editor Window", "60x20+40+300", "white");
    XTerm viewer("Viewer Window", "60x20+700+300", "white");
    OpenIsland open;

    // Music: the title and artist lines beside the tile are drawn once the refresh has them.
    ASSERT_TRUE(eventually([] { return D::brightPixels(D::screenshot(), panelLeft + 76, panelLeft + 240, 66, 100) > 150; }));
    save(D::screenshot(), "music");

    // Pause, then next: the player's own state follows.
    ASSERT_EQ(playerctl("status"), "Playing\n");
    D::click(playPauseX, controlsY);
    EXPECT_TRUE(eventually([] { return playerctl("status") == "Paused\n"; })) << playerctl("status");
    D::click(nextX, controlsY);
    EXPECT_TRUE(eventually([] { return playerctl("metadata title").find("Second Song") != std::string::npos; })) << playerctl("metadata title");

    // Every other tab, clicked with the pointer: its content replaces the music tab's.
    const char* names[] = { "music", "system", "calendar", "apps" };
    for (int tab = 1; tab < 4; ++tab) {
        D::click(pillX[tab], pillY);
        // The selected pill is the bright one.
        EXPECT_TRUE(eventually([tab] {
            const QImage shot = D::screenshot();
            return qGray(shot.pixel(pillX[tab] - 30, pillY)) > qGray(shot.pixel(pillX[0] - 30, pillY)) + 15;
        })) << names[tab];
        save(D::screenshot(), names[tab]);
    }

    // Apps: the second item is the application that is not active; a click brings it forward.
    const D::Window before = D::activeWindow().value_or(0);
    D::click(itemX(1), itemIconY);
    EXPECT_TRUE(eventually([&] {
        const auto now = D::activeWindow();
        return now && *now != before && (*now == editor.window() || *now == viewer.window());
    })) << "the active window stayed " << before;
}

TEST(Tabs, AfterTheMenuClosesWithThePointerAwayTheIslandCollapses)
{
    OpenIsland open;
    D::click(720, 80, 3);
    ASSERT_TRUE(eventually([&] { return D::windowsOf(open.island.pid()).size() > 1; })) << "no menu opened";
    // Away from the island, then the menu is dismissed without choosing anything.
    D::movePointer(720, 600);
    D::run("xdotool key Escape");
    EXPECT_TRUE(eventually([] { return !D::isBlack(D::screenshot(), 540, 140); })) << "the island stayed open";
}
