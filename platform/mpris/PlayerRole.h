#pragma once

#include "core/services/MediaService.h"

#include <string_view>

namespace tovrinel {

// The two parts a player can take for the island: the desktop's own player stands in for
// the Music app, the Spotify client for Spotify.
enum class PlayerRole {
    music,
    spotify,
};

inline constexpr std::string_view bundleIdentifierOf(PlayerRole role)
{
    return role == PlayerRole::music ? MediaService::musicBundleIdentifier : MediaService::spotifyBundleIdentifier;
}

} // namespace tovrinel
