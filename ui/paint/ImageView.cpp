/*
 * Draws an image pixel for pixel from a copy scaled to the device pixels its frame covers. Both
 * painting methods get the copy and its position from one helper, then reset the world transform,
 * so that only the device's pixel ratio stands between their coordinates and its pixels. Under
 * rotation or skew there is no such copy, and plain painting draws the source through the
 * painter's transform.
 */
#include "ui/paint/ImageView.h"

#include "ui/paint/RenderCaches.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tovrinel::ui {

ImageView::ImageView(QImage image, std::uint64_t key, ContentMode mode)
    : image_(std::move(image))
    , key_(key)
    , mode_(mode)
{
}

QSizeF ImageView::sizeThatFits(ProposedSize proposal, const LayoutContext&) const
{
    const QSizeF natural = image_.isNull() ? QSizeF(0, 0) : QSizeF(image_.size()) / image_.devicePixelRatio();
    const QSizeF offered = proposal.orDefault(natural);
    if (mode_ == ContentMode::stretch || natural.isEmpty())
        return offered;
    // Covers the offer with the picture's own aspect: the longer side reaches past it.
    const double factor = std::max(offered.width() / natural.width(), offered.height() / natural.height());
    // A natural size of 200 by 100 offered 300 by 300 gives the factors 1.5 and 3; the larger is
    // taken, so the result is 600 by 300.
    return natural * factor;
}

std::optional<ImageView::Placed> ImageView::place(const PaintContext& context, const LayoutNode& node) const
{
    const QTransform toDevice = context.p().deviceTransform();
    if (image_.isNull() || node.frame.isEmpty() || toDevice.type() > QTransform::TxScale)
        return std::nullopt;
    // The pixels the frame covers on the device, and the copy scaled to exactly those.
    const QRectF target = toDevice.mapRect(node.frame);
    const QSize pixels(std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
    // The copy stays in the caches and Placed only points to it, so it must be used before its
    // entry can be dropped at a frame's end.
    const QImage& scaled = context.caches->scaledImage(key_, image_, pixels);
    const double ratio = context.p().device()->devicePixelRatio();
    // Halves rounded up on either side of zero: the same pixels wherever the drawing is put.
    return Placed { &scaled, QPointF(std::floor(target.x() + 0.5), std::floor(target.y() + 0.5)) / ratio, ratio };
}

void ImageView::paint(const PaintContext& context, const LayoutNode& node) const
{
    QPainter& painter = context.p();
    const auto placed = place(context, node);
    if (!placed) {
        if (painter.deviceTransform().type() > QTransform::TxScale)
            painter.drawImage(node.frame, image_);
        return;
    }
    painter.save();
    painter.setWorldTransform(QTransform());
    painter.drawImage(QRectF(placed->at, QSizeF(placed->pixels->size()) / placed->ratio), *placed->pixels);
    painter.restore();
}

void ImageView::paintClipped(const PaintContext& context, const LayoutNode& node, const QPainterPath& shape) const
{
    QPainter& painter = context.p();
    const auto placed = place(context, node);
    if (!placed)
        return;
    // Taken before the world transform is reset below, while the painter still holds the one the
    // shape is given in. Dividing by the ratio turns device pixels into logical units.
    const QTransform toLogical = painter.deviceTransform() * QTransform::fromScale(1 / placed->ratio, 1 / placed->ratio);
    QBrush brush(*placed->pixels);
    // The shrinking comes first and the move second; the other way round, the position would be
    // divided by the ratio again.
    brush.setTransform(QTransform::fromScale(1 / placed->ratio, 1 / placed->ratio) * QTransform::fromTranslate(placed->at.x(), placed->at.y()));
    painter.save();
    painter.setWorldTransform(QTransform());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(toLogical.map(shape), brush);
    painter.restore();
}

bool ImageView::hitTest(const LayoutNode& node, QPointF point, HitPath& path) const
{
    if (!node.frame.contains(point))
        return false;
    path.push_back(&node);
    return true;
}

void ImageView::addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const
{
    // Rounds outwards, so a pixel the frame covers only in part still belongs to the region.
    region += toRoot.mapRect(node.frame).toAlignedRect();
}

} // namespace tovrinel::ui
