#pragma once

#include <string_view>

namespace tovrinel::PlayerScripts {

// The fixed scripts the island sends to the players. The script host recognises them by
// their exact text; nothing in them is built from data.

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

// The status reply: "title|artist|state|", or exactly this marker when nothing plays.
inline constexpr std::string_view nothingPlaying = "NO|||";

} // namespace tovrinel::PlayerScripts
