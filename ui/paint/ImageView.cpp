#include "ui/paint/ImageView.h"

#include "ui/RenderCaches.h"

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
    return natural * factor;
}

void ImageView::paint(const PaintContext& context, const LayoutNode& node) const
{
    if (image_.isNull() || node.frame.isEmpty())
        return;
    QPainter& painter = context.p();
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale) {
        painter.drawImage(node.frame, image_);
        return;
    }
    // The pixels the frame covers on the device, and the copy scaled to exactly those.
    const QRectF target = toDevice.mapRect(node.frame);
    const QSize pixels(std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
    const QImage& scaled = context.caches->scaledImage(key_, image_, pixels);
    painter.save();
    painter.setWorldTransform(QTransform());
    const double ratio = painter.device()->devicePixelRatio();
    const QPointF at(std::round(target.x()) / ratio, std::round(target.y()) / ratio);
    painter.drawImage(QRectF(at, QSizeF(pixels) / ratio), scaled);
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
    region += toRoot.mapRect(node.frame).toAlignedRect();
}

} // namespace tovrinel::ui
