/*
 * Asks two players, through scripts, what is playing and passes commands on to them. A snapshot
 * runs a player's status script first; only when parse accepts the reply do the progress, volume,
 * name and entry scripts run, each filling a field that may stay empty. Commands go to the first
 * of the two that is running. No reading is kept between calls, so each snapshot looks the players
 * up and waits for its scripts anew.
 */
#include "core/services/MediaService.h"

#include "core/support/OutsideText.h"
#include "core/ports/PlayerScripts.h"
#include "core/support/StatusReply.h"

#include <algorithm>
#include <vector>

namespace tovrinel {

MediaService::MediaService(ApplicationRegistry& registry, ScriptRunner& scripts, ImageDecoder& images)
    : registry_(registry)
    , scripts_(scripts)
    , images_(images)
{
}

MediaSnapshot MediaService::snapshot()
{
    // A running first player with nothing to tell does not end the search: status() gives nothing
    // and the second player is asked.
    if (isMusicRunning()) {
        if (auto media = status({ PlayerScripts::musicStatus, PlayerScripts::musicProgress, PlayerScripts::musicVolume, PlayerScripts::musicPlayerName, PlayerScripts::musicPlayerEntry })) {
            media->artwork = fetchMusicArtwork();
            return *media;
        }
    }
    if (isSpotifyRunning()) {
        if (auto media = status({ PlayerScripts::spotifyStatus, PlayerScripts::spotifyProgress, PlayerScripts::spotifyVolume, PlayerScripts::spotifyPlayerName, PlayerScripts::spotifyPlayerEntry }))
            return *media;
    }
    return {};
}

std::optional<MediaSnapshot> MediaService::status(const StatusScripts& scripts)
{
    auto media = parse(run(scripts.status));
    if (media) {
        media->progress = parseProgress(run(scripts.progress));
        media->volume = parseVolume(run(scripts.volume));
        // A script without an answer counts as empty text here, so a missing name does not discard
        // the status already read.
        media->playerName = OutsideText::cut(run(scripts.name).value_or(std::string()));
        media->playerIcon = registry_.desktopEntryIcon(run(scripts.entry).value_or(std::string()), playerIconSize);
    }
    return media;
}

bool MediaService::isMusicRunning() { return isRunning(musicBundleIdentifier); }
bool MediaService::isSpotifyRunning() { return isRunning(spotifyBundleIdentifier); }

bool MediaService::isRunning(std::string_view bundleIdentifier)
{
    for (const auto& app : registry_.runningApplications()) {
        if (auto id = app->bundleIdentifier(); id && *id == bundleIdentifier)
            return true;
    }
    return false;
}

std::optional<std::string> MediaService::run(std::string_view source)
{
    auto reply = scripts_.execute(source);
    if (!reply)
        return std::nullopt;
    // Callers cannot tell a failed script from a reply that carries only bytes: both give nothing.
    return reply->stringValue;
}

std::optional<MediaSnapshot> MediaService::parse(const std::optional<std::string>& reply)
{
    // Only the exact marker means nothing plays: a track titled "NO" is still a track.
    if (!reply || *reply == PlayerScripts::nothingPlaying || reply->empty())
        return std::nullopt;

    // Splits at every bar and keeps empty pieces: "Song||Playing" gives "Song", "" and "Playing".
    // A bar written as %7C is decoded only after the split, so it cannot shift the pieces.
    std::vector<std::string_view> pieces;
    std::string_view rest = *reply;
    for (;;) {
        const auto bar = rest.find('|');
        pieces.push_back(rest.substr(0, bar));
        if (bar == std::string_view::npos)
            break;
        rest.remove_prefix(bar + 1);
    }
    if (pieces.size() < 3)
        return std::nullopt;

    std::string state = StatusReply::decodePiece(pieces[2]);
    // ASCII only: the C library's locale must not touch the bytes of other characters.
    std::transform(state.begin(), state.end(), state.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });

