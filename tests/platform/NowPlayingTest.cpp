#include "tests/platform/FixtureDirectory.h"
#include "tests/platform/MprisPeers.h"
#include "tests/platform/NowPlayingStack.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <sys/stat.h>

using namespace tovrinel;
using namespace tovrinel::test;

namespace {

const QString spotifyName = QStringLiteral("org.mpris.MediaPlayer2.spotify");

QString musicName(const char* suffix)
{
    return QStringLiteral("org.mpris.MediaPlayer2.tovrinel_") + QLatin1String(suffix);
}

// Far beyond what the bounds allow, far below the bus's own 25 s default.
constexpr qint64 generousMs = 5000;

} // namespace

TEST(NowPlaying, MpvTakesPrecedenceOverSpotifyAndShowsItsCover)
{
    FixtureDirectory dir;
    makePicture(dir.path() / "album" / "cover.jpg", 1000, 500);
    const auto mpv = startMpv({ makeTrack(dir.path() / "album" / "song.ogg", QStringLiteral("Song"), QStringLiteral("Band")) });
    const auto spotify = startTestPlayer(spotifyName, { "--title", "Other", "--artist", "Someone" });
    ASSERT_FALSE(mpv->busName().isEmpty());
    ASSERT_FALSE(spotify->busName().isEmpty());
    NowPlayingStack stack;
    const auto media = stack.snapshot();
    EXPECT_TRUE(media.hasSession);
    EXPECT_EQ(media.title, "Song");
    EXPECT_EQ(media.artist, "Band");
    EXPECT_TRUE(media.isPlaying);
    ASSERT_NE(media.artwork, nullptr);
    EXPECT_EQ(media.artwork->width, 104);
    EXPECT_EQ(media.artwork->height, 52);
    // Spotify was never asked.
    EXPECT_TRUE(testPlayerCalls(spotifyName).isEmpty());
}

TEST(NowPlaying, AStoppedPlayerHandsOverToSpotify)
{
    const auto stopped = startTestPlayer(musicName("stopped"), { "--status", "Stopped", "--title", "Old", "--art-url", "data:,x" });
    const auto spotify = startTestPlayer(spotifyName, { "--status", "Paused", "--title", "Other", "--artist", "Someone" });
    NowPlayingStack stack;
    const auto media = stack.snapshot();
    EXPECT_TRUE(media.hasSession);
    EXPECT_EQ(media.title, "Other");
    EXPECT_FALSE(media.isPlaying);
    EXPECT_EQ(media.artwork, nullptr);
}

TEST(NowPlaying, TheMusicRoleGoesToThePlayingPlayerElseTheFirstByName)
{
    const struct {
        const char* name;
        const char* statusA;
        const char* statusB;
        const char* title;
    } cases[] = {
        { "the second plays", "Paused", "Playing", "B" },
        { "the first plays", "Playing", "Paused", "A" },
        { "neither plays", "Paused", "Paused", "A" },
        { "the first is stopped", "Stopped", "Paused", "" },
    };
    NowPlayingStack stack;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto b = startTestPlayer(musicName("b"), { "--status", c.statusB, "--title", "B" });
        const auto a = startTestPlayer(musicName("a"), { "--status", c.statusA, "--title", "A" });
        const auto media = stack.snapshot();
        EXPECT_EQ(media.title, c.title);
        EXPECT_EQ(media.hasSession, *c.title != '\0');
    }
}

TEST(NowPlaying, ASilentPlayerIsBoundedThenLeftAlone)
{
    const auto silent = startTestPlayer(musicName("silent"), { "--silent" });
    const auto spotify = startTestPlayer(spotifyName, { "--title", "Other" });
    NowPlayingStack stack(BusLimits { .callTimeout = std::chrono::milliseconds(100), .turnBudget = std::chrono::milliseconds(300), .quarantine = std::chrono::milliseconds(1500) });

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(stack.snapshot().title, "Other");
    EXPECT_LT(clock.elapsed(), generousMs);
    const auto asked = testPlayerCalls(silent->busName()).size();
    EXPECT_GE(asked, 1);

    // While it is left alone, the island does not wait for it at all.
    EXPECT_EQ(stack.snapshot().title, "Other");
    EXPECT_EQ(testPlayerCalls(silent->busName()).size(), asked);

    // After a while it gets another chance.
    QThread::msleep(1600);
    EXPECT_EQ(stack.snapshot().title, "Other");
    EXPECT_GT(testPlayerCalls(silent->busName()).size(), asked);
}

