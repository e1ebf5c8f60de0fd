/*
 * Runs MediaService against a fake application registry, script runner and image decoder, and
 * checks both the result and the list of scripts executed. A snapshot asks Music first if it runs
 * and turns to Spotify when Music has no track; the player that has one is then asked for
 * progress, volume, name and entry, and Music also for artwork. Commands take the first running
 * player without asking its state. Replies are text pieces separated by bars, and the static
 * parsers are tested on them directly as well.
 */
#include "core/services/MediaService.h"
#include "core/support/OutsideText.h"
#include "core/ports/PlayerScripts.h"
#include "core/support/StatusReply.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovrinel;
namespace Scripts = tovrinel::PlayerScripts;

namespace {

// The service is declared last because it is built from the three fakes and must be destroyed
// before them.
struct Media {
    test::FakeRegistry registry;
    test::FakeScriptRunner scripts;
    test::FakeImageDecoder images;
    MediaService service { registry, scripts, images };

    void music() { registry.addPlayer(std::string(MediaService::musicBundleIdentifier)); }
    void spotify() { registry.addPlayer(std::string(MediaService::spotifyBundleIdentifier)); }
    void artwork(std::string_view bytes) { scripts.replyData(Scripts::musicArtwork, { bytes.begin(), bytes.end() }); }
};

std::vector<std::string> scripts(std::initializer_list<std::string_view> texts)
{
    return { texts.begin(), texts.end() };
}

} // namespace

TEST(MediaService, NeitherPlayerRunningGivesTheEmptySnapshotWithoutAScript)
{
    Media m;
    m.registry.add(10, "Files");
    // The reply is there so that a service that asked without looking for the player would find a
    // track and fail the checks.
    m.scripts.replyText(Scripts::musicStatus, "Song|Band|playing|");
    const auto media = m.service.snapshot();
    EXPECT_FALSE(media.hasSession);
    EXPECT_EQ(media.title, "");
    EXPECT_EQ(media.artist, "");
    EXPECT_FALSE(media.isPlaying);
    EXPECT_EQ(media.artwork, nullptr);
    EXPECT_TRUE(m.scripts.executed.empty());
}

TEST(MediaService, BothPlayingGivesTheMusicTrackWithItsArtwork)
{
    Media m;
    // Spotify is registered first, so Music's precedence can't come from the order of the list.
    m.spotify();
    m.music();
    m.scripts.replyText(Scripts::musicStatus, "Song|Band|playing|");
    m.scripts.replyText(Scripts::spotifyStatus, "Other|Someone|playing|");
    m.artwork("IMG 30 20");
    const auto media = m.service.snapshot();
    EXPECT_TRUE(media.hasSession);
    EXPECT_EQ(media.title, "Song");
    EXPECT_EQ(media.artist, "Band");
    EXPECT_TRUE(media.isPlaying);
    ASSERT_NE(media.artwork, nullptr);
    EXPECT_EQ(media.artwork->width, 30);
    EXPECT_EQ(media.artwork->height, 20);
    // The whole list is compared, order included: status comes first and artwork last, and Spotify
    // is not asked at all. A script added to the snapshot has to be added here and in the similar
    // lists below.
    EXPECT_EQ(m.scripts.executed, scripts({ Scripts::musicStatus, Scripts::musicProgress, Scripts::musicVolume, Scripts::musicPlayerName, Scripts::musicPlayerEntry, Scripts::musicArtwork }));
}

