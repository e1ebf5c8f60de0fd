#pragma once

#include "ui/node/Modifier.h"

namespace tovrinel::ui {

// The content as a picture kept in the host's caches: drawn once at the device's pixels,
// without the scales around it, and composited at every paint with the painter's transform
// and opacity. Where that transform puts each picture pixel on a device pixel the result is
// the content's own drawing; where it scales, the picture is resampled (its flat opaque middle,
// if it has one, filled instead: see FlatCore). Drawn again when the
// device pixel ratio or the held button changes; a new tree has new views and new pictures.
//
// Across scales, the picture is drawn at the size class of the scale it is composited at (the
// next step up on a ladder of steps of a fourth of an octave) and only resampled by what is
// left: never shrunk to less than 84 %, where resampling loses thin lines. It is drawn again as
// the scale reaches another class.
class RetainedLayer : public Modifier {
public:
    explicit RetainedLayer(View content, bool acrossScales = false)
        : Modifier(std::move(content))
        , acrossScales_(acrossScales)
    {
    }

    void paint(const PaintContext& context, const LayoutNode& node) const override { composite(context, node, 1); }
    // One picture: fading it is compositing it at the opacity.
    void paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const override { composite(context, node, opacity); }

private:
    void composite(const PaintContext& context, const LayoutNode& node, double opacity) const;
    // The content drawn at `ratio` device pixels a point and scaled by `scale`, and where its
    // top-left pixel lies in the view's coordinates times both.
    QImage draw(const PaintContext& context, const LayoutNode& node, double ratio, QSizeF scale, QPoint& origin) const;

    bool acrossScales_;
};

} // namespace tovrinel::ui
