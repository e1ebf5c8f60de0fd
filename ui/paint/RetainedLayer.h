#pragma once

#include "ui/node/Modifier.h"

#include <QRegion>

namespace tovrinel::ui {

struct RetainedPicture;

// The content as a picture kept in the host's caches: drawn once at the device's pixels,
// without the scales around it, and composited at every paint with the painter's transform
// and opacity. Where that transform puts each picture pixel on a device pixel the result is
// the content's own drawing; where it scales, the picture is resampled (its flat opaque middle,
// if it has one, filled instead: see FlatCore). Drawn again when the device pixel ratio or the
// held button changes. In a tree built anew, the retained view at the same place takes the
// picture over and draws again only where the content changed.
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
    bool drawsLike(const ViewNode& before, const LayoutNode&, const LayoutNode&) const override
    {
        const RetainedLayer* was = sameKind(before, *this);
        // Its picture covers where the content draws, whatever the frame.
        return was && was->acrossScales_ == acrossScales_;
    }

private:
    void composite(const PaintContext& context, const LayoutNode& node, double opacity) const;
    // The content drawn at `ratio` device pixels a point and scaled by `scale`, and where its
    // top-left pixel lies in the view's coordinates times both.
    QImage draw(const PaintContext& context, const LayoutNode& node, double ratio, QSizeF scale, QPoint& origin) const;
    // The content drawn again over the picture within `stale` (in the view's coordinates):
    // the pixels outside keep what they show. All of it when the content's area changed.
    void redraw(const PaintContext& context, const LayoutNode& node, RetainedPicture& picture, const QRegion& stale) const;
    // Where the picture's pixels lie, in the view's coordinates times the ratio and scale.
    QRect pixelArea(const LayoutNode& node, double ratio, QSizeF scale) const;
    // Paints the content into a painter on the picture whose top-left pixel is at `origin`.
    void drawContent(const PaintContext& context, const LayoutNode& node, QPainter& painter, double ratio, QSizeF scale, QPoint origin) const;

    bool acrossScales_;
};

} // namespace tovrinel::ui
