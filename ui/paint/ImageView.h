#pragma once

#include "ui/node/ViewNode.h"
#include "ui/paint/ContentMode.h"

#include <QImage>

#include <cstdint>
#include <optional>

namespace tovrinel::ui {

// A picture, resizable to the size it is offered. It is drawn from a copy scaled once to the
// device pixels it covers, kept in the host's caches under `key` (the content's identity)
// and that pixel size, so a frame only copies pixels.
class ImageView : public ViewNode {
public:
    ImageView(QImage image, std::uint64_t key, ContentMode mode);

    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override;
    void paint(const PaintContext& context, const LayoutNode& node) const override;
    void paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const override { paintAtOpacity(context, node, opacity); }
    // Draws only what falls inside `shape` (in the view's coordinates), antialiased: the
    // scaled copy fills the shape as a brush, so no layer is needed to clip it.
    void paintClipped(const PaintContext& context, const LayoutNode& node, const QPainterPath& shape) const;
    QRectF paintBounds(const LayoutNode& node) const override { return node.frame; }
    // The key stands for the pixels.
    bool drawsLike(const ViewNode& before, const LayoutNode& laidOut, const LayoutNode& now) const override
    {
        const ImageView* was = sameKind(before, *this);
        return was && was->key_ == key_ && was->mode_ == mode_ && laidOut.frame == now.frame;
    }
    bool hitTest(const LayoutNode& node, QPointF point, HitPath& path) const override;
    void addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const override;

private:
    // The scaled copy for the frame and where its top leading pixel goes on the device.
    struct Placed {
        const QImage* pixels;
        QPointF at; // in the device's logical coordinates
        double ratio;
    };
    std::optional<Placed> place(const PaintContext& context, const LayoutNode& node) const;

    QImage image_;
    std::uint64_t key_;
    ContentMode mode_;
};

} // namespace tovrinel::ui
