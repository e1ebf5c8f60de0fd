/*
 * Sends player scripts by their text to the host of a NowPlayingStack and checks the replies, with
 * mpv and configurable test players on the other side. The replies differ in kind: none at all
 * when a script is unknown or nobody holds its role, one without text for a command or for artwork
 * bytes, empty text for a track without usable artwork, and a line of fields split by "|" for a
 * status. Since mpv acts and reports in its own time, what it should come to is polled while
 * events are processed.
 */
#include "core/services/MediaService.h"
#include "core/ports/PlayerScripts.h"
#include "tests/platform/FixtureDirectory.h"
#include "tests/platform/MprisPeers.h"
#include "tests/platform/NowPlayingStack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace tovrinel;
using namespace tovrinel::test;
namespace Scripts = tovrinel::PlayerScripts;

namespace {

// A player under this name answers the Spotify scripts.
const QString spotifyName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
// Any name that is not Spotify's will do here: its player answers the music scripts.
const QString otherPlayer = QStringLiteral("org.mpris.MediaPlayer2.tovrinel_other");

// A file that cannot be opened gives an empty vector, not an error, so a comparison with it fails
// only if the other side has bytes.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace

// Each title goes into the status line and back out through MediaService::parse. The cases pick
// text that could be mistaken for the line's own syntax: "|" separates fields, "%7C" is how a "|"
// inside a field is written, and "NO" opens the reply that means no track.
TEST(PlayerScriptHost, StatusOfMpvKeepsEveryTitleWhole)
{
    const struct {
        // Absent means the tag is left out of the file, which is not the same as an empty one;
        // hence the separate expected texts.
        std::optional<QString> title;
        std::optional<QString> artist;
        const char* expectedTitle;
        const char* expectedArtist;
    } cases[] = {
        { QStringLiteral("AC|DC 100% | live"), QStringLiteral("Bar|Band"), "AC|DC 100% | live", "Bar|Band" },
        { QStringLiteral("NO"), QStringLiteral("Someone"), "NO", "Someone" },
        { QStringLiteral("Привет, 世界 — ☕"), QStringLiteral("Ünïcødé"), "Привет, 世界 — ☕", "Ünïcødé" },
        { QStringLiteral("%7C|%25"), std::nullopt, "%7C|%25", "" },
        // Without a title tag mpv names the track after its file.
        { std::nullopt, QStringLiteral("Someone"), "untitled.ogg", "Someone" },
    };
    FixtureDirectory dir;
    NowPlayingStack stack;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedTitle);
        const auto track = makeTrack(dir.path() / std::string(c.title ? "titled.ogg" : "untitled.ogg"), c.title, c.artist);
        const auto mpv = startMpv({ track });
        ASSERT_FALSE(mpv->busName().isEmpty());
        // mpv tells its tags a moment after it took its name; the island shows them once told.
        std::optional<MediaSnapshot> media;
        // The outcome is not asserted here, so that on a timeout the comparisons below print what
        // was last read.
        processEventsUntil([&] {
            media = MediaService::parse(stack.status(PlayerRole::music));
            return media && media->title == c.expectedTitle && media->artist == c.expectedArtist;
        });
        ASSERT_TRUE(media);
        EXPECT_EQ(media->title, c.expectedTitle);
        EXPECT_EQ(media->artist, c.expectedArtist);
        EXPECT_TRUE(media->isPlaying);
        // Spotify's role is not mpv's.
        EXPECT_EQ(stack.status(PlayerRole::spotify), std::nullopt);
    }
}

