#pragma once

#include "core/records/Image.h"

#include <optional>
#include <string>

namespace tovrinel {

// Where the track is, in seconds.
struct MediaProgress {
    double elapsed = 0;
    double length = 0;
    bool canSeek = false;
};

// What is playing. The default value is the empty snapshot: no track.
struct MediaSnapshot {
    bool hasSession = false;
    std::string title;
    std::string artist;
    bool isPlaying = false;
    ImagePtr artwork;
    // Absent when the player tells no position or no length.
    std::optional<MediaProgress> progress;
    // The player's own name for itself; empty when it tells none.
    std::string playerName;
    // Its desktop entry's icon; null when none is found (or it is not ready yet).
    ImagePtr playerIcon;
    // From 0 to 100; absent when the player has none.
    std::optional<double> volume;
};

} // namespace tovrinel
