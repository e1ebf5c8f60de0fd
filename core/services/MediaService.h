#pragma once

#include "core/ports/ApplicationRegistry.h"
#include "core/ports/ImageDecoder.h"
#include "core/records/MediaSnapshot.h"
#include "core/ports/ScriptRunner.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovrinel {

// Tells the island what is playing. Two players, the Music app's role first, then
// Spotify's; it talks to them only through the status, artwork and command scripts.
class MediaService {
public:
    MediaService(ApplicationRegistry& registry, ScriptRunner& scripts, ImageDecoder& images);

    MediaSnapshot snapshot();

    bool isMusicRunning();
    bool isSpotifyRunning();
    std::optional<std::string> run(std::string_view source);
    static std::optional<MediaSnapshot> parse(const std::optional<std::string>& reply);
    static std::optional<MediaProgress> parseProgress(const std::optional<std::string>& reply);
    static std::optional<double> parseVolume(const std::optional<std::string>& reply);
    ImagePtr fetchMusicArtwork();

    void sendPlayPause();
    void sendNextTrack();
    void sendPreviousTrack();
    // Moves the track to the position, in seconds.
    void sendSetPosition(double seconds);
    // Sets the player's volume, from 0 to 100.
    void sendSetVolume(double percent);
    // The music tab shows the next of the desktop's players.
    void sendNextPlayer();
    // Whether the players' positions are followed: only while the island is open.
    void followPositions(bool follow);
    // Brings the player to the front.
    void sendActivate();

    static constexpr std::string_view musicBundleIdentifier = "com.apple.Music";
    static constexpr std::string_view spotifyBundleIdentifier = "com.spotify.client";
    // The player's icon beside its name, in points.
    static constexpr double playerIconSize = 12;

private:
    bool isRunning(std::string_view bundleIdentifier);
    void send(std::string_view musicScript, std::string_view spotifyScript);
    // The scripts that tell one player's state.
    struct StatusScripts {
        std::string_view status;
        std::string_view progress;
        std::string_view volume;
        std::string_view name;
        std::string_view entry;
    };
    // Tells the player's status, with its progress and volume when it tells them.
    std::optional<MediaSnapshot> status(const StatusScripts& scripts);

    ApplicationRegistry& registry_;
    ScriptRunner& scripts_;
    ImageDecoder& images_;
};

} // namespace tovrinel
