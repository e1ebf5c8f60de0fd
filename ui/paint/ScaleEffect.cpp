/*
 * Scales drawing and pointer input through one matrix, which childTransform builds about the
 * anchor. The overrides for painting, hit testing and pointer area hand on to the base class only
 * while both factors are finite. Nothing is kept between calls.
 */
#include "ui/paint/ScaleEffect.h"

#include <cmath>

namespace tovrinel::ui {

ScaleEffect::ScaleEffect(View content, std::function<QSizeF()> scale, UnitPoint anchor)
    : Modifier(std::move(content))
    , scale_(std::move(scale))
    , anchor_(anchor)
{
}

bool ScaleEffect::isFinite() const
{
    // One call for both tests, so they judge the same pair. Zero and negative factors pass.
    const QSizeF scale = scale_();
    return std::isfinite(scale.width()) && std::isfinite(scale.height());
}

QTransform ScaleEffect::childTransform(const LayoutNode& node) const
{
    const QPointF anchor = anchor_.in(node.frame);
    const QSizeF scale = scale_();
    // The left matrix applies first: with the anchor at x = 50 and a factor of 2, x = 60 goes to
    // 10, 20, then 70.
    return QTransform::fromTranslate(-anchor.x(), -anchor.y()) * QTransform::fromScale(scale.width(), scale.height())
        * QTransform::fromTranslate(anchor.x(), anchor.y());
}

void ScaleEffect::paint(const PaintContext& context, const LayoutNode& node) const
{
    if (isFinite())
        paintChildren(context, node);
}

void ScaleEffect::paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const
{
    if (isFinite())
        paintChildrenFaded(context, node, opacity);
}

bool ScaleEffect::hitTest(const LayoutNode& node, QPointF point, HitPath& path) const
{
    return isFinite() && Modifier::hitTest(node, point, path);
}

void ScaleEffect::addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const
{
    if (isFinite())
        Modifier::addPointerSensitiveArea(node, toRoot, region);
}

} // namespace tovrinel::ui
