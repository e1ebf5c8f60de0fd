#include "ui/host/TreeDamage.h"

#include "ui/node/ViewNode.h"
#include "ui/paint/RetainedLayer.h"

#include <QTransform>

namespace tovrinel::ui {

namespace {
// A retained view the walk is inside, and the transform from where the walk is to the
// view's own coordinates.
struct Enclosing {
    std::size_t kept;
    QTransform toLayer;
    // Where it is on the canvas when its picture is composited resampled, so that a changed
    // pixel of it reaches the pixels beside: a change inside it damages all of it there.
    // Empty when it is put down pixel for pixel.
    QRect resampledArea;
};

class Walk {
public:
    explicit Walk(TreeDamage& damage) : damage_(damage) {}

    void compare(const LayoutNode& before, const LayoutNode& now, const QTransform& toCanvas, const std::vector<Enclosing>& layers)
    {
        if (!drawsAlike(before, now)) {
            damageBoth(before, now, toCanvas, layers);
            return;
        }
        const QTransform toChildren = now.view->childTransform(now);
        std::vector<Enclosing> inner;
        inner.reserve(layers.size() + 1);
        for (const Enclosing& layer : layers)
            inner.push_back({ layer.kept, toChildren * layer.toLayer, layer.resampledArea });
        if (dynamic_cast<const RetainedLayer*>(now.view)) {
            // Only where nothing moves it is its picture put down pixel for pixel, at any ratio.
            const QRect resampled = toCanvas.isIdentity() ? QRect() : bothOnCanvas(before, now, toCanvas).adjusted(-1, -1, 1, 1);
            inner.push_back({ damage_.retained.size(), toChildren, resampled });
            damage_.retained.push_back({ before.view, now.view, {} });
        }
        const QRegion outside = damage_.canvas;
        for (std::size_t i = 0; i < now.children.size(); ++i)
            compare(before.children[i], now.children[i], toChildren * toCanvas, inner);
        if (now.view->drawsFromChildren() && damage_.canvas != outside)
            damageBoth(before, now, toCanvas, layers);
    }

private:
    static bool drawsAlike(const LayoutNode& before, const LayoutNode& now)
    {
        return now.environment == before.environment && now.children.size() == before.children.size() && now.view->drawsLike(*before.view, before, now);
    }

    static QRect bothOnCanvas(const LayoutNode& before, const LayoutNode& now, const QTransform& toCanvas)
    {
        return toCanvas.mapRect(before.view->paintBounds(before) | now.view->paintBounds(now)).toAlignedRect();
    }

    void damageBoth(const LayoutNode& before, const LayoutNode& now, const QTransform& toCanvas, const std::vector<Enclosing>& layers)
    {
        damage(before.view->paintBounds(before) | now.view->paintBounds(now), toCanvas, layers);
    }

    void damage(const QRectF& area, const QTransform& toCanvas, const std::vector<Enclosing>& layers)
    {
        if (area.isEmpty())
            return;
        damage_.canvas += toCanvas.mapRect(area).toAlignedRect();
        for (const Enclosing& layer : layers) {
            damage_.retained[layer.kept].stale += layer.toLayer.mapRect(area).toAlignedRect();
            damage_.canvas += layer.resampledArea;
        }
    }

    TreeDamage& damage_;
};
} // namespace

TreeDamage::TreeDamage(const LayoutNode& before, const LayoutNode& now) { Walk(*this).compare(before, now, QTransform(), {}); }

} // namespace tovrinel::ui
