#pragma once

#include "core/records/Image.h"

#include <string>

namespace tovrinel {

// What is playing. The default value is the empty snapshot: no track.
struct MediaSnapshot {
    bool hasSession = false;
    std::string title;
    std::string artist;
    bool isPlaying = false;
    ImagePtr artwork;
};

} // namespace tovrinel
