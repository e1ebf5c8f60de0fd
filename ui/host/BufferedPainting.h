#pragma once

#include "ui/host/ViewHost.h"

#include <QImage>
#include <QRect>

#include <functional>

class QPainter;

namespace tovrinel::ui {

// Paints a host into buffers that are shown in turn and keep their pixels (the shared memory
// of a Wayland surface). What changes on screen in a frame is added to every buffer's stale
// pixels; a buffer about to be shown paints its stale pixels alone, and only the frame's
// change is announced to whoever shows it.
class BufferedPainting {
public:
    // What changes on screen this frame in a picture of `pixels` at `scale` pixels a point:
    // all of it when `all`, else the host's damage rounded outwards to whole pixels.
    static QRect frameDamage(ViewHost& host, QSize pixels, double scale, bool all);

    // Paints the host (and then `over`, a layer above it) into the stale part of the buffer,
    // whose ratio becomes `scale`.
    static void paint(ViewHost& host, QImage& buffer, double scale, const QRect& stale, const std::function<void(QPainter&)>& over = {});
};

} // namespace tovrinel::ui
