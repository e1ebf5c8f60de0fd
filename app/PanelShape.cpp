#include "app/PanelShape.h"

#include "core/IslandModel.h"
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

QRegion visibleRegion(const IslandModel& model)
{
    const Size size = IslandModel::expandedSize;
    const QRectF area(0, 0, size.width, size.height);
    const QPainterPath island = ui::roundedRectPath(area, { 0, 0, bottomCornerRadius, bottomCornerRadius }, ui::CornerStyle::continuous);
    // Scaled about the top centre, as the view scales its drawing.
    QTransform scale;
    scale.translate(size.width / 2, 0);
    scale.scale(sane(model.widthScale()), sane(model.heightScale()));
    scale.translate(-size.width / 2, 0);
    return QRegion(island.toFillPolygon(scale).toPolygon(), Qt::WindingFill);
}

} // namespace tovrinel::PanelShape
