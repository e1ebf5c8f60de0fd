#pragma once

#include <QRegion>

namespace tovrinel {

class IslandModel;

// What of the panel shows something, for a desktop without a compositing manager, where
// the transparent parts of a window would show as an opaque box: the island at its animated
// scales, or the whole panel while the expanded layer is drawn. Logical coordinates.
namespace PanelShape {

QRegion visibleRegion(const IslandModel& model);

} // namespace PanelShape

} // namespace tovrinel
