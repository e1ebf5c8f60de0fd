#pragma once

#include "ui/paint/RenderCaches.h"
#include "ui/node/View.h"
#include "ui/node/ViewNode.h"
#include "ui/node/LayoutNode.h"

#include <QImage>
#include <QRegion>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

namespace tovrinel::ui {

// A view laid out in a canvas of a given size, ready to paint and to answer where the
// pointer is. Built once per change of what it shows, with the caches of whatever shows it
// (or caches of its own, for a tree drawn once).
class ViewTree {
public:
    ViewTree(View root, QSizeF canvas, RenderCaches* caches = nullptr);
    ViewTree(const ViewTree&) = delete;
    ViewTree& operator=(const ViewTree&) = delete;

    QSizeF canvas() const { return canvas_; }
    const LayoutNode& root() const { return layout_; }

    // Draws the tree clipped to the canvas, antialiased, over what the painter holds; the
    // button at `pressed`, if any, is drawn held down.
    void paint(QPainter& painter, std::optional<std::uint64_t> pressed = std::nullopt) const;
    // The tree drawn into a transparent image of the canvas at the device pixel ratio.
    QImage render(double devicePixelRatio, std::optional<std::uint64_t> pressed = std::nullopt) const;

    // The views under the point that take pointer input there, innermost first; empty if
    // the point falls through to whatever lies behind the canvas.
    HitPath hitTest(QPointF point) const;
    // Everywhere the tree takes pointer input, rounded outwards to whole points; not cut to
    // the canvas, which whatever shows the tree does for its own area.
    QRegion pointerSensitiveRegion() const;
    // The same at `pixelsPerPoint` device pixels a point, rounded outwards to whole pixels.
    QRegion pointerSensitivePixels(double pixelsPerPoint) const;

    // The node at the given place in the tree, if this tree has one there.
    const LayoutNode* find(std::uint64_t identity) const;

private:
    std::unique_ptr<RenderCaches> ownCaches_;
    RenderCaches* caches_;
    View root_; // keeps the views the layout points at alive
    QSizeF canvas_;
    LayoutNode layout_;
};

} // namespace tovrinel::ui
