#include "tests/platform/FixtureDirectory.h"
#include "tests/platform/MprisPeers.h"
#include "tests/platform/NowPlayingStack.h"
#include "platform/qt/WorkerImageDecoder.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/stat.h>

using namespace tovrinel;
using namespace tovrinel::test;

namespace {

const QString spotifyName = QStringLiteral("org.mpris.MediaPlayer2.spotify");

QString musicName(const char* suffix)
{
    return QStringLiteral("org.mpris.MediaPlayer2.tovrinel_") + QLatin1String(suffix);
}

// The bytes the process's allocator hands out now.
std::size_t heapInUse()
{
    const auto info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The kibibytes after "key:" in the process's status.
long statusKiB(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return 0;
}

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
    MediaSnapshot media;
    processEventsUntil([&] { return (media = stack.snapshot()).title == "Song"; });
    EXPECT_TRUE(media.hasSession);
    EXPECT_EQ(media.title, "Song");
    EXPECT_EQ(media.artist, "Band");
    EXPECT_TRUE(media.isPlaying);
    ASSERT_NE(media.artwork, nullptr);
    // Decoded to fill the 104-pixel tile: the shorter side reaches it.
    EXPECT_EQ(media.artwork->width, 208);
    EXPECT_EQ(media.artwork->height, 104);
    // Spotify was read once when it came, as every player is, and the refreshes asked it nothing.
    const QString getAll = QStringLiteral("org.freedesktop.DBus.Properties.GetAll");
    EXPECT_EQ(testPlayerCalls(spotifyName), (QStringList { getAll, getAll }));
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

TEST(NowPlaying, TheMusicRoleGoesToThePlayingPlayerElseAPausedOneElseTheFirstByName)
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
        { "a stopped one that sorts first does not hide a paused one", "Stopped", "Paused", "B" },
        { "playing beats stopped", "Stopped", "Playing", "B" },
        { "both stopped: nothing plays", "Stopped", "Stopped", "" },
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

TEST(NowPlaying, PlayerctldBesideRealPlayersPlaysNoRole)
{
    // playerctld mirrors the player last active, under a name that sorts before the player's.
    const auto player = startTestPlayer(musicName("real"), { "--status", "Paused", "--title", "Real" });
    const auto proxy = std::make_unique<PlayerProcess>(QStringLiteral("playerctld"), QStringList(), QStringLiteral("org.mpris.MediaPlayer2.playerctld"));
    ASSERT_FALSE(proxy->busName().isEmpty());
    NowPlayingStack stack;
    const auto media = stack.snapshot();
    EXPECT_EQ(media.title, "Real");
    const auto apps = stack.applications();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0]->processIdentifier(), player->processId());
    // The proxy alone is no player either.
    player->stop();
    EXPECT_FALSE(stack.snapshot().hasSession);
    EXPECT_TRUE(stack.applications().empty());
}

TEST(NowPlaying, ASilentPlayerIsLeftOutAndCostsNothingAfterItsFirstTry)
{
    std::vector<std::unique_ptr<PlayerProcess>> silent;
    for (const char* suffix : { "s1", "s2", "s3" })
        silent.push_back(startTestPlayer(musicName(suffix), { "--silent" }));
    const auto spotify = startTestPlayer(spotifyName, { "--title", "Other" });
    NowPlayingStack stack(std::chrono::milliseconds(1500));
    const auto callsToSilent = [&] {
        qsizetype calls = 0;
        for (const auto& player : silent)
            calls += testPlayerCalls(player->busName()).size();
        return calls;
    };

    // Spotify's track comes through while the silent ones are still being waited for.
    EXPECT_TRUE(processEventsUntil([&] { return stack.snapshotNow().title == "Other"; }));
    // Once given up, the silent ones are asked nothing more, however many refreshes follow.
    ASSERT_TRUE(stack.settle());
    const auto calls = callsToSilent();
    EXPECT_EQ(calls, 2 * qsizetype(silent.size())) << "one reading of each interface's properties";
    for (int refresh = 0; refresh < 5; ++refresh)
        EXPECT_EQ(stack.snapshot().title, "Other");
    EXPECT_EQ(callsToSilent(), calls);
}

TEST(NowPlaying, APlayerThatLeavesMidCallIsForgotten)
{
    const auto leaving = startTestPlayer(musicName("leaving"), { "--exit-on-call" });
    const auto spotify = startTestPlayer(spotifyName, { "--title", "Other" });
    NowPlayingStack stack;
    EXPECT_TRUE(processEventsUntil([&] { return !leaving->isRunning(); }));
    EXPECT_EQ(stack.snapshot().title, "Other");
    EXPECT_FALSE(stack.players.isPresent(musicName("leaving")));
}

