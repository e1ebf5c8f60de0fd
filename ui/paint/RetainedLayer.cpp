#include "ui/paint/RetainedLayer.h"

#include "ui/paint/RenderCaches.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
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
// Qt's painter hands a fill of more rows than about a hundred to its thread pool in parts, and
// waits for them.
constexpr int rowsOnThisThread = 90;

// The device pixels whose resampling reads only pixels of the picture's flat core (in picture
// pixels), with a pixel to spare on each side; empty when there is no core.
QRect flatOnDevice(const QRect& core, const QTransform& pictureToDevice)
{
    if (core.width() < 4 || core.height() < 4)
        return {};
    const QRectF safe = pictureToDevice.mapRect(QRectF(core).adjusted(1.5, 1.5, -1.5, -1.5));
    // Pixels whose centres lie inside.
    return QRect(QPoint(int(std::ceil(safe.left() - 0.5)), int(std::ceil(safe.top() - 0.5))),
        QPoint(int(std::floor(safe.right() - 0.5)), int(std::floor(safe.bottom() - 0.5))));
}

// Resampling a flat colour gives that colour: the picture's core, at `core` on the device, is
// filled, and only the picture round it (within `all`, its device pixels) is resampled to
// `target`.
void resampleAroundCore(QPainter& painter, const RetainedPicture& picture, const QRectF& target, const QRect& all, const QRect& core)
{
    const QTransform world = painter.worldTransform();
    const double ratio = painter.device()->devicePixelRatio();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.fillRect(core, QColor::fromRgba(picture.core.color));
    const auto resampleIn = [&](const QRect& pixels) {
        if (pixels.isEmpty())
            return;
        painter.save();
        painter.setClipRect(pixels, Qt::IntersectClip);
        painter.setWorldTransform(world);
        painter.drawImage(target, picture.image, QRectF(picture.image.rect()));
        painter.restore();
    };
    resampleIn(QRect(QPoint(all.left(), all.top()), QPoint(all.right(), core.top() - 1)));
    resampleIn(QRect(QPoint(all.left(), core.bottom() + 1), QPoint(all.right(), all.bottom())));
    // Beside the core, in bands short enough that Qt fills each on this thread rather than
    // waking its pool for a sliver.
    for (int y = core.top(); y <= core.bottom(); y += rowsOnThisThread) {
        const int last = std::min(core.bottom(), y + rowsOnThisThread - 1);
        resampleIn(QRect(QPoint(all.left(), y), QPoint(core.left() - 1, last)));
        resampleIn(QRect(QPoint(core.right() + 1, y), QPoint(all.right(), last)));
    }
    painter.setWorldTransform(world);
}
} // namespace

QRect RetainedLayer::pixelArea(const LayoutNode& node, double ratio, QSizeF scale) const
{
    const int x = clearBorder(ratio * scale.width()), y = clearBorder(ratio * scale.height());
    return QTransform::fromScale(ratio * scale.width(), ratio * scale.height()).mapRect(paintBounds(node)).toAlignedRect().adjusted(-x, -y, x, y);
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
    // Composited by its pixels: its ratio is kept beside it.
    picture.setDevicePixelRatio(1);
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
    // Drawn again as on its device (see draw), composited by its pixels.
    picture.image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&picture.image);
        painter.setClipPath(QTransform::fromScale(1 / ratio, 1 / ratio).map(clip));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(picture.image.size()) / ratio), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawContent(context, node, painter, ratio, scale, picture.origin);
    }
    picture.image.setDevicePixelRatio(1);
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
        const QRect core = painter.opacity() == 1 ? flatOnDevice(picture->core.pixels, pictureToDevice) : QRect();
        if (core.isEmpty())
            painter.drawImage(target, image, QRectF(image.rect()));
        else
            resampleAroundCore(painter, *picture, target, pictureToDevice.mapRect(QRectF(image.rect())).toAlignedRect(), core);
    }
    painter.restore();
}

} // namespace tovrinel::ui
