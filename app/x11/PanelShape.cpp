#include "app/x11/PanelShape.h"

#include "core/model/IslandModel.h"
#include "ui/paint/RoundedRectPath.h"

#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tovrinel::PanelShape {

namespace {
// The island's shape before its scales: the panel with rounded bottom corners.
constexpr double bottomCornerRadius = 22;

double sane(double scale)
{
    return std::isfinite(scale) ? std::clamp(scale, 0.0, 1.0) : 1.0;
}
} // namespace

namespace {
QRegion regionAt(double widthScale, double heightScale)
{
    const Size size = IslandModel::expandedSize;
    const QRectF area(0, 0, size.width, size.height);
    const QPainterPath island = ui::roundedRectPath(area, { 0, 0, bottomCornerRadius, bottomCornerRadius }, ui::CornerStyle::continuous);
    // Scaled about the top centre, as the view scales its drawing.
    QTransform scale;
    scale.translate(size.width / 2, 0);
    scale.scale(widthScale, heightScale);
    scale.translate(-size.width / 2, 0);
    // Outward to whole pixels about the top centre, so the shape never cuts the island's
    // antialiased edge (and an island a hair short of the panel takes all of it).
    const QPolygonF outline = island.toFillPolygon(scale);
    QPolygon whole;
    whole.reserve(outline.size());
    constexpr double slack = 1e-6; // what scaling adds to a whole coordinate
    for (const QPointF& p : outline) {
        const double x = p.x() < size.width / 2 ? std::floor(p.x() + slack) : std::ceil(p.x() - slack);
        whole.append(QPoint(int(x), int(std::ceil(p.y() - slack))));
    }
    return QRegion(whole, Qt::WindingFill);
}
} // namespace

QRegion visibleRegion(const IslandModel& model)
{
    return regionAt(sane(model.widthScale()), sane(model.heightScale()));
}

QRegion expandedRegion()
{
    static const QRegion expanded = regionAt(1, 1);
    return expanded;
}

} // namespace tovrinel::PanelShape
