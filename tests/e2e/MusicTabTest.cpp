// The music tab of the real island with a real mpv, driven with the pointer and the wheel,
// checked through mpv's own state (playerctl): a click and a drag on the progress bar seek,
// the wheel lowers and raises the volume, and a transport button takes a click in its corner.
#include "tests/e2e/Desktop.h"
#include "tests/e2e/IslandProcess.h"
#include "tests/support/ChildProcess.h"
#include "views/NotchView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tovrinel;
using namespace tovrinel::test;
namespace D = tovrinel::test::Desktop;

namespace {

// The panel spans x 530 to 910 on the harness's screen; its content starts 12 in. The
// music row's tile is 52 high from y 60, the progress row 14 high 8 under it.
constexpr int panelLeft = 530;
constexpr int contentLeft = panelLeft + 12;
constexpr int progressY = 60 + 52 + 8 + 7;
constexpr double barLeft = contentLeft + NotchView::playerNameWidth + 2 * NotchView::progressSpacing + NotchView::progressTimeWidth;
int barX(double fraction) { return int(std::lround(barLeft + fraction * NotchView::progressBarWidth)); }
// The play/pause button: the middle of three 28-point squares at the content's trailing end.
constexpr int playPauseLeft = panelLeft + 368 - 28 - 6 - 28;
constexpr int buttonsTop = 60 + 26 - 14;

std::string playerctl(const std::string& arguments) { return D::run("playerctl -p mpv " + arguments + " 2>/dev/null"); }
double position() { return std::atof(playerctl("position").c_str()); }
double volume() { return std::atof(playerctl("volume").c_str()); }

// A five-minute track in a folder of this run alone (another run's ffmpeg rewriting the
// file would end this run's mpv), removed with the object.
struct FiveMinuteTrack {
    std::string dir = ::testing::TempDir() + "tovrinel-e2e-music-" + std::to_string(::getpid());
    std::string file = dir + "/five.ogg";
    FiveMinuteTrack()
    {
        std::filesystem::create_directories(dir);
        D::run("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=300 -metadata 'title=Five Minutes' " + file);
    }
    ~FiveMinuteTrack() { std::filesystem::remove_all(dir); }
};

} // namespace

TEST(MusicTab, TheBarSeeksTheWheelSetsTheVolumeAndAButtonsCornerWorks)
{
    const FiveMinuteTrack track;
    ChildProcess mpv({ "mpv", "--no-config", "--script=/etc/mpv/scripts/mpris.so", "--no-video", "--ao=null", "--idle=no", "--no-terminal",
        "--volume=50", track.file });
    ASSERT_TRUE(eventually([] { return playerctl("metadata title").find("Five Minutes") != std::string::npos; }, std::chrono::seconds(20)));
    IslandProcess island;
    ASSERT_TRUE(island.nextLine());
    island.window();
    D::movePointer(720, 12);
    ASSERT_TRUE(eventually([] { return D::isBlack(D::screenshot(), 540, 140); })) << "the island did not open";
    // The progress row is drawn once the refresh has the position: the length at its end.
    ASSERT_TRUE(eventually([] {
        const QImage shot = D::screenshot();
        for (int x = panelLeft + 340; x < panelLeft + 368; ++x)
            if (D::isLight(shot, x, progressY))
                return true;
        return false;
    }));

    // A click in the bar's middle: 2:30 of the five minutes.
    D::click(barX(0.5), progressY);
    EXPECT_TRUE(eventually([] { return position() >= 149 && position() < 160; })) << position();

    // A drag from a quarter to three quarters seeks where it is let go.
    D::run("xdotool mousemove " + std::to_string(barX(0.25)) + " " + std::to_string(progressY) + " mousedown 1 mousemove " + std::to_string(barX(0.5))
        + " " + std::to_string(progressY) + " mousemove " + std::to_string(barX(0.75)) + " " + std::to_string(progressY) + " mouseup 1");
    EXPECT_TRUE(eventually([] { return position() >= 224 && position() < 235; })) << position();

    // The wheel over the tab: one notch down, then two up.
    D::click(contentLeft + 120, 80, 5);
    EXPECT_TRUE(eventually([] { return std::abs(volume() - 0.45) < 0.001; })) << volume();
    D::click(contentLeft + 120, 80, 4);
    D::click(contentLeft + 120, 80, 4);
    EXPECT_TRUE(eventually([] { return std::abs(volume() - 0.55) < 0.001; })) << volume();

    // The play/pause button's top leading corner, inside its rounded clip's cut.
    ASSERT_EQ(playerctl("status"), "Playing\n");
    D::click(playPauseLeft + 1, buttonsTop + 1);
    EXPECT_TRUE(eventually([] { return playerctl("status") == "Paused\n"; })) << playerctl("status");
}
