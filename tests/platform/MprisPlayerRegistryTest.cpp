/*
 * Checks the application entries made from players on the session bus, and the registry that joins
 * several registries into one. The tests start real player processes and ask through a
 * NowPlayingStack, which settles first so that its picture matches the bus. Lists are compared by
 * bundle identifier, which tells the music role from the Spotify role and shows the order as well.
 */
#include "platform/CombinedApplicationRegistry.h"
#include "tests/platform/FixtureDirectory.h"
#include "tests/platform/MprisPeers.h"
#include "tests/platform/NowPlayingStack.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

using namespace tovrinel;
using namespace tovrinel::test;

namespace {

// Every pointer must be non-null, so a lookup that should find nothing is compared with nullptr
// instead. An app without an identifier still takes its place in the list, as "(none)".
std::vector<std::string> bundles(const std::vector<RunningApplicationPtr>& apps)
{
    std::vector<std::string> ids;
    for (const auto& app : apps)
        ids.push_back(app->bundleIdentifier().value_or("(none)"));
    return ids;
}

const std::string music(MediaService::musicBundleIdentifier);
const std::string spotify(MediaService::spotifyBundleIdentifier);

} // namespace

// Spotify's own name, with or without an instance suffix, gives the Spotify entry. Any other MPRIS
// name counts as music, even spotifyd, which merely begins alike. Four players of two roles still
// give two entries.
TEST(MprisPlayerRegistry, OneEntryPerRoleTheMusicAppFirst)
{
    const struct {
        const char* name;
        std::vector<QString> busNames;
        std::vector<std::string> entries;
    } cases[] = {
        { "nothing", {}, {} },
        { "spotify", { "org.mpris.MediaPlayer2.spotify" }, { spotify } },
        { "spotify instance", { "org.mpris.MediaPlayer2.spotify.instance42" }, { spotify } },
        { "a look-alike", { "org.mpris.MediaPlayer2.spotifyd" }, { music } },
        { "two of each", { "org.mpris.MediaPlayer2.spotify", "org.mpris.MediaPlayer2.spotify.instance7", "org.mpris.MediaPlayer2.tovrinel_a", "org.mpris.MediaPlayer2.tovrinel_b" }, { music, spotify } },
        { "no MPRIS name", { "org.tovrinel.NotAPlayer" }, {} },
    };
    // One stack serves all cases, so it must also forget the players of the case before.
    NowPlayingStack stack;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one case: its end stops the players and waits until the bus has freed their
        // names.
        std::vector<std::unique_ptr<PlayerProcess>> players;
        for (const auto& name : c.busNames)
            players.push_back(startTestPlayer(name, { "--title", "T" }));
        QCoreApplication::processEvents();
        EXPECT_EQ(bundles(stack.applications()), c.entries);
    }
}

TEST(MprisPlayerRegistry, EntriesDescribeTheirPlayer)
{
    FixtureDirectory dir;
    const auto mpv = startMpv({ makeTrack(dir.path() / "song.ogg", QStringLiteral("Song"), std::nullopt) });
    const auto spotifyPlayer = startTestPlayer("org.mpris.MediaPlayer2.spotify", { "--identity", "Spotify Test", "--title", "T" });
    NowPlayingStack stack;
    const auto apps = stack.applications();
    // Stops the test here on a mismatch, as the entries are taken by index below.
    ASSERT_EQ(bundles(apps), (std::vector { music, spotify }));

    const auto& mpvEntry = *apps[0];
    EXPECT_EQ(mpvEntry.processIdentifier(), mpv->processId());
    EXPECT_EQ(mpvEntry.localizedName(), "mpv");
    EXPECT_EQ(mpvEntry.activationPolicy(), ActivationPolicy::accessory);
    EXPECT_FALSE(mpvEntry.isActive());
    EXPECT_FALSE(mpvEntry.isTerminated());
    EXPECT_EQ(mpvEntry.icon(), nullptr);

    auto& spotifyEntry = *apps[1];
    EXPECT_EQ(spotifyEntry.processIdentifier(), spotifyPlayer->processId());
    EXPECT_EQ(spotifyEntry.localizedName(), "Spotify Test");
    EXPECT_TRUE(spotifyEntry.activate(0));
    // The player may get the call only after activate has returned, so it is asked repeatedly
    // until it lists it.
    EXPECT_TRUE(processEventsUntil([&] { return testPlayerCalls(spotifyPlayer->busName()).contains("org.mpris.MediaPlayer2.Raise"); }));

    // Looked up by process.
    EXPECT_EQ(bundles({ stack.registry.runningApplication(std::int32_t(mpv->processId())) }), (std::vector { music }));
    EXPECT_EQ(bundles({ stack.registry.runningApplication(std::int32_t(spotifyPlayer->processId())) }), (std::vector { spotify }));
    // The test itself is on the bus too, but owns no player name.
    EXPECT_EQ(stack.registry.runningApplication(std::int32_t(QCoreApplication::applicationPid())), nullptr);
    // 0 is what an ended entry reports as its process, so it must not find one.
    EXPECT_EQ(stack.registry.runningApplication(0), nullptr);

    // An entry kept after its player ended tells so.
    const auto kept = apps[0];
    mpv->stop();
    stack.settle(); // the bus's news of it reaches the island
    // The entry does not go on telling the last known values: the process falls to 0 and the name
    // to nothing.
    EXPECT_TRUE(kept->isTerminated());
    EXPECT_EQ(kept->processIdentifier(), 0);
    EXPECT_EQ(kept->localizedName(), std::nullopt);
    QCoreApplication::processEvents(); // the next refresh
    EXPECT_EQ(bundles(stack.applications()), (std::vector { spotify }));
}

TEST(CombinedApplicationRegistry, ListsEachRegistryInTurnAndLooksUpInEach)
{
    const auto player = startTestPlayer("org.mpris.MediaPlayer2.spotify", { "--title", "T" });
    NowPlayingStack stack;
    stack.settle();
    FakeRegistry windows;
    windows.add(11, "Files")->bundle = "files";
    windows.add(12, "Terminal")->bundle = "terminal";
    // Placed in the middle, to show that a registry without entries ends neither the listing nor
    // the lookup.
    FakeRegistry empty;
    // The window added further down, after this line, must be found as well, so the combined
    // registry has to ask its parts anew. The player's process is then known to two of them, and
    // the answer changes from spotify to "window".
    CombinedApplicationRegistry combined({ windows, empty, stack.registry });

    EXPECT_EQ(bundles(combined.runningApplications()), (std::vector<std::string> { "files", "terminal", spotify }));
    EXPECT_EQ(combined.runningApplication(12), windows.apps[1]);
    EXPECT_EQ(bundles({ combined.runningApplication(std::int32_t(player->processId())) }), (std::vector { spotify }));
    EXPECT_EQ(combined.runningApplication(99999999), nullptr);

    // The first registry that knows the process answers.
    windows.add(std::int32_t(player->processId()), "Player window")->bundle = "window";
    EXPECT_EQ(bundles({ combined.runningApplication(std::int32_t(player->processId())) }), (std::vector<std::string> { "window" }));
}