TEST(MediaService, MusicWithoutATrackHandsOverToSpotifyWithoutArtwork)
{
    struct Case {
        const char* name;
        std::optional<std::string> musicReply; // nothing: the script fails
    };
    const Case cases[] = {
        { "stopped", std::string(Scripts::nothingPlaying) },
        { "script fails", std::nullopt },
        { "malformed reply", "Song|Band" },
        { "empty reply", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Media m;
        m.music();
        m.spotify();
        // Left without a canned reply, the script gives no answer, which is how a failure is
        // played.
        if (c.musicReply)
            m.scripts.replyText(Scripts::musicStatus, *c.musicReply);
        m.scripts.replyText(Scripts::spotifyStatus, "Other|Someone|paused|");
        // Artwork is on offer, so a null picture shows that Music's cover isn't attached to
        // Spotify's track.
        m.artwork("IMG 30 20");
        const auto media = m.service.snapshot();
        EXPECT_TRUE(media.hasSession);
        EXPECT_EQ(media.title, "Other");
        EXPECT_FALSE(media.isPlaying);
        EXPECT_EQ(media.artwork, nullptr);
        // Music is asked for its status alone; with no track there, its other scripts are skipped.
        EXPECT_EQ(m.scripts.executed, scripts({ Scripts::musicStatus, Scripts::spotifyStatus, Scripts::spotifyProgress, Scripts::spotifyVolume, Scripts::spotifyPlayerName, Scripts::spotifyPlayerEntry }));
        // Two readings of the application list serve the whole snapshot; the follow-up scripts
        // cause no more.
        EXPECT_EQ(m.registry.listReads, 2);
    }
}

TEST(MediaService, OnlySpotifyRunningIsAskedAlone)
{
    Media m;
    m.registry.add(10, "Files");
    m.spotify();
    m.scripts.replyText(Scripts::spotifyStatus, "Other|Someone|playing|");
    const auto media = m.service.snapshot();
    EXPECT_EQ(media.title, "Other");
    EXPECT_EQ(m.scripts.executed, scripts({ Scripts::spotifyStatus, Scripts::spotifyProgress, Scripts::spotifyVolume, Scripts::spotifyPlayerName, Scripts::spotifyPlayerEntry }));
}

TEST(MediaService, NoPlayerWithATrackGivesTheEmptySnapshot)
{
    Media m;
    m.music();
    m.spotify();
    m.scripts.replyText(Scripts::musicStatus, std::string(Scripts::nothingPlaying));
    m.scripts.replyText(Scripts::spotifyStatus, std::string(Scripts::nothingPlaying));
    EXPECT_FALSE(m.service.snapshot().hasSession);
}

TEST(MediaService, RunningTestsCompareTheWholeIdentifier)
{
    // The near misses differ in case, have one character too many, stop early, are empty, or have
    // no identifier at all.
    const struct {
        std::optional<std::string> bundle;
        bool music;
        bool spotify;
    } cases[] = {
        { std::nullopt, false, false },
        { "com.apple.Music", true, false },
        { "com.spotify.client", false, true },
        { "com.apple.music", false, false },
        { "com.apple.Music2", false, false },
        { "com.spotify", false, false },
        { "", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle.value_or("(none)"));
        Media m;
        m.registry.add(10, "App")->bundle = c.bundle;
        EXPECT_EQ(m.service.isMusicRunning(), c.music);
        EXPECT_EQ(m.service.isSpotifyRunning(), c.spotify);
    }
}

TEST(MediaService, ParsesTheStatusReply)
{
    struct Case {
        const char* reply;
        bool track;
        const char* title;
        const char* artist;
        bool playing;
    };
    // Two bars are the least a track needs: "Song|Band|" has an empty state and counts as not
    // playing, while "Song|Band" is rejected. Splitting comes before decoding, and decoding runs
    // once, so "AC%7CDC" stays one piece and becomes AC|DC, and "%257C" becomes %7C and not a bar.
    // Spaces and line breaks are kept, and the state is compared without regard to case.
    const Case cases[] = {
        { "Song|Band|paused|", true, "Song", "Band", false },
        { "Song|Band|playing|", true, "Song", "Band", true },
        { "Song|Band|PLAYING|", true, "Song", "Band", true },
        { "Song|Band|", true, "Song", "Band", false },
        { "Song|Band", false, "", "", false },
        { "Song", false, "", "", false },
        { "|Band|playing|", true, "", "Band", true },
        { " Song \n|\nBand |playing|", true, " Song \n", "\nBand ", true },
        { "Song|Band|playing|extra|pieces", true, "Song", "Band", true },
        // A title or artist with a bar or a percent sign arrives escaped and stays whole.
        { "AC%7CDC|50%25 off|playing|", true, "AC|DC", "50% off", true },
        { "%257C|%|paused|", true, "%7C", "%", false },
        // Only the exact marker means nothing plays; a track titled NO is a track.
        { "NO|||", false, "", "", false },
        { "NO|Band|playing|", true, "NO", "Band", true },
        { "NO||paused|", true, "NO", "", false },
        { "NO|||x", true, "NO", "", false },
        { "", false, "", "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto media = MediaService::parse(std::string(c.reply));
        ASSERT_EQ(media.has_value(), c.track);
        if (!media)
            continue;
        EXPECT_TRUE(media->hasSession);
        EXPECT_EQ(media->title, c.title);
        EXPECT_EQ(media->artist, c.artist);
        EXPECT_EQ(media->isPlaying, c.playing);
        EXPECT_EQ(media->artwork, nullptr);
    }
    EXPECT_FALSE(MediaService::parse(std::nullopt).has_value());
}

TEST(MediaService, TitlesSurviveTheRoundTripThroughTheReply)
{
    for (std::string title : { "AC|DC", "100%", "%7C", "|", "NO", "Ünïcödé | 世界", "" }) {
        SCOPED_TRACE(title);
        // Unencoded, AC|DC would split in two and put DC in the artist's place. The artist is
        // fixed and not empty, so the title NO cannot form the marker that means nothing plays.
        const auto reply = StatusReply::encodePiece(title) + "|" + StatusReply::encodePiece("a|b%") + "|playing|";
        const auto media = MediaService::parse(reply);
        ASSERT_TRUE(media);
        EXPECT_EQ(media->title, title);
        EXPECT_EQ(media->artist, "a|b%");
    }
}

TEST(MediaService, MissingOrUndecodableArtworkKeepsTheTrack)
{
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // nothing: the artwork script fails
    };
    // The rows fail at different points: the script gives nothing, gives no bytes, or gives bytes
    // the decoder can't read. Each costs just the picture; title and state stay.
    const Case cases[] = {
        { "script fails", std::nullopt },
        { "empty answer", "" },
        { "no picture", "not an image" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Media m;
        m.music();
        m.scripts.replyText(Scripts::musicStatus, "Song|Band|playing|");
        if (c.bytes)
            m.artwork(*c.bytes);
        const auto media = m.service.snapshot();
        EXPECT_TRUE(media.hasSession);
        EXPECT_EQ(media.title, "Song");
        EXPECT_TRUE(media.isPlaying);
        EXPECT_EQ(media.artwork, nullptr);
    }
}

TEST(MediaService, SpotifyArtworkIsNeverFetched)
{
    Media m;
    m.spotify();
    m.scripts.replyText(Scripts::spotifyStatus, "Other|Someone|playing|");
    // Music's artwork is ready, but Music isn't running; the script list below shows that it is
    // not even asked for.
    m.artwork("IMG 30 20");
    EXPECT_EQ(m.service.snapshot().artwork, nullptr);
    EXPECT_EQ(m.scripts.executed, scripts({ Scripts::spotifyStatus, Scripts::spotifyProgress, Scripts::spotifyVolume, Scripts::spotifyPlayerName, Scripts::spotifyPlayerEntry }));
}

TEST(MediaService, CommandsGoToMusicFirstThenSpotifyElseNowhere)
{
    using Send = void (MediaService::*)();
    // Each row pairs a member function with the script expected for either player, so a new
    // command needs just one more row.
    const struct {
        Send send;
        std::string_view music;
        std::string_view spotify;
    } commands[] = {
        { &MediaService::sendPlayPause, Scripts::musicPlayPause, Scripts::spotifyPlayPause },
        { &MediaService::sendNextTrack, Scripts::musicNextTrack, Scripts::spotifyNextTrack },
        { &MediaService::sendPreviousTrack, Scripts::musicPreviousTrack, Scripts::spotifyPreviousTrack },
        { &MediaService::sendActivate, Scripts::musicActivate, Scripts::spotifyActivate },
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.music);
        {
            Media both;
            both.spotify();
            both.music();
            (both.service.*command.send)();
            // A single script in the list means that Spotify gets nothing and that no status is
            // asked first.
            EXPECT_EQ(both.scripts.executed, scripts({ command.music }));
        }
        {
            Media spotifyOnly;
            spotifyOnly.spotify();
            (spotifyOnly.service.*command.send)();
            EXPECT_EQ(spotifyOnly.scripts.executed, scripts({ command.spotify }));
        }
        {
            Media none;
            none.registry.add(10, "Files");
            (none.service.*command.send)();
            EXPECT_TRUE(none.scripts.executed.empty());
        }
    }
}

TEST(MediaService, TheProgressReplyGivesElapsedLengthAndSeekability)
{
    // Elapsed is capped at the length, so 400 of 300 becomes 300, whereas a negative elapsed is
    // rejected rather than raised to 0. Numbers must be plain decimals: 1e3 and inf are refused. A
    // length that is blank or 0 gives no progress, and neither does a reply without the third
    // piece.
    const struct {
        std::optional<std::string> reply;
        std::optional<MediaProgress> expected;
    } cases[] = {
        { "12.500|300.000|true|", MediaProgress { 12.5, 300, true } },
        { "0.000|61.000|false|", MediaProgress { 0, 61, false } },
        { "400.000|300.000|true|", MediaProgress { 300, 300, true } }, // never past the end
        { "", std::nullopt },
        { std::nullopt, std::nullopt },
        { "12.000|0.000|true|", std::nullopt }, // no length
        { "12.000||true|", std::nullopt },
        { "-1.000|300.000|true|", std::nullopt },
        { "1e3|300.000|true|", std::nullopt },
        { "inf|300.000|true|", std::nullopt },
        { "12.000|300.000", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.value_or("(none)"));
        const auto progress = MediaService::parseProgress(c.reply);
        ASSERT_EQ(progress.has_value(), c.expected.has_value());
        if (!progress)
            continue;
        EXPECT_DOUBLE_EQ(progress->elapsed, c.expected->elapsed);
        EXPECT_DOUBLE_EQ(progress->length, c.expected->length);
        EXPECT_EQ(progress->canSeek, c.expected->canSeek);
    }
}

TEST(MediaService, SetPositionGoesToTheShownPlayerInSecondsWithThreePlaces)
{
    Media both;
    both.spotify();
    both.music();
    both.service.sendSetPosition(150.25);
    // The seconds are appended to the script text with three decimals, so 150.25 becomes 150.250.
    EXPECT_EQ(both.scripts.executed, std::vector<std::string> { std::string(Scripts::musicSetPosition) + "150.250" });
    Media spotifyOnly;
    spotifyOnly.spotify();
    // A negative position is raised to 0 before it is written, unlike a negative elapsed time in a
    // progress reply, which is refused.
    spotifyOnly.service.sendSetPosition(-3);
    EXPECT_EQ(spotifyOnly.scripts.executed, std::vector<std::string> { std::string(Scripts::spotifySetPosition) + "0.000" });
}

TEST(MediaService, RunGivesTheReplyTextUnchanged)
{
    Media m;
    m.scripts.replyText("text", " a |\n");
    // A reply of bytes is not text, so run gives nothing for it, just as for a script that fails.
    m.scripts.replyData("bytes", { 1, 2, 3 });
    EXPECT_EQ(m.service.run("text"), " a |\n");
    EXPECT_EQ(m.service.run("bytes"), std::nullopt);
    EXPECT_EQ(m.service.run("unknown"), std::nullopt);
}

TEST(MediaService, TitlesAndArtistsAreCutToTheirFirstGraphemeClusters)
{
    // A megabyte of ASCII, where each letter is one cluster and one byte, so the kept length in
    // bytes equals maxClusters. That the artist and the state are still found behind it shows that
    // the reply is split first and the pieces are cut afterwards.
    const std::string long_(1 << 20, 't');
    const auto media = MediaService::parse(long_ + "|" + std::string(300000, 'a') + "|playing|");
    ASSERT_TRUE(media);
    EXPECT_EQ(media->title, std::string(OutsideText::maxClusters, 't'));
    EXPECT_EQ(media->artist, std::string(OutsideText::maxClusters, 'a'));
    EXPECT_TRUE(media->isPlaying);
}
