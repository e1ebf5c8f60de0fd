#pragma once

#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

namespace tovrinel {

// The root window of the X screen the island runs on, the one $DISPLAY names (0 without X):
// a display may have several screens, each its own root.
std::uint32_t x11Root();

// The monitor the island hangs from, as the X server lists its monitors now: the primary
// one, else the first, else (no monitor listed) the root window. In Qt's global coordinates:
// a screen keeps its position and has its size in device-independent pixels. Read from the
// server when asked rather than from Qt's screens, which can lag behind a burst of changes.
// Nothing without an X connection.
struct X11MainMonitor {
    QRect frame;
    bool listed = true; // false: no monitor listed, the root stands for one
    // The whole configuration it was chosen from: every listed monitor, then the root. Equal
    // for the events of one change, different for each change.
    std::vector<QRect> configuration;
    bool operator==(const X11MainMonitor&) const = default;
};
std::optional<X11MainMonitor> x11MainMonitor();

} // namespace tovrinel
