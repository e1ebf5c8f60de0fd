#include "ui/input/ContentShape.h"

namespace tovrinel::ui {

ContentShape::ContentShape(View content, Shape shape)
    : Modifier(std::move(content))
    , shape_(shape)
{
}

bool ContentShape::hitTest(const LayoutNode& node, QPointF point, HitPath& path) const
{
    if (!shape_.path(node.frame).contains(point))
        return false;
    // Views inside that take the point themselves still come first (a button in a card).
    hitTestChildren(node, point, path);
    path.push_back(&node);
    return true;
}

void ContentShape::addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const
{
    region += toRoot.mapRect(shape_.path(node.frame).boundingRect()).toAlignedRect();
}

} // namespace tovrinel::ui
