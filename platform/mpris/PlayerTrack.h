#pragma once

#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tovrinel {

// What an MPRIS player says about its current track. Values of the wrong type count as
// absent, except an artist sent as one text rather than a list of them.
struct PlayerTrack {
    enum class State {
        playing,
        paused,
        stopped,
    };

    State state = State::stopped;
    bool hasTrack = false;
    std::string title;
    std::string artist; // several artists joined with ", "
    std::string artUrl;
    std::string trackId; // the object path SetPosition needs; empty without one
    std::optional<std::chrono::microseconds> length;
    bool canSeek = false;
    std::optional<double> volume; // 1 is full; absent when the player has none

    using Instant = std::chrono::steady_clock::time_point;

    // From the properties of the org.mpris.MediaPlayer2.Player interface, read at `now`.
    static PlayerTrack fromProperties(const QVariantMap& properties, Instant now);
    // The changed properties of that interface taken in: PlaybackStatus, Metadata, Rate,
    // CanSeek and Volume, the only ones read; the others leave the track as it is.
    void apply(const QVariantMap& changed, Instant now);

    // The position told at `at`: Position read, or a Seeked signal.
    void setPosition(std::chrono::microseconds position, Instant at);
    // Where the track is at `now`: the last position told, moved on at the rate while it
    // plays, within the track's length. Nothing when no position was told for this track.
    std::optional<std::chrono::microseconds> positionAt(Instant now) const;
    // A new track, whose position the player has not told yet.
    bool needsPosition() const { return hasTrack && !position_; }
    // Counts the tracks this one followed on from, so an answer about one is not taken for the next.
    std::uint64_t number() const { return number_; }

private:
    std::string url_; // with the id and title, what tells one track from the next
    std::optional<std::chrono::microseconds> position_;
    Instant positionTime_ {};
    double rate_ = 1;
    std::uint64_t number_ = 0;
};

} // namespace tovrinel