TEST(NowPlaying, ASlowPlayerIsShownOnceItAnswers)
{
    // Far slower than any bound a blocking call could afford.
    const auto slow = startTestPlayer(musicName("slow"), { "--delay-ms", "1500", "--title", "Slow" });
    NowPlayingStack stack;
    EXPECT_EQ(stack.snapshot().title, "Slow");
}

TEST(NowPlaying, ChangesArriveAsSignalsAndARefreshAsksNothing)
{
    const auto player = startTestPlayer(musicName("followed"), { "--title", "Song" });
    NowPlayingStack stack;
    ASSERT_TRUE(stack.snapshot().isPlaying);
    const auto asked = testPlayerCalls(player->busName());

    // The player pauses because someone else told it to; its signal says so.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(player->busName(), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Pause")));
    EXPECT_TRUE(processEventsUntil([&] { return !stack.snapshotNow().isPlaying; }));
    EXPECT_EQ(stack.snapshotNow().title, "Song");
    // Only that command reached the player: the refreshes asked it nothing.
    EXPECT_EQ(testPlayerCalls(player->busName()), asked + QStringList { "org.mpris.MediaPlayer2.Player.Pause" });
}

TEST(NowPlaying, MpvsTrackChangeShowsAtTheNextRefresh)
{
    FixtureDirectory dir;
    const auto mpv = startMpv({ makeTrack(dir.path() / "1.ogg", QStringLiteral("One"), std::nullopt), makeTrack(dir.path() / "2.ogg", QStringLiteral("Two"), std::nullopt) });
    ASSERT_FALSE(mpv->busName().isEmpty());
    NowPlayingStack stack;
    ASSERT_EQ(stack.snapshot().title, "One");
    playerctl(mpv->busName(), { QStringLiteral("next") });
    EXPECT_TRUE(processEventsUntil([&] { return stack.snapshotNow().title == "Two"; }));
}

