#include "ui/paint/DropShadow.h"

#include "ui/paint/AlphaBlur.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace tovrinel::ui {

namespace {

// A Gaussian fades to nothing within three standard deviations.
constexpr double reachInSigmas = 3;

// The shadow is made at the resolution where its standard deviation is this many pixels and
// drawn scaled: a blur that wide is smooth, and far cheaper than one at the screen's pixels.
constexpr double maskSigma = 2.5;
// Short of a blur, the shadow is sharp and needs the screen's resolution, about this much.
constexpr double finestResolution = 4;
// No side of a shadow is made longer than this, however large the drawing.
constexpr double longestSide = 2048;

// The alpha channel of a premultiplied image, as an 8-bit alpha image.
QImage alphaOf(const QImage& image)
{
    QImage alpha(image.size(), QImage::Format_Alpha8);
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* out = alpha.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            out[x] = static_cast<uchar>(qAlpha(in[x]));
    }
    return alpha;
}

// The alpha, in the shadow colour, premultiplied: one table look-up per pixel.
QImage tinted(const QImage& alpha, const QColor& color)
{
    const QRgb premultiplied = qPremultiply(color.rgba());
    std::array<QRgb, 256> shades {};
    for (unsigned m = 0; m < 256; ++m) {
        const auto scaled = [m](unsigned channel) { return static_cast<int>((channel * m + 127) / 255); };
        shades[m] = qRgba(scaled(qRed(premultiplied)), scaled(qGreen(premultiplied)), scaled(qBlue(premultiplied)), scaled(qAlpha(premultiplied)));
    }
    QImage image(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* in = alpha.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x)
            out[x] = shades[in[x]];
    }
    return image;
}

} // namespace

QRectF DropShadowStyle::area(const QRectF& content) const
{
    const double reach = reachInSigmas * sigma();
    return content.translated(offset).adjusted(-reach, -reach, reach, reach);
}

void DropShadow::make(const QRectF& content, const std::function<void(QPainter&)>& draw)
{
    content_ = content;
    shadow_ = {};
    const QRectF area = style_.area(content);
    if (!std::isfinite(area.width()) || !std::isfinite(area.height()) || !std::isfinite(area.x()) || !std::isfinite(area.y()))
        return;
    resolution_ = style_.sigma() > 0 ? std::min(finestResolution, maskSigma / style_.sigma()) : finestResolution;
    resolution_ = std::min(resolution_, longestSide / std::max(area.width(), area.height()));
    const QSize size(static_cast<int>(std::ceil(area.width() * resolution_)), static_cast<int>(std::ceil(area.height() * resolution_)));

    // The drawing, moved by the offset, in colour (the painter's fast paths are for that
    // format, not for alpha alone); then its alpha, blurred and tinted.
    QImage drawing(size, QImage::Format_ARGB32_Premultiplied);
    if (drawing.isNull())
        return;
    drawing.fill(Qt::transparent);
    {
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(resolution_, resolution_);
        painter.translate(style_.offset - area.topLeft());
        draw(painter);
    }
    QImage alpha = alphaOf(drawing);
    gaussianBlurAlpha(alpha, style_.sigma() * resolution_, style_.sigma() * resolution_);
    shadow_ = tinted(alpha, style_.color);
}

void DropShadow::paint(QPainter& painter, const QRectF& content, const std::function<void(QPainter&)>& draw)
{
    const bool shows = style_.color.alpha() != 0 && !content.isEmpty();
    if (shows && (shadow_.isNull() || content != content_))
        make(content, draw);
    if (shows && !shadow_.isNull()) {
        // Always scaled as drawn, at rest as in motion: the same pixels however it came there.
        painter.save();
        painter.translate(style_.area(content).topLeft());
        painter.scale(1 / resolution_, 1 / resolution_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Its edge is three deviations out, where the blur is clear: no antialiased edge to
        // draw, so Qt fills the image's rectangle row by row, not through its rasterizer.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawImage(QPointF(0, 0), shadow_);
        painter.restore();
    }
    draw(painter);
}

} // namespace tovrinel::ui