    MediaSnapshot media;
    media.hasSession = true;
    // Cut before they reach the view, the status tool or a screen reader.
    media.title = OutsideText::cut(StatusReply::decodePiece(pieces[0]));
    media.artist = OutsideText::cut(StatusReply::decodePiece(pieces[1]));
    // A substring test on the lowered state: "Playing" passes, "Paused" and "Stopped" do not.
    media.isPlaying = state.find("play") != std::string::npos;
    return media;
}

std::optional<MediaProgress> MediaService::parseProgress(const std::optional<std::string>& reply)
{
    if (!reply)
        return std::nullopt;
    std::string_view rest = *reply;
    std::string_view pieces[3];
    // Each of the three pieces must end with a bar: "12.5|180|true|" is read, but without its last
    // bar it gives nothing. Text after the third bar is ignored.
    for (auto& piece : pieces) {
        const auto bar = rest.find('|');
        if (bar == std::string_view::npos)
            return std::nullopt;
        piece = rest.substr(0, bar);
        rest.remove_prefix(bar + 1);
    }
    const auto elapsed = StatusReply::decodeNumber(pieces[0]);
    const auto length = StatusReply::decodeNumber(pieces[1]);
    if (!elapsed || !length || *length <= 0)
        return std::nullopt;
    // An elapsed time beyond the end is held at the length: 185 of 180 seconds reads as 180.
    return MediaProgress { std::min(*elapsed, *length), *length, pieces[2] == "true" };
}

std::optional<double> MediaService::parseVolume(const std::optional<std::string>& reply)
{
    // decodeNumber takes no minus sign, so only the upper bound needs holding: "130" becomes 100,
    // "-5" gives no volume.
    const auto volume = reply ? StatusReply::decodeNumber(*reply) : std::nullopt;
    return volume ? std::optional(std::min(*volume, 100.0)) : std::nullopt;
}

ImagePtr MediaService::fetchMusicArtwork()
{
    // Calls execute directly because run() passes on only the text, and the picture is in the
    // reply's bytes.
    auto reply = scripts_.execute(PlayerScripts::musicArtwork);
    if (!reply || reply->data.empty())
        return nullptr;
    return images_.decode(reply->data);
}

void MediaService::send(std::string_view musicScript, std::string_view spotifyScript)
{
    if (isMusicRunning())
        run(musicScript);
    else if (isSpotifyRunning())
        run(spotifyScript);
}

void MediaService::sendPlayPause() { send(PlayerScripts::musicPlayPause, PlayerScripts::spotifyPlayPause); }
void MediaService::sendNextTrack() { send(PlayerScripts::musicNextTrack, PlayerScripts::spotifyNextTrack); }
void MediaService::sendPreviousTrack() { send(PlayerScripts::musicPreviousTrack, PlayerScripts::spotifyPreviousTrack); }
void MediaService::sendNextPlayer()
{
    // There is no second player to fall back on here: unless the first one runs, the request is
    // dropped.
    if (isMusicRunning())
        run(PlayerScripts::musicNextPlayer);
}

void MediaService::followPositions(bool follow) { run(follow ? PlayerScripts::followPositions : PlayerScripts::ignorePositions); }

void MediaService::sendActivate() { send(PlayerScripts::musicActivate, PlayerScripts::spotifyActivate); }

void MediaService::sendSetVolume(double percent)
{
    // Only the top is held here; encodeNumber raises negatives to 0. A request for 150 ends the
    // script text with "100.000".
    const std::string volume = StatusReply::encodeNumber(std::min(percent, 100.0));
    send(std::string(PlayerScripts::musicSetVolume) + volume, std::string(PlayerScripts::spotifySetVolume) + volume);
}

void MediaService::sendSetPosition(double seconds)
{
    const std::string position = StatusReply::encodeNumber(seconds);
    send(std::string(PlayerScripts::musicSetPosition) + position, std::string(PlayerScripts::spotifySetPosition) + position);
}

} // namespace tovrinel