TEST(NowPlaying, WhileTheNextCoverDecodesTheTileShowsThePlaceholderNeverThePreviousCover)
{
    FixtureDirectory dir;
    makePicture(dir.path() / "one" / "cover.jpg", 1000, 500);
    makePicture(dir.path() / "two" / "cover.jpg", 500, 1000);
    const auto mpv = startMpv({ makeTrack(dir.path() / "one" / "1.ogg", QStringLiteral("One"), std::nullopt),
        makeTrack(dir.path() / "two" / "2.ogg", QStringLiteral("Two"), std::nullopt) });
    ASSERT_FALSE(mpv->busName().isEmpty());
    NowPlayingStack stack;
    // Covers decoded on the worker thread, as the application decodes them.
    WorkerImageDecoder covers(104);
    MediaService media(stack.registry, stack.host, covers);
    ASSERT_EQ(stack.snapshot().title, "One");
    ASSERT_TRUE(processEventsUntil([&] {
        const auto artwork = media.snapshot().artwork;
        return artwork && artwork->width == 208;
    }));

    // A refresh at every turn from the change on: the tile goes from the first cover to the
    // placeholder to the second, and never back.
    playerctl(mpv->busName(), { QStringLiteral("next") });
    std::vector<std::string> tiles { "first" };
    ASSERT_TRUE(processEventsUntil([&] {
        const auto artwork = media.snapshot().artwork;
        const std::string tile = !artwork ? "placeholder" : artwork->width == 208 ? "first" : "second";
        if (tiles.back() != tile)
            tiles.push_back(tile);
        return tile == "second";
    }));
    EXPECT_EQ(tiles, (std::vector<std::string> { "first", "placeholder", "second" }));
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

TEST(NowPlaying, PlayersAreFollowedUpToEightNamesAConnectionAndSixtyFourInAll)
{
    qtTestApplication();
    const auto connectionNames = [](const MprisPlayers& players, const QString& start) {
        const auto names = players.busNames();
        return std::count_if(names.begin(), names.end(), [&](const QString& name) { return name.startsWith(start); });
    };
    // One connection owning twenty names before the island starts, another after.
    const auto early = startTestPlayer(musicName("early"), { "--more-names", "19" });
    MprisPlayers players(QDBusConnection::sessionBus());
    ASSERT_TRUE(processEventsUntil([&] { return players.isSettled() && connectionNames(players, musicName("early")) == 8; }));
    const auto late = startTestPlayer(musicName("late"), { "--more-names", "19" });
    ASSERT_TRUE(processEventsUntil([&] { return connectionNames(players, musicName("late")) == 8; }));

    // Six more connections of eight fill the budget; the next one's names are passed over, and
    // nobody's players were pushed out for it.
    std::vector<std::unique_ptr<PlayerProcess>> more;
    for (int i = 0; i < 7; ++i)
        more.push_back(startTestPlayer(musicName(("more" + std::to_string(i)).c_str()), { "--more-names", "7" }));
    ASSERT_TRUE(processEventsUntil([&] { return players.busNames().size() == qsizetype(MprisPlayers::maxPlayers) && players.isSettled(); }));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(connectionNames(players, musicName(("more" + std::to_string(i)).c_str())), 8);
    EXPECT_EQ(connectionNames(players, musicName("more6")), 0);
    EXPECT_EQ(connectionNames(players, musicName("early")), 8);
    EXPECT_EQ(connectionNames(players, musicName("late")), 8);

    // Room made by a connection that leaves goes to names that come after.
    early->stop();
    ASSERT_TRUE(processEventsUntil([&] { return players.busNames().size() == 56; }));
    const auto next = startTestPlayer(musicName("next"));
    EXPECT_TRUE(processEventsUntil([&] { return players.isSettled() && players.isPresent(musicName("next")); }));
}

TEST(NowPlaying, APlayerSendingEverNewPropertiesCostsNoMemoryForThem)
{
    NowPlayingStack stack;
    ASSERT_FALSE(stack.snapshot().hasSession);
    const auto before = heapInUse();
    // 20 000 properties never named before, 2 KB each: 80 MB as Qt holds them, were they kept.
    const auto player = startTestPlayer(musicName("flood"), { "--title", "Song", "--flood-new-properties", "20000" });
    ASSERT_TRUE(processEventsUntil([&] { return stack.snapshotNow().title == "Song, flooded"; }));
    EXPECT_LT(heapInUse(), before + 16 * 1024 * 1024);
}

TEST(NowPlaying, AFortyMegabyteDataUrlIsRefusedAfterOneCopyOfItsText)
{
    FixtureDirectory dir;
    constexpr std::size_t size = 40'000'000;
    const auto url = dir.write("url.txt", "data:image/png;base64," + std::string(size, 'A'));
    NowPlayingStack stack;
    ASSERT_FALSE(stack.snapshot().hasSession);
    // The peak from here on.
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKiB("VmRSS");
    const auto player = startTestPlayer(musicName("dataurl"), { "--title", "Song", "--art-url-file", QString::fromStdString(url.string()) });
    const auto media = stack.snapshot();
    EXPECT_EQ(media.title, "Song");
    EXPECT_EQ(media.artwork, nullptr);
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer keeps freed memory resident on purpose
    // The bus library holds a message twice while it takes it in; beyond that the URL becomes
    // text once (UTF-16, twice its bytes), refused before any further copy. The whole map of
    // properties read, then the URL's UTF-8, were 40 MB more.
    EXPECT_LT(statusKiB("VmHWM") - before, long(2 * size + 2 * size + 16'000'000) / 1024);
#else
    (void)before;
#endif
}

TEST(NowPlaying, AFloodFromAConnectionOfManyNamesEndsInItsLastStateBesideTheOtherPlayers)
{
    NowPlayingStack stack;
    const auto calm = startTestPlayer(musicName("calm"), { "--status", "Paused", "--title", "Calm" });
    // 2000 names on one connection, then 20 000 status changes in one go, the last to Playing.
    const auto flood = startTestPlayer(musicName("flood"), { "--more-names", "1999", "--status", "Playing", "--title", "Flood", "--flood-status", "20000" });
    MediaSnapshot media;
    ASSERT_TRUE(processEventsUntil([&] { return (media = stack.snapshotNow()).title == "Flood, flooded"; }));
    EXPECT_TRUE(media.isPlaying);
    const auto names = stack.players.busNames();
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const QString& name) { return name.startsWith(musicName("flood")); }),
        MprisPlayers::maxNamesPerConnection);
    EXPECT_TRUE(stack.players.isPresent(musicName("calm")));
    // The calm one takes over once the flood's player is gone.
    flood->stop();
    EXPECT_TRUE(processEventsUntil([&] { return stack.snapshotNow().title == "Calm"; }));
}
