#include "ui/host/BufferedPainting.h"

#include <QPainter>

namespace tovrinel::ui {

QRect BufferedPainting::frameDamage(ViewHost& host, QSize pixels, double scale, bool all)
{
    const QRect whole(QPoint(0, 0), pixels);
    if (all)
        return whole;
    const QRect logical = host.damage().boundingRect();
    return QRectF(QPointF(logical.topLeft()) * scale, QSizeF(logical.size()) * scale).toAlignedRect() & whole;
}

void BufferedPainting::paint(ViewHost& host, QImage& buffer, double scale, const QRect& stale, const std::function<void(QPainter&)>& over)
{
    buffer.setDevicePixelRatio(scale);
    QPainter painter(&buffer);
    // On whole pixels at any scale: the pixels beside it keep what they hold.
    painter.setClipRect(QRectF(QPointF(stale.topLeft()) / scale, QSizeF(stale.size()) / scale));
    host.paint(painter);
    if (over)
        over(painter);
}

} // namespace tovrinel::ui
