#pragma once

#include <string_view>

namespace tovrinel::PlayerScripts {

// The fixed scripts the island sends to the players. The script host recognises them by
// their exact text; nothing in them is built from data, except the number that follows a
// set-position or set-volume script.

inline constexpr std::string_view musicStatus =
    "tell application \"Music\"\n"
    "  if player state is stopped then return \"NO|||\"\n"
    "  set t to name of current track\n"
    "  set a to artist of current track\n"
    "  set p to player state as string\n"
    "  return t & \"|\" & a & \"|\" & p & \"|\"\n"
    "end tell";

inline constexpr std::string_view spotifyStatus =
    "tell application \"Spotify\"\n"
    "  if player state is stopped then return \"NO|||\"\n"
    "  set t to name of current track\n"
    "  set a to artist of current track\n"
    "  set p to player state as string\n"
    "  return t & \"|\" & a & \"|\" & p & \"|\"\n"
    "end tell";

inline constexpr std::string_view musicArtwork =
    "tell application \"Music\"\n"
    "  if player state is stopped then return \"\"\n"
    "  try\n"
    "    set arts to artworks of current track\n"
    "    if (count of arts) is 0 then return \"\"\n"
    "    set d to data of item 1 of arts\n"
    "    return d\n"
    "  on error\n"
    "    return \"\"\n"
    "  end try\n"
    "end tell";

inline constexpr std::string_view musicPlayPause = "tell application \"Music\" to playpause";
inline constexpr std::string_view spotifyPlayPause = "tell application \"Spotify\" to playpause";
inline constexpr std::string_view musicNextTrack = "tell application \"Music\" to next track";
inline constexpr std::string_view spotifyNextTrack = "tell application \"Spotify\" to next track";
inline constexpr std::string_view musicPreviousTrack = "tell application \"Music\" to previous track";
inline constexpr std::string_view spotifyPreviousTrack = "tell application \"Spotify\" to previous track";

// Where the track is: "elapsed|length|seekable|", in seconds, seekable "true" or "false";
// empty when the player tells no position or no length.
inline constexpr std::string_view musicProgress =
    "tell application \"Music\"\n"
    "  if player state is stopped then return \"\"\n"
    "  set p to player position\n"
    "  set d to duration of current track\n"
    "  return (p as string) & \"|\" & (d as string) & \"|\" & (seekable as string) & \"|\"\n"
    "end tell";

inline constexpr std::string_view spotifyProgress =
    "tell application \"Spotify\"\n"
    "  if player state is stopped then return \"\"\n"
    "  set p to player position\n"
    "  set d to (duration of current track) / 1000\n"
    "  return (p as string) & \"|\" & (d as string) & \"|\" & (seekable as string) & \"|\"\n"
    "end tell";

// Followed by the position in seconds, digits with a decimal point ("150.000").
inline constexpr std::string_view musicSetPosition = "tell application \"Music\" to set player position to ";
inline constexpr std::string_view spotifySetPosition = "tell application \"Spotify\" to set player position to ";

// The player's volume from 0 to 100 ("80.000"); empty when it has none.
inline constexpr std::string_view musicVolume = "tell application \"Music\" to return sound volume";
inline constexpr std::string_view spotifyVolume = "tell application \"Spotify\" to return sound volume";
// Followed by the volume from 0 to 100, digits with a decimal point ("75.000").
inline constexpr std::string_view musicSetVolume = "tell application \"Music\" to set sound volume to ";
inline constexpr std::string_view spotifySetVolume = "tell application \"Spotify\" to set sound volume to ";

// The name of the player the Music app's role shows ("mpv"); empty when it tells none.
inline constexpr std::string_view musicPlayerName = "tell application \"Music\" to return name";
inline constexpr std::string_view spotifyPlayerName = "tell application \"Spotify\" to return name";
// The id of that player's desktop entry ("mpv" for mpv.desktop); empty when it tells none.
inline constexpr std::string_view musicPlayerEntry = "tell application \"Music\" to return desktop entry";
inline constexpr std::string_view spotifyPlayerEntry = "tell application \"Spotify\" to return desktop entry";
// The role goes to the next of its players, in their order, for as long as that one runs.
inline constexpr std::string_view musicNextPlayer = "tell application \"Music\" to choose next player";

// While the island is open the players' positions are followed as they jump (a seek, a
// loop); while it is closed nothing about them wakes it.
inline constexpr std::string_view followPositions = "tell application \"System Events\" to follow player positions";
inline constexpr std::string_view ignorePositions = "tell application \"System Events\" to ignore player positions";

inline constexpr std::string_view musicActivate = "tell application \"Music\" to activate";
inline constexpr std::string_view spotifyActivate = "tell application \"Spotify\" to activate";

// The status reply: "title|artist|state|", or exactly this marker when nothing plays.
inline constexpr std::string_view nothingPlaying = "NO|||";

} // namespace tovrinel::PlayerScripts
