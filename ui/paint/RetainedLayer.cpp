#include "ui/paint/RetainedLayer.h"

#include "ui/paint/RenderCaches.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovrinel::ui {

namespace {
// Beyond this many pixels a picture costs more memory than it saves time.
constexpr double largestPicture = 4e6;

bool whole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

// The smallest step of the ladder (powers of 2^(1/4)) at or above the scale.
double sizeClass(double scale)
{
    if (!(scale > 1e-3) || !std::isfinite(scale))
        return 1;
    constexpr double step = 0.25;
    return std::exp2(std::ceil(std::log2(scale) / step - 1e-9) * step);
}
} // namespace

QRect RetainedLayer::pixelArea(const LayoutNode& node, double ratio, QSizeF scale) const
{
    return QTransform::fromScale(ratio * scale.width(), ratio * scale.height()).mapRect(paintBounds(node)).toAlignedRect();
}

void RetainedLayer::drawContent(const PaintContext& context, const LayoutNode& node, QPainter& painter, double ratio, QSizeF scale, QPoint origin) const
{
    painter.setRenderHints(context.p().renderHints());
    painter.setTransform(QTransform::fromScale(scale.width(), scale.height()) * QTransform::fromTranslate(-origin.x() / ratio, -origin.y() / ratio));
    paintChildren(context.into(painter), node);
}

QImage RetainedLayer::draw(const PaintContext& context, const LayoutNode& node, double ratio, QSizeF scale, QPoint& origin) const
{
    const QRect pixels = pixelArea(node, ratio, scale);
    origin = pixels.topLeft();
    if (pixels.isEmpty() || double(pixels.width()) * pixels.height() > largestPicture)
        return {};
    // Drawn as on a device of that ratio, so text is placed and hinted as it would be there.
    QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        drawContent(context, node, painter, ratio, scale, origin);
    }
    return picture;
}

void RetainedLayer::redraw(const PaintContext& context, const LayoutNode& node, RetainedPicture& picture, const QRegion& stale) const
{
    const double ratio = picture.ratio;
    const QSizeF scale = picture.scale;
    if (pixelArea(node, ratio, scale) != QRect(picture.origin, picture.image.size())) {
        picture.image = draw(context, node, ratio, scale, picture.origin);
        return;
    }
    const QTransform toPixels = QTransform::fromScale(ratio * scale.width(), ratio * scale.height()) * QTransform::fromTranslate(-picture.origin.x(), -picture.origin.y());
    QRegion pixels;
    for (const QRect& rect : stale)
        pixels += toPixels.mapRect(QRectF(rect)).toAlignedRect();
    pixels &= picture.image.rect();
    if (pixels.isEmpty())
        return;
    // One pass through the content, clipped on whole pixels of the picture whatever its ratio:
    // edges on pixel boundaries cover each pixel wholly or not at all.
    QPainterPath clip;
    clip.addRegion(pixels);
    QPainter painter(&picture.image);
    painter.setClipPath(QTransform::fromScale(1 / ratio, 1 / ratio).map(clip));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(picture.image.size()) / ratio), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawContent(context, node, painter, ratio, scale, picture.origin);
}

void RetainedLayer::composite(const PaintContext& context, const LayoutNode& node, double opacity) const
{
    QPainter& painter = context.p();
    const QPaintDevice* device = painter.device();
    const QTransform toDevice = painter.deviceTransform();
    const RetainedPicture* picture = nullptr;
    if (device && toDevice.type() <= QTransform::TxScale) {
        const double ratio = device->devicePixelRatio();
        const QSizeF scale = acrossScales_ ? QSizeF(sizeClass(std::abs(toDevice.m11()) / ratio), sizeClass(std::abs(toDevice.m22()) / ratio)) : QSizeF(1, 1);
        picture = &context.caches->retained(
            *this, ratio, scale, context.pressed, [&](QPoint& origin) { return draw(context, node, ratio, scale, origin); },
            [&](RetainedPicture& kept, const QRegion& stale) { redraw(context, node, kept, stale); });
        if (picture->image.isNull())
            picture = nullptr;
    }
    if (!picture) {
        if (opacity < 1)
            paintChildrenFaded(context, node, opacity);
        else
            paintChildren(context, node);
        return;
    }

    const QImage& image = picture->image;
    // Picture pixels a point of the view's coordinates, on each axis.
    const double perX = picture->ratio * picture->scale.width(), perY = picture->ratio * picture->scale.height();
    // Where the picture's pixels land on the device.
    const QTransform pictureToDevice = QTransform::fromTranslate(picture->origin.x(), picture->origin.y()) * QTransform::fromScale(1 / perX, 1 / perY) * toDevice;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    if (std::abs(pictureToDevice.m11() - 1) < 1e-9 && std::abs(pictureToDevice.m22() - 1) < 1e-9 && whole(pictureToDevice.dx()) && whole(pictureToDevice.dy())) {
        // Pixel for pixel: a copy of what drawing the content here would give.
        painter.setWorldTransform(QTransform());
        const double deviceRatio = device->devicePixelRatio();
        painter.drawImage(QPointF(std::round(pictureToDevice.dx()) / deviceRatio, std::round(pictureToDevice.dy()) / deviceRatio), image);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF target(picture->origin.x() / perX, picture->origin.y() / perY, image.width() / perX, image.height() / perY);
        painter.drawImage(target, image, QRectF(image.rect()));
    }
    painter.restore();
}

} // namespace tovrinel::ui
