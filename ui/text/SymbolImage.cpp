#include "ui/text/SymbolImage.h"

#include "ui/RenderCaches.h"

#include <QPainter>

#include <algorithm>
#include <map>

namespace tovrinel::ui {

namespace {
// Each symbol name the island uses, with the icon font glyph that shows the same thing.
const std::map<QString, char32_t>& glyphs()
{
    static const std::map<QString, char32_t> table {
        { QStringLiteral("music.note"), 0xe405 }, // music_note
        { QStringLiteral("cpu"), 0xe322 }, // memory: a processor chip with its pins
        { QStringLiteral("memorychip"), 0xe30d }, // developer_board: a module with chips
        { QStringLiteral("battery.100"), 0xe1a4 }, // battery_full
        { QStringLiteral("calendar"), 0xe935 }, // calendar_today
        { QStringLiteral("square.grid.2x2"), 0xe9b0 }, // grid_view
        { QStringLiteral("backward.fill"), 0xe045 }, // skip_previous
        { QStringLiteral("play.fill"), 0xe037 }, // play_arrow
        { QStringLiteral("pause.fill"), 0xe034 }, // pause
        { QStringLiteral("forward.fill"), 0xe044 }, // skip_next
    };
    return table;
}

// The icon font has one weight; heavier weights are drawn with an outline of the glyph's
// own colour around it, thicker the heavier the weight.
double emboldening(QFont::Weight weight, double em) { return std::max(0, int(weight) - int(QFont::Normal)) / 300.0 * em * 0.06; }
} // namespace

SymbolImage::SymbolImage(const QString& name)
    : name_(name)
    , codepoint_(codepoint(name))
{
}

std::optional<char32_t> SymbolImage::codepoint(const QString& name)
{
    const auto it = glyphs().find(name);
    return it == glyphs().end() ? std::nullopt : std::optional<char32_t>(it->second);
}

QSizeF SymbolImage::sizeThatFits(ProposedSize, const LayoutContext& context) const
{
    const double em = emSize(context.environment().font.size);
    return { em, em };
}

void SymbolImage::paint(const PaintContext& context, const LayoutNode& node) const
{
    if (!codepoint_)
        return;
    const double em = emSize(node.environment.font.size);
    const QPainterPath& outline = context.caches->symbolOutline(*codepoint_, em);
    if (outline.isEmpty())
        return;
    QPainter& painter = context.p();
    painter.save();
    // The glyph's outline is relative to its baseline; the icon font's em sits on it.
    const QPointF origin(node.frame.center().x() - em / 2, node.frame.center().y() + em / 2);
    painter.translate(origin);
    const QColor color = node.environment.foreground;
    painter.fillPath(outline, color);
    if (const double width = emboldening(node.environment.font.weight, em); width > 0)
        painter.strokePath(outline, QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.restore();
}

bool SymbolImage::hitTest(const LayoutNode& node, QPointF point, HitPath& path) const
{
    if (!codepoint_ || !node.frame.contains(point))
        return false;
    path.push_back(&node);
    return true;
}

void SymbolImage::addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const
{
    if (codepoint_)
        region += toRoot.mapRect(node.frame).toAlignedRect();
}

} // namespace tovrinel::ui
