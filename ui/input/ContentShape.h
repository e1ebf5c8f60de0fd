#pragma once

#include "ui/node/Modifier.h"
#include "ui/paint/Shape.h"

namespace tovrinel::ui {

// Makes the shape, fitted to the view's frame, the area that takes pointer input, whether
// or not anything is drawn there; outside it nothing in the view does.
class ContentShape : public Modifier {
public:
    ContentShape(View content, Shape shape);

    bool hitTest(const LayoutNode& node, QPointF point, HitPath& path) const override;
    void addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const override;

private:
    Shape shape_;
};

} // namespace tovrinel::ui
