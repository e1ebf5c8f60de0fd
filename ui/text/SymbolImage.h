#pragma once

#include "ui/node/ViewNode.h"

#include <QString>

#include <optional>

namespace tovrinel::ui {

// A symbol by name, drawn from the packaged icon font at the size and weight of the
// environment's font, in its foreground style. A name without a glyph takes its room and
// draws nothing.
class SymbolImage : public ViewNode {
public:
    explicit SymbolImage(const QString& name);

    const QString& name() const { return name_; }

    // The icon font's code point that shows what the name means, if there is one.
    static std::optional<char32_t> codepoint(const QString& name);

    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override;
    void paint(const PaintContext& context, const LayoutNode& node) const override;
    // The glyph and the outline that makes it heavier are one picture in the caches, drawn
    // with one call.
    void paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const override { paintAtOpacity(context, node, opacity); }
    QRectF paintBounds(const LayoutNode& node) const override { return node.frame; }
    bool drawsLike(const ViewNode& before, const LayoutNode& laidOut, const LayoutNode& now) const override
    {
        const SymbolImage* was = sameKind(before, *this);
        return was && was->name_ == name_ && laidOut.frame == now.frame;
    }
    bool hitTest(const LayoutNode& node, QPointF point, HitPath& path) const override;
    void addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const override;

    // The side of the square a symbol takes at a font size: the icon font draws its glyphs
    // inside a square em with a margin, so the em is set a little larger than the text's.
    static double emSize(double fontSize) { return fontSize * 1.25; }

private:
    QString name_;
    std::optional<char32_t> codepoint_;
};

} // namespace tovrinel::ui