TEST(PlayerScriptHost, CommandsDriveMpv)
{
    FixtureDirectory dir;
    const auto mpv = startMpv({ makeTrack(dir.path() / "1.ogg", QStringLiteral("One"), std::nullopt),
        makeTrack(dir.path() / "2.ogg", QStringLiteral("Two"), std::nullopt), makeTrack(dir.path() / "3.ogg", QStringLiteral("Three"), std::nullopt) });
    ASSERT_FALSE(mpv->busName().isEmpty());
    NowPlayingStack stack;
    const auto status = [&] { return playerctl(mpv->busName(), { QStringLiteral("status") }); };
    const auto title = [&] { return playerctl(mpv->busName(), { QStringLiteral("metadata"), QStringLiteral("xesam:title") }); };
    ASSERT_EQ(status(), QStringLiteral("Playing"));

    // Nothing takes Spotify's role: its commands fail and mpv is left alone.
    for (const auto script : { Scripts::spotifyPlayPause, Scripts::spotifyNextTrack, Scripts::spotifyPreviousTrack })
        EXPECT_EQ(stack.execute(script), std::nullopt);

    // Each step starts from where the one before left mpv, so their order matters: from One, two
    // nexts reach Three and a previous returns to Two.
    const struct {
        std::string_view script;
        const char* status;
        const char* title;
    } steps[] = {
        { Scripts::musicPlayPause, "Paused", "One" },
        { Scripts::musicPlayPause, "Playing", "One" },
        { Scripts::musicNextTrack, "Playing", "Two" },
        { Scripts::musicNextTrack, "Playing", "Three" },
        { Scripts::musicPreviousTrack, "Playing", "Two" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.script << " -> " << step.status << " " << step.title);
        QCoreApplication::processEvents();
        const auto reply = stack.execute(step.script);
        ASSERT_TRUE(reply);
        // A command that was carried out has a reply, but no text in it.
        EXPECT_FALSE(reply->stringValue);
        // The reply does not say that mpv has already acted, so mpv itself is asked until state
        // and title both match.
        EXPECT_TRUE(processEventsUntil([&] { return status() == QLatin1String(step.status) && title() == QLatin1String(step.title); }))
            << status().toStdString() << " " << title().toStdString();
    }
}

TEST(PlayerScriptHost, ArtworkIsTheCoverFileBesideTheTrack)
{
    FixtureDirectory dir;
    // mpv names the cover by a file URL; the folder's name needs escaping in one.
    const auto album = dir.path() / "Álbum #1 100%";
    const auto cover = album / "cover.jpg";
    makePicture(cover, 300, 200);
    const auto mpv = startMpv({ makeTrack(album / "song.ogg", QStringLiteral("Song"), std::nullopt) });
    ASSERT_FALSE(mpv->busName().isEmpty());
    NowPlayingStack stack;
    QCoreApplication::processEvents();
    const auto reply = stack.execute(Scripts::musicArtwork);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->stringValue);
    // The bytes are those of the JPEG file as it lies on disk, neither decoded nor scaled.
    EXPECT_EQ(reply->data, fileBytes(cover));
}

TEST(PlayerScriptHost, ArtworkOfATrackWithoutACoverIsEmpty)
{
    FixtureDirectory dir;
    const auto mpv = startMpv({ makeTrack(dir.path() / "song.ogg", QStringLiteral("Song"), std::nullopt) });
    ASSERT_FALSE(mpv->busName().isEmpty());
    NowPlayingStack stack;
    const auto reply = stack.execute(Scripts::musicArtwork);
    ASSERT_TRUE(reply);
    // Empty text, not absent text: the player is there but has no cover, whereas without a player
    // there would be no reply.
    EXPECT_EQ(reply->stringValue, "");
    EXPECT_TRUE(reply->data.empty());
}

