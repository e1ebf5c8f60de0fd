#pragma once

#include "ui/layout/Alignment.h"
#include "ui/node/Modifier.h"

#include <QSizeF>

#include <functional>

namespace tovrinel::ui {

// Scales the content's drawing, and where it takes the pointer, about an anchor point of its
// bounds. Layout never sees it: frames stay as they were. The factors are read whenever they
// are needed, so a tree kept through a motion follows it.
class ScaleEffect : public Modifier {
public:
    ScaleEffect(View content, std::function<QSizeF()> scale, UnitPoint anchor);

    void paint(const PaintContext& context, const LayoutNode& node) const override;
    void paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const override;
    bool hitTest(const LayoutNode& node, QPointF point, HitPath& path) const override;
    void addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const override;
    QTransform childTransform(const LayoutNode& node) const override;
    // Both factors as they are now, as for an opacity.
    bool drawsLike(const ViewNode& before, const LayoutNode& laidOut, const LayoutNode& now) const override
    {
        const ScaleEffect* was = sameKind(before, *this);
        return was && was->anchor_ == anchor_ && was->scale_() == scale_() && laidOut.frame == now.frame;
    }

private:
    // A factor that is not a number has no picture to scale to.
    bool isFinite() const;

    std::function<QSizeF()> scale_;
    UnitPoint anchor_;
};

} // namespace tovrinel::ui
