/*
 * Answers a fixed set of script texts from the MPRIS players instead of running them as scripts. A
 * table pairs each text with a role and a kind of request; execute finds the row and hands the
 * request to a small method, which asks MprisPlayers and packs the answer into a ScriptReply. Two
 * different negatives run through these methods: nullopt when no player takes the role or a
 * request fails, and an empty text when a player is there but has nothing to tell. Commands that
 * succeed answer an empty ScriptReply.
 */
#include "platform/mpris/PlayerScriptHost.h"

#include "core/ports/PlayerScripts.h"
#include "core/support/StatusReply.h"

namespace tovrinel {

namespace {

enum class Kind {
    status,
    artwork,
    command,
    progress,
    seek, // its text is followed by the position
    raise,
    volume,
    setVolume, // its text is followed by the volume
    playerName,
    playerEntry,
    nextPlayer,
    follow,
    ignore,
};

// One row of the table. The command counts only for Kind::command; other rows leave it at its
// default, which nothing reads.
struct Script {
    std::string_view text;
    PlayerRole role;
    Kind kind;
    PlayerCommand command = PlayerCommand::playPause;
};

namespace S = PlayerScripts;
using enum PlayerRole;

// A text without a row here is answered with nullopt. Rows of kind seek and setVolume match as
// prefixes and the others only as a whole, and the first match in table order wins.
constexpr Script scripts[] = {
    { S::musicStatus, music, Kind::status },
    { S::spotifyStatus, spotify, Kind::status },
    { S::musicArtwork, music, Kind::artwork },
    { S::musicPlayPause, music, Kind::command, PlayerCommand::playPause },
    { S::spotifyPlayPause, spotify, Kind::command, PlayerCommand::playPause },
    { S::musicNextTrack, music, Kind::command, PlayerCommand::next },
    { S::spotifyNextTrack, spotify, Kind::command, PlayerCommand::next },
    { S::musicPreviousTrack, music, Kind::command, PlayerCommand::previous },
    { S::spotifyPreviousTrack, spotify, Kind::command, PlayerCommand::previous },
    { S::musicProgress, music, Kind::progress },
    { S::spotifyProgress, spotify, Kind::progress },
    { S::musicSetPosition, music, Kind::seek },
    { S::spotifySetPosition, spotify, Kind::seek },
    { S::musicVolume, music, Kind::volume },
    { S::spotifyVolume, spotify, Kind::volume },
    { S::musicSetVolume, music, Kind::setVolume },
    { S::spotifySetVolume, spotify, Kind::setVolume },
    { S::musicPlayerName, music, Kind::playerName },
    { S::spotifyPlayerName, spotify, Kind::playerName },
    { S::musicPlayerEntry, music, Kind::playerEntry },
    { S::spotifyPlayerEntry, spotify, Kind::playerEntry },
    { S::musicNextPlayer, music, Kind::nextPlayer },
    // For every player, whatever its role.
    { S::followPositions, music, Kind::follow },
    { S::ignorePositions, music, Kind::ignore },
    { S::musicActivate, music, Kind::raise },
    { S::spotifyActivate, spotify, Kind::raise },
};

// Keeps the fraction, as the count is a double: 1500000 microseconds give 1.5.
double seconds(std::chrono::microseconds time) { return std::chrono::duration<double>(time).count(); }

// Gives the same text both as bytes and as a string. The bytes are copied first, because the move
// afterwards leaves the text unspecified.
ScriptReply textReply(std::string text)
{
    ScriptReply reply;
    reply.data.assign(text.begin(), text.end());
    reply.stringValue = std::move(text);
    return reply;
}

} // namespace

PlayerScriptHost::PlayerScriptHost(MprisPlayers& players)
    : players_(players)
{
}

std::optional<ScriptReply> PlayerScriptHost::execute(std::string_view source)
{
    for (const auto& script : scripts) {
        // These two kinds are tested before the whole-text comparison, since their source carries
        // a number after the text and would never equal it. What follows the prefix goes on
        // undecoded.
        if (script.kind == Kind::seek && source.starts_with(script.text))
            return seek(script.role, source.substr(script.text.size()));
        if (script.kind == Kind::setVolume && source.starts_with(script.text))
            return setVolume(script.role, source.substr(script.text.size()));
        if (script.text != source)
            continue;
        switch (script.kind) {
        case Kind::status:
            return status(script.role);
        case Kind::artwork:
            return artwork(script.role);
        case Kind::command:
            return command(script.role, script.command);
        case Kind::progress:
            return progress(script.role);
        case Kind::volume:
            return volume(script.role);
        case Kind::playerName:
            return playerName(script.role);
        case Kind::playerEntry:
            return playerEntry(script.role);
        // chooseNext reports no result, so this succeeds even when no player takes the role.
        case Kind::nextPlayer:
            players_.chooseNext(script.role);
            return ScriptReply {};
        case Kind::follow:
        case Kind::ignore:
            players_.followPositions(script.kind == Kind::follow);
            return ScriptReply {};
        // Not reached, because the prefix tests above have already returned for these kinds; the
        // cases keep the switch complete.
        case Kind::seek:
        case Kind::setVolume:
            break;
        case Kind::raise:
            return players_.raise(script.role) ? std::optional(ScriptReply {}) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<ScriptReply> PlayerScriptHost::progress(PlayerRole role)
{
    const auto track = players_.track(role);
    if (!track)
        return std::nullopt;
    // The position is worked out for this moment on the steady clock, so polling needs no new
    // question to the player.
    const auto position = track->positionAt(std::chrono::steady_clock::now());
    if (track->state == PlayerTrack::State::stopped || !track->hasTrack || !position || !track->length)
        return textReply({});
    // Three pieces, each closed by a bar: position and length in seconds, then whether seek can
    // work. Halfway through a three-minute track the numbers encoded are 90 and 180. The last is
    // true only with a track id as well, because MprisPlayers::seek needs the track named.
    return textReply(StatusReply::encodeNumber(seconds(*position)) + '|' + StatusReply::encodeNumber(seconds(*track->length)) + '|'
        + (track->canSeek && !track->trackId.empty() ? "true" : "false") + '|');
}

std::optional<ScriptReply> PlayerScriptHost::playerName(PlayerRole role)
{
    const auto name = players_.player(role);
    if (!name)
        return std::nullopt;
    // A player that tells no identity gives an empty text, which keeps it apart from no player at
    // all.
    return textReply(players_.identity(*name).value_or(QString()).toStdString());
}

std::optional<ScriptReply> PlayerScriptHost::playerEntry(PlayerRole role)
{
    const auto name = players_.player(role);
    if (!name)
        return std::nullopt;
    return textReply(players_.desktopEntry(*name).value_or(QString()).toStdString());
}

std::optional<ScriptReply> PlayerScriptHost::volume(PlayerRole role)
{
    const auto track = players_.track(role);
    if (!track)
        return std::nullopt;
    // Players count full volume as 1 and scripts as 100, so 0.5 is told as 50; setVolume divides
    // by 100 on the way back.
    return textReply(track->volume ? StatusReply::encodeNumber(*track->volume * 100) : std::string());
}

std::optional<ScriptReply> PlayerScriptHost::setVolume(PlayerRole role, std::string_view percent)
{
    const auto to = StatusReply::decodeNumber(percent);
    // A number that can't be decoded or is above 100 is refused before the player is asked, so 150
    // fails rather than being cut to 100.
    if (!to || *to > 100 || !players_.setVolume(role, *to / 100))
        return std::nullopt;
    return ScriptReply {};
}

std::optional<ScriptReply> PlayerScriptHost::seek(PlayerRole role, std::string_view position)
{
    const auto to = StatusReply::decodeNumber(position);
    // A double duration doesn't convert to whole microseconds by itself; rounding takes the
    // nearest one, so 1.5 seconds become 1500000.
    if (!to || !players_.seek(role, std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(*to))))
        return std::nullopt;
    return ScriptReply {};
}

std::optional<ScriptReply> PlayerScriptHost::status(PlayerRole role)
{
    const auto track = players_.track(role);
    if (!track)
        return std::nullopt;
    if (track->state == PlayerTrack::State::stopped || !track->hasTrack)
        return textReply(std::string(PlayerScripts::nothingPlaying));
    // Stopped was answered above, so whatever isn't playing here is told as paused.
    const char* state = track->state == PlayerTrack::State::playing ? "playing" : "paused";
    return textReply(StatusReply::encodePiece(track->title) + '|' + StatusReply::encodePiece(track->artist) + '|' + state + '|');
}

std::optional<ScriptReply> PlayerScriptHost::artwork(PlayerRole role)
{
    const auto track = players_.track(role);
    if (!track)
        return std::nullopt;
    // The script answers an empty text when there is no picture to give.
    if (track->state == PlayerTrack::State::stopped || !track->hasTrack)
        return textReply({});
    auto bytes = art_.read(track->artUrl);
    if (!bytes)
        return textReply({});
    // The picture goes out as bytes alone, with no string value beside it.
    return ScriptReply { std::nullopt, std::move(*bytes) };
}

std::optional<ScriptReply> PlayerScriptHost::command(PlayerRole role, PlayerCommand command)
{
    if (!players_.send(role, command))
        return std::nullopt;
    // A command answers nothing.
    return ScriptReply {};
}

} // namespace tovrinel
