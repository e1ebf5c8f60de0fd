#pragma once

#include "ui/node/Modifier.h"

namespace tovrinel::ui {

// With hit testing off, neither the content nor anything in it takes pointer input; events
// go to whatever lies behind.
class HitTesting : public Modifier {
public:
    HitTesting(View content, bool enabled) : Modifier(std::move(content)), enabled_(enabled) {}

    bool hitTest(const LayoutNode& node, QPointF point, HitPath& path) const override
    {
        return enabled_ && Modifier::hitTest(node, point, path);
    }

    void addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const override
    {
        if (enabled_)
            Modifier::addPointerSensitiveArea(node, toRoot, region);
    }

    bool enabled() const { return enabled_; }

private:
    bool enabled_;
};

} // namespace tovrinel::ui
