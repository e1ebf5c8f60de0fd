#include "ui/paint/RetainedLayer.h"

#include "ui/paint/RenderCaches.h"

#include <QPaintDevice>
#include <QPainter>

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
// The clear pixels kept round a picture: resampled, its edge then fades out by itself, with no
// antialiased edge to draw (see composite). As many as make whole points where there are such,
// so the drawing inside stays exactly on its pixels.
int clearBorder(double pixelsPerPoint)
{
    for (int points = 1; points <= 4; ++points) {
        if (whole(points * pixelsPerPoint) && points * pixelsPerPoint >= 1)
            return int(std::round(points * pixelsPerPoint));
    }
    return int(std::ceil(pixelsPerPoint));
}
} // namespace

QImage RetainedLayer::draw(const PaintContext& context, const LayoutNode& node, double ratio, QSizeF scale, QPoint& origin) const
{
    const int x = clearBorder(ratio * scale.width()), y = clearBorder(ratio * scale.height());
    const QRect pixels = QTransform::fromScale(ratio * scale.width(), ratio * scale.height()).mapRect(paintBounds(node)).toAlignedRect().adjusted(-x, -y, x, y);
    origin = pixels.topLeft();
    if (pixels.isEmpty() || double(pixels.width()) * pixels.height() > largestPicture)
        return {};
    // Drawn as on a device of that ratio, so text is placed and hinted as it would be there.
    QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHints(context.p().renderHints());
        painter.setTransform(QTransform::fromScale(scale.width(), scale.height()) * QTransform::fromTranslate(-pixels.x() / ratio, -pixels.y() / ratio));
        paintChildren(context.into(painter), node);
    }
    // Composited by its pixels: its ratio is kept beside it.
    picture.setDevicePixelRatio(1);
    return picture;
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
        picture = &context.caches->retained(*this, ratio, scale, context.pressed, [&](QPoint& origin) { return draw(context, node, ratio, scale, origin); });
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
        // Pixel for pixel: a copy of what drawing the content here would give, placed in device
        // pixels and unfiltered, so a position a rounding error off a whole pixel (at 1.5 pixels
        // a point) is not resampled.
        const double deviceRatio = device->devicePixelRatio();
        painter.setWorldTransform(QTransform::fromScale(1 / deviceRatio, 1 / deviceRatio));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QPointF(std::round(pictureToDevice.dx()), std::round(pictureToDevice.dy())), image);
    } else {
        // The picture's border is clear, so its edge needs no antialiasing: without it, Qt fills
        // the image's rectangle row by row instead of through its rasterizer, at half the cost.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF target(picture->origin.x() / perX, picture->origin.y() / perY, image.width() / perX, image.height() / perY);
        painter.drawImage(target, image, QRectF(image.rect()));
    }
    painter.restore();
}

} // namespace tovrinel::ui