// Compares the raw line, so a change in its form shows here even if the parser follows it. The
// fields are title, artist and state, with a last one that stays empty in these cases. Artists are
// joined by ", " and then keep their own "|" escaped: "X" and "Y|Z" give "X, Y%7CZ". A status that
// is neither playing nor stopped counts as paused, and a title of the wrong type counts as none.
TEST(PlayerScriptHost, StatusFollowsWhatThePlayerSays)
{
    const struct {
        const char* name;
        QStringList options;
        const char* reply;
    } cases[] = {
        { "playing", { "--title", "T", "--artist", "A" }, "T|A|playing|" },
        { "paused", { "--status", "Paused", "--title", "T", "--artist", "A" }, "T|A|paused|" },
        { "stopped with a track", { "--status", "Stopped", "--title", "T" }, "NO|||" },
        { "playing without a track", { "--no-track" }, "NO|||" },
        { "a status no player should send", { "--status", "Buffering", "--title", "T" }, "T||paused|" },
        { "several artists", { "--title", "T", "--artist", "X", "--artist", "Y|Z" }, "T|X, Y%7CZ|playing|" },
        { "no title", { "--artist", "A" }, "|A|playing|" },
        { "a number for a title, one text for an artist", { "--wrong-types", "--artist", "Solo" }, "|Solo|playing|" },
    };
    NowPlayingStack stack;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto player = startTestPlayer(spotifyName, c.options);
        ASSERT_FALSE(player->busName().isEmpty());
        EXPECT_EQ(stack.status(PlayerRole::spotify), c.reply);
    }
}

TEST(PlayerScriptHost, ArtworkFromInlineDataAndNothingForWrongTypes)
{
    NowPlayingStack stack;
    {
        const auto player = startTestPlayer(otherPlayer, { "--title", "T", "--art-url", "data:image/png;base64,aGVsbG8=" });
        const auto reply = stack.execute(Scripts::musicArtwork);
        ASSERT_TRUE(reply);
        // "aGVsbG8=" is Base64 for "hello". That is no PNG, whatever the URL declares: the host
        // hands on the decoded bytes without judging them.
        EXPECT_EQ(reply->data, (std::vector<std::uint8_t> { 'h', 'e', 'l', 'l', 'o' }));
    }
    // Three ways to have no artwork: values of the wrong type, a stopped player, and a network
    // address. The stopped one's "data:,x" is a valid URL holding the single byte "x", so it is
    // the status that leaves the reply empty.
    for (const QStringList& options : { QStringList { "--wrong-types" }, QStringList { "--status", "Stopped", "--art-url", "data:,x" },
             QStringList { "--title", "T", "--art-url", "http://127.0.0.1:9/cover.png" } }) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const auto player = startTestPlayer(otherPlayer, options);
        QCoreApplication::processEvents();
        const auto reply = stack.execute(Scripts::musicArtwork);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->stringValue, "");
        EXPECT_TRUE(reply->data.empty());
    }
}

TEST(PlayerScriptHost, RunsOnlyItsOwnScriptsByTheirExactText)
{
    const auto player = startTestPlayer(otherPlayer, { "--title", "T" });
    NowPlayingStack stack;
    // The unaltered script gets a reply first, so the refusals below come from the text and not
    // from a missing player.
    ASSERT_TRUE(stack.execute(Scripts::musicStatus));
    const std::string status(Scripts::musicStatus);
    // Near misses of real scripts: empty, a newline or space added, the last character cut off,
    // another verb, another case. Matching that trimmed or ignored case would let some of them
    // through.
    for (const std::string& text : { std::string(), status + "\n", " " + status, status.substr(0, status.size() - 1),
             std::string("tell application \"Music\" to stop"), std::string("tell application \"music\" to playpause"),
             std::string("tell application \"Music\" to playpause\n") }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(stack.execute(text), std::nullopt);
    }
    // None of them reached the player as a command.
    for (const auto& call : testPlayerCalls(otherPlayer))
        EXPECT_TRUE(call.startsWith(QLatin1String("org.freedesktop.DBus.Properties."))) << call.toStdString();
}

// Covers both roles and each kind of script: status, artwork and command. Artwork too has no reply
// here, unlike the empty text it gives for a player without a cover.
TEST(PlayerScriptHost, NoPlayerNoScript)
{
    NowPlayingStack stack;
    for (const auto script : { Scripts::musicStatus, Scripts::spotifyStatus, Scripts::musicArtwork, Scripts::musicPlayPause, Scripts::spotifyNextTrack }) {
        SCOPED_TRACE(script);
        EXPECT_EQ(stack.execute(script), std::nullopt);
    }
}
