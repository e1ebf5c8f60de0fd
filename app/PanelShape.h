#pragma once

#include <QRegion>

namespace tovrinel {

class IslandModel;

// What of the panel shows, on a desktop without a compositing manager, where the
// transparent parts of a window would show as an opaque box: the island's shape. While
// the island is expanded it is the full-size shape, so the whole area the pointer may roam
// without collapsing it stays part of the window as it grows; otherwise the island at its
// animated scales. What the fading expanded layer draws outside it is cut off. Logical
// coordinates.
namespace PanelShape {

QRegion visibleRegion(const IslandModel& model);

} // namespace PanelShape

} // namespace tovrinel
