#pragma once

#include <functional>

namespace tovrinel {

class DisplayLink;

// The display link's target. The link holds it strongly; its handler refers to the frame
// clock weakly, so the link never keeps the clock alive.
class TickProxy {
public:
    void tick(DisplayLink& link)
    {
        if (handler)
            handler(link);
    }

    std::function<void(DisplayLink&)> handler;
};

} // namespace tovrinel
