/*
 * Paints a group into a borrowed image and puts that image on the painter in one step, which lets
 * the whole group be faded or otherwise treated as a single picture. The layer is taken from the
 * caches, drawn into, composited and given back within one call.
 */
#include "ui/paint/Layer.h"

#include "ui/paint/RenderCaches.h"

#include <QPaintDevice>
#include <QPainter>

namespace tovrinel::ui {

void paintInLayer(const PaintContext& context, const QRectF& bounds, const std::function<void(const PaintContext&)>& draw,
    const std::function<void(QPainter&, const QImage&, QPointF)>& composite)
{
    QPainter& painter = context.p();
    const QTransform toDevice = painter.deviceTransform();
    const QPaintDevice* device = painter.device();
    QRect pixels;
    if (toDevice.type() <= QTransform::TxScale && device)
        pixels = toDevice.mapRect(bounds).toAlignedRect() & QRect(0, 0, device->width() * device->devicePixelRatio(), device->height() * device->devicePixelRatio());
    // A layer wholly outside what the painter may change (a repaint of a small damage) shows
    // nothing.
    if (!pixels.isEmpty() && painter.hasClipping() && !pixels.intersects(toDevice.mapRect(painter.clipBoundingRect()).toAlignedRect()))
        return;
    // Under a plain scale, an area that is empty or lies off the device draws nothing; only
    // rotation and skew paint directly.
    if (pixels.isEmpty()) {
        if (toDevice.type() > QTransform::TxScale)
            draw(context);
        return;
    }

    QImage layer = context.caches->takeLayer(pixels.size());
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        // The shift follows the device transform, so it counts in device pixels: with pixels
        // starting at 30, 12, that device pixel becomes 0, 0 of the layer.
        layerPainter.setTransform(toDevice * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
        draw(context.into(layerPainter));
    }
    const double ratio = device->devicePixelRatio();
    layer.setDevicePixelRatio(ratio);
    painter.save();
    painter.setWorldTransform(QTransform());
    composite(painter, layer, QPointF(pixels.x() / ratio, pixels.y() / ratio));
    painter.restore();
    context.caches->giveBackLayer(std::move(layer));
}

void paintFaded(const PaintContext& context, const QRectF& bounds, double opacity, const std::function<void(const PaintContext&)>& draw)
{
    paintInLayer(context, bounds, draw, [opacity](QPainter& painter, const QImage& picture, QPointF at) {
        // Multiplied into the opacity already set, so 0.4 inside 0.5 gives 0.2; the restore after
        // compositing brings the old value back.
        painter.setOpacity(painter.opacity() * opacity);
        painter.drawImage(at, picture);
    });
}

void drawAtOpacity(QPainter& painter, double opacity, const std::function<void()>& draw)
{
    const double before = painter.opacity();
    painter.setOpacity(before * opacity);
    draw();
    painter.setOpacity(before);
}

} // namespace tovrinel::ui
