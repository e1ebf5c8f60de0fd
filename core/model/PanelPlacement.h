#pragma once

#include "core/records/Geometry.h"
#include "core/model/IslandModel.h"

#include <string>

namespace tovrinel {

// Where the panel goes on a screen, and the line written each time it is put there. Frames
// use the convention of core/Geometry.h.
namespace PanelPlacement {

// The panel always has the model's expanded size; the island is drawn inside it.
inline constexpr Size panelSize = IslandModel::expandedSize;

// The panel's top edge on the screen's top edge, centred horizontally on the screen.
Rect panelFrame(const Rect& screenFrame);

// "[Tovrinel] centered panel=(x, y, w, h) screenMidX=m"
std::string logLine(const Rect& panelFrame, double screenMidX);

// The shortest decimal text that reads back as the same double, with ".0" after whole
// numbers (190 is "190.0").
std::string formatNumber(double value);

} // namespace PanelPlacement

} // namespace tovrinel
