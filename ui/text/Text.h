#pragma once

#include "ui/node/ViewNode.h"

#include <QString>

namespace tovrinel::ui {

// A text in the environment's font and foreground style. Within a line limit it shrinks
// down to the minimum scale factor and is then truncated at the end; without one it wraps
// to the width offered. Its ideal size is the whole text on as few lines as it has.
class Text : public ViewNode {
public:
    // Its lines depend on the width it is offered, never on the height.
    explicit Text(QString text) : text_(std::move(text)) { dependence_ = { true, false }; }

    const QString& text() const { return text_; }

    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override;
    void paint(const PaintContext& context, const LayoutNode& node) const override;
    // Glyphs that sit beside each other fade as the run in a fainter colour (the painter's
    // own opacity would send them down a far slower path); overlapping ones need a layer.
    void paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const override;
    QRectF paintBounds(const LayoutNode& node) const override { return node.frame; }
    bool drawsLike(const ViewNode& before, const LayoutNode& laidOut, const LayoutNode& now) const override
    {
        const Text* was = sameKind(before, *this);
        return was && was->text_ == text_ && laidOut.frame == now.frame;
    }
    bool hitTest(const LayoutNode& node, QPointF point, HitPath& path) const override;
    void addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const override;

private:
    void draw(const PaintContext& context, const LayoutNode& node, const QColor& color) const;

    QString text_;
};

} // namespace tovrinel::ui
