/*
 * Measures and draws a text through layouts that it fetches from the render caches by text,
 * environment and width, keeping none itself. sizeThatFits asks with the width offered, while
 * painting asks with the width of the frame. Both paint and paintFaded end in draw unless
 * overlapping glyphs call for a layer.
 */
#include "ui/text/Text.h"

#include "ui/paint/RenderCaches.h"

#include <cmath>
#include <limits>

namespace tovrinel::ui {

namespace {
// An unbounded offer is the same as none: the text's ideal width.
std::optional<double> widthOffered(std::optional<double> width)
{
    return width && std::isfinite(*width) ? width : std::nullopt;
}
} // namespace

QSizeF Text::sizeThatFits(ProposedSize proposal, const LayoutContext& context) const
{
    return context.caches().text(text_, context.environment(), widthOffered(proposal.width)).size();
}

void Text::paint(const PaintContext& context, const LayoutNode& node) const { draw(context, node, node.environment.foreground); }

void Text::paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const
{
    // Where translucent glyphs overlap, the shared spot would be painted twice and show stronger
    // than the rest.
    if (context.caches->text(text_, node.environment, node.frame.width()).glyphsOverlap()) {
        paintInFadedLayer(context, node, opacity);
        return;
    }
    QColor color = node.environment.foreground;
    // The fade multiplies the colour's own alpha: 0.5 at an opacity of 0.4 gives 0.2.
    color.setAlphaF(float(color.alphaF() * opacity));
    draw(context, node, color);
}

void Text::draw(const PaintContext& context, const LayoutNode& node, const QColor& color) const
{
    // Laid out again for the width it was given, which the measure pass already made.
    const TextLayout& layout = context.caches->text(text_, node.environment, node.frame.width());
    layout.draw(context.p(), node.frame.topLeft(), color);
}

bool Text::hitTest(const LayoutNode& node, QPointF point, HitPath& path) const
{
    // The whole frame takes the pointer, gaps between glyphs included.
    if (!node.frame.contains(point))
        return false;
    path.push_back(&node);
    return true;
}

void Text::addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const
{
    region += toRoot.mapRect(node.frame).toAlignedRect();
}

} // namespace tovrinel::ui
