#pragma once

#include "ui/node/PaintContext.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <functional>

namespace tovrinel::ui {

// Draws with `draw` into an offscreen layer that covers `bounds` (in the painter's current
// coordinates) at the device's pixels, then hands the layer to `composite` to put on the
// painter, whose transform is then the device's logical one: drawing the image at `at` puts
// every layer pixel on its device pixel. Where the transform rotates or skews, or the area
// is empty, `draw` paints straight onto the painter instead and nothing is composited.
void paintInLayer(const PaintContext& context, const QRectF& bounds, const std::function<void(const PaintContext&)>& draw,
    const std::function<void(QPainter&, const QImage&, QPointF)>& composite);

// Draws with `draw` as one picture at the opacity: overlapping parts cover each other as
// they do when opaque, and only the whole fades.
void paintFaded(const PaintContext& context, const QRectF& bounds, double opacity, const std::function<void(const PaintContext&)>& draw);

// Draws with `draw` straight onto the painter at the opacity, which gives the pixels of
// paintFaded only where `draw` covers no pixel twice.
void drawAtOpacity(QPainter& painter, double opacity, const std::function<void()>& draw);

} // namespace tovrinel::ui
