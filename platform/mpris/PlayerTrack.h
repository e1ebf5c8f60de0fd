#pragma once

#include <QVariantMap>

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

    // From the properties of the org.mpris.MediaPlayer2.Player interface.
    static PlayerTrack fromProperties(const QVariantMap& properties);
    // The changed properties of that interface taken in: PlaybackStatus and Metadata, the
    // only ones read; the others leave the track as it is.
    void apply(const QVariantMap& changed);
};

} // namespace tovrinel