TEST(NowPlaying, ManySilentPlayersShareOneDeadlinePerRefresh)
{
    std::vector<std::unique_ptr<PlayerProcess>> silent;
    for (const char* suffix : { "s1", "s2", "s3", "s4", "s5", "s6" })
        silent.push_back(startTestPlayer(musicName(suffix), { "--silent" }));
    const auto spotify = startTestPlayer(spotifyName, { "--title", "Other" });
    NowPlayingStack stack(BusLimits { .callTimeout = std::chrono::milliseconds(100), .turnBudget = std::chrono::milliseconds(250), .quarantine = std::chrono::milliseconds(60000) });
    const auto callsToSilent = [&] {
        qsizetype calls = 0;
        for (const auto& player : silent)
            calls += testPlayerCalls(player->busName()).size();
        return calls;
    };

    // Each call waits up to 100 ms, and the calls of one refresh 250 ms together: the
    // first refresh cannot have asked more than three of them.
    QElapsedTimer clock;
    clock.start();
    stack.snapshot();
    EXPECT_LT(clock.elapsed(), generousMs);
    EXPECT_LE(callsToSilent(), 3);

    // Each refresh sets a few more aside, until Spotify's track comes through.
    bool shown = false;
    for (int refresh = 0; refresh < 10 && !shown; ++refresh)
        shown = stack.snapshot().title == "Other";
    EXPECT_TRUE(shown);
    const auto calls = callsToSilent();
    EXPECT_EQ(stack.snapshot().title, "Other");
    EXPECT_EQ(callsToSilent(), calls);
}

TEST(NowPlaying, APlayerThatLeavesMidCallHandsOver)
{
    const auto leaving = startTestPlayer(musicName("leaving"), { "--exit-on-call" });
    const auto spotify = startTestPlayer(spotifyName, { "--title", "Other" });
    NowPlayingStack stack;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(stack.snapshot().title, "Other");
    EXPECT_LT(clock.elapsed(), generousMs);
    EXPECT_TRUE(processEventsUntil([&] { return !leaving->isRunning(); }));
    EXPECT_EQ(stack.snapshot().title, "Other");
}

TEST(NowPlaying, ASlowPlayerWithinTheBoundIsShown)
{
    const auto slow = startTestPlayer(musicName("slow"), { "--delay-ms", "30", "--title", "Slow" });
    NowPlayingStack stack;
    EXPECT_EQ(stack.snapshot().title, "Slow");
}

TEST(NowPlaying, BadArtworkKeepsTheTrack)
{
    FixtureDirectory dir;
    const auto fifo = dir.path() / "fifo.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto huge = dir.write("huge.png", "");
    std::filesystem::resize_file(huge, 200u * 1024 * 1024);
    const auto corrupt = dir.write("corrupt.jpg", "\xff\xd8\xff\xe0 not really a picture");
    const struct {
        const char* name;
        std::string url;
    } cases[] = {
        { "fifo", "file://" + fifo.string() },
        { "device", "file:///dev/zero" },
        { "directory", "file://" + dir.path().string() },
        { "sparse 200 MiB file", "file://" + huge.string() },
        { "corrupt picture", "file://" + corrupt.string() },
        { "network", "https://127.0.0.1:9/cover.jpg" },
    };
    NowPlayingStack stack;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto player = startTestPlayer(musicName("art"), { "--title", "Song", "--art-url", QString::fromStdString(c.url) });
        const auto media = stack.snapshot();
        EXPECT_EQ(media.title, "Song");
        EXPECT_EQ(media.artwork, nullptr);
    }
}
