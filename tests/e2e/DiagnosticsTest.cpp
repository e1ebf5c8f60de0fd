// What the island writes where when an input fails: by default its placement line on standard
// output and nothing else, on either output; with QT_LOGGING_RULES="tovrinel.*=true", a line
// on standard error saying what failed and why.
#include "tests/e2e/Desktop.h"
#include "tests/e2e/IslandProcess.h"
#include "tests/e2e/RunFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace tovrinel::test;
namespace D = tovrinel::test::Desktop;

namespace {

const std::string noPicture = "this is no picture\n";
// As wide as the music tab's title line, unlike the line shown while no player has a track.
constexpr const char* wideTitle = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";

enum class Peer {
    none,
    mpvWithABrokenCover, // a track whose folder's cover file is no picture
    silentPlayer,        // a player that takes its name and never answers
};

struct Fault {
    const char* name;
    std::map<std::string, std::optional<std::string>> environment;
    Peer peer;
    std::string line; // the start of what the diagnostics say about it
};

void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

const Fault corruptCover { "ACorruptCover", {}, Peer::mpvWithABrokenCover,
    "tovrinel.qt: picture of " + std::to_string(noPicture.size()) + " bytes (unknown) not decoded: it declares no size: Unsupported image format" };
// Its reading times out after ten seconds.
const Fault silentPlayer { "ASilentPlayer", {}, Peer::silentPlayer,
    "tovrinel.mpris: player org.mpris.MediaPlayer2.silent left out until it speaks: org.freedesktop.DBus.Error.NoReply: " };
const Fault noSessionBus { "NoSessionBus", { { "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovrinel-no-bus" } }, Peer::none,
    "tovrinel.dbus: the session bus at unix:path=/nonexistent/tovrinel-no-bus cannot be reached: No such file or directory; trying again in 250 ms" };

std::string playerctl(const std::string& arguments) { return D::run("playerctl -p mpv " + arguments + " 2>/dev/null"); }

// mpv playing a track with a cover file beside it that is no picture; its MPRIS plugin names
// that file as the track's art.
std::unique_ptr<ChildProcess> playerWithABrokenCover()
{
    const auto folder = std::filesystem::path(runFolder("tovrinel-e2e-diagnostics"));
    std::ofstream(folder / "cover.png") << noPicture;
    const auto track = (folder / "tune.ogg").string();
    D::run("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=60 -metadata 'title=" + std::string(wideTitle) + "' " + track);
    auto mpv = std::make_unique<ChildProcess>(std::vector<std::string> {
        "mpv", "--no-config", "--script=/etc/mpv/scripts/mpris.so", "--no-video", "--ao=null", "--idle=no", "--no-terminal", track });
    EXPECT_TRUE(eventually([] { return playerctl("metadata mpris:artUrl").find("cover.png") != std::string::npos; })) << "mpv names no cover";
    return mpv;
}

std::unique_ptr<ChildProcess> start(Peer peer)
{
    switch (peer) {
    case Peer::none:
        return nullptr;
    case Peer::mpvWithABrokenCover:
        return playerWithABrokenCover();
    case Peer::silentPlayer: {
        auto player = std::make_unique<ChildProcess>(std::vector<std::string> { TOVRINEL_BIN_DIR "/tovrinel-test-player", "--bus-name", "org.mpris.MediaPlayer2.silent", "--silent" });
        EXPECT_TRUE(eventually([] { return D::run("playerctl -l 2>/dev/null").find("silent") != std::string::npos; }));
        return player;
    }
    }
    return nullptr;
}

std::unique_ptr<Program> islandWith(const Fault& fault, const std::optional<std::string>& rules)
{
    auto environment = fault.environment;
    environment["QT_LOGGING_RULES"] = rules;
    return std::make_unique<Program>(Invocation { TOVRINEL_BIN_DIR "/tovrinel", {}, environment });
}

// Open, the island refreshes what it shows: once the music tab shows the player's track, the
// refresh that read it has also asked for its cover.
void openOnTheMusicTab(bool withATrack)
{
    D::movePointer(720, 14);
    D::movePointer(720, 12);
    EXPECT_TRUE(eventually([] { return D::isBlack(D::screenshot(), 540, 140); })) << "the island did not open";
    // The end of the title line, which only the wide title reaches.
    if (withATrack) {
        EXPECT_TRUE(eventually([] { return D::brightPixels(D::screenshot(), 530 + 200, 530 + 215, 62, 88) > 20; })) << "no title";
    }
}

} // namespace

class DiagnosticsOn : public ::testing::TestWithParam<Fault> {};
class DiagnosticsOff : public ::testing::TestWithParam<Fault> {};

TEST_P(DiagnosticsOn, TheyNameTheFailureOnStandardError)
{
    const Fault& fault = GetParam();
    XTerm background("background", "200x60+0+0");
    const auto peer = start(fault.peer);
    const auto island = islandWith(fault, "tovrinel.*=true");
    ASSERT_EQ(island->nextLine(), IslandProcess::placementOnHarnessScreen);
    openOnTheMusicTab(fault.peer == Peer::mpvWithABrokenCover);
    // Other lines may come first: windows of the desktop without an icon in the theme.
    std::string before;
    std::optional<std::string> line;
    while ((line = island->nextErrorLine()) && !line->starts_with(fault.line))
        before += *line + '\n';
    ASSERT_TRUE(line) << before;
    EXPECT_EQ(line->substr(0, fault.line.size()), fault.line);
}

// Off by default. Only faults that fail before the island closes: a player that is silent
// for ten seconds proves nothing here.
TEST_P(DiagnosticsOff, TheOnlyOutputIsThePlacementLine)
{
    const Fault& fault = GetParam();
    XTerm background("background", "200x60+0+0");
    const auto peer = start(fault.peer);
    const auto island = islandWith(fault, std::nullopt);
    ASSERT_EQ(island->nextLine(), IslandProcess::placementOnHarnessScreen);
    openOnTheMusicTab(fault.peer == Peer::mpvWithABrokenCover);
    D::movePointer(720, 400);
    EXPECT_TRUE(eventually([] { return D::isLight(D::screenshot(), 720, 60); })) << "the island did not close";
    ::kill(island->pid(), SIGTERM);
    const auto ended = island->finish();
    EXPECT_EQ(ended.out, "");
    EXPECT_EQ(ended.err, "");
}

const auto faultName = [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Faults, DiagnosticsOn, ::testing::Values(corruptCover, silentPlayer, noSessionBus), faultName);
INSTANTIATE_TEST_SUITE_P(Faults, DiagnosticsOff, ::testing::Values(corruptCover, noSessionBus), faultName);
