#pragma once

#include "core/model/IslandModel.h"
#include "platform/LinuxPorts.h"
#include "tests/views/HostedView.h"
#include "views/NotchView.h"

#include <functional>

namespace tovrinel::bench {

// Runs the event loop, sleeping while there is nothing to do, until done() or the time is
// up; afterTurn() runs after each turn.
void runEvents(double seconds, const std::function<bool()>& done = {}, const std::function<void()>& afterTurn = {});

// The island of the application: its model on the platform's ports, its view shown.
struct ShownIsland {
    LinuxPorts platform;
    IslandModel model { platform.ports() };
    NotchView view { model, platform.ports().registry, [] {} };
    test::HostedView hosted { [this] { return view.body(); } };
    HostingView& hosting = hosted.view;

    ShownIsland();

    // Seconds of the longest stretch without a frame, from the hover to the end of the motion,
    // and of the first, from the hover to the first frame. A frame is a turn of the loop in
    // which the frame clock took a new timestamp.
    struct Gaps {
        double longest = 0;
        double first = 0;
    };
    Gaps gapsWhileOpening();
    // The pointer leaves: back to the collapsed island at rest.
    void close();
};

} // namespace tovrinel::bench
