#pragma once

#include <QRegion>

namespace tovrinel {

class IslandModel;

// What of the panel shows, on a desktop without a compositing manager, where the
// transparent parts of a window would show as an opaque box: the island's shape at its
// animated scales, growing and shrinking with it. What the fading expanded layer draws
// outside it is cut off. Logical coordinates.
namespace PanelShape {

QRegion visibleRegion(const IslandModel& model);
// The same for the island fully expanded: what an opening island grows to.
QRegion expandedRegion();

} // namespace PanelShape

} // namespace tovrinel
