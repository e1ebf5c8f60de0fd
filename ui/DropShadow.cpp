#include "ui/DropShadow.h"

#include "ui/AlphaBlur.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace tovrinel::ui {

namespace {

// A Gaussian fades to nothing within three standard deviations.
constexpr double reachInSigmas = 3;

// A wide blur is computed at a lower resolution, where its standard deviation is this many
// pixels, and drawn scaled up: the result is as smooth and far cheaper.
constexpr double maskSigma = 2.5;

// The blurred alpha in the shadow colour, premultiplied.
QImage tinted(const QImage& mask, const QColor& color)
{
    QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb premultiplied = qPremultiply(color.rgba());
    const unsigned a = qAlpha(premultiplied), r = qRed(premultiplied), g = qGreen(premultiplied), b = qBlue(premultiplied);
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* in = mask.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const unsigned m = in[x];
            out[x] = qRgba((r * m + 127) / 255, (g * m + 127) / 255, (b * m + 127) / 255, (a * m + 127) / 255);
        }
    }
    return image;
}

} // namespace

QRectF DropShadowStyle::area(const QRectF& content) const
{
    const double reach = reachInSigmas * sigma();
    return content.translated(offset).adjusted(-reach, -reach, reach, reach);
}

void paintDropShadow(QPainter& painter, const QRectF& content, const DropShadowStyle& style,
    const std::function<void(QPainter&)>& draw)
{
    if (style.color.alpha() == 0 || content.isEmpty())
        return;

    // Everything below is in device pixels.
    const QTransform device = painter.deviceTransform();
    const double sigmaX = style.sigma() * std::hypot(device.m11(), device.m12());
    const double sigmaY = style.sigma() * std::hypot(device.m21(), device.m22());
    const QPointF offset = device.map(style.offset) - device.map(QPointF(0, 0));
    const double reachX = reachInSigmas * sigmaX;
    const double reachY = reachInSigmas * sigmaY;

    QRectF area = device.mapRect(content).translated(offset).adjusted(-reachX, -reachY, reachX, reachY);
    // What lies beyond the clip is never seen, but the blur gathers from its reach around it.
    if (painter.hasClipping())
        area &= device.mapRect(painter.clipBoundingRect()).adjusted(-reachX, -reachY, reachX, reachY);
    const QRect pixels = area.toAlignedRect();
    if (pixels.isEmpty())
        return;

    const double scaleX = sigmaX > maskSigma ? maskSigma / sigmaX : 1;
    const double scaleY = sigmaY > maskSigma ? maskSigma / sigmaY : 1;
    QImage mask(static_cast<int>(std::ceil(pixels.width() * scaleX)), static_cast<int>(std::ceil(pixels.height() * scaleY)),
        QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHints(painter.renderHints());
        maskPainter.setTransform(device * QTransform::fromTranslate(offset.x() - pixels.x(), offset.y() - pixels.y())
            * QTransform::fromScale(scaleX, scaleY));
        draw(maskPainter);
    }
    gaussianBlurAlpha(mask, sigmaX * scaleX, sigmaY * scaleY);

    // Draw the mask's pixels onto `pixels` on the device, whatever the painter's transform.
    const QTransform toPixels = QTransform::fromScale(1 / scaleX, 1 / scaleY) * QTransform::fromTranslate(pixels.x(), pixels.y());
    painter.save();
    painter.setWorldTransform(toPixels * device.inverted() * painter.worldTransform());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaleX < 1 || scaleY < 1);
    painter.drawImage(QPointF(0, 0), tinted(mask, style.color));
    painter.restore();
}

} // namespace tovrinel::ui
