#include "ui/text/SymbolImage.h"

#include "ui/paint/RenderCaches.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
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
    dependence_ = { false, false };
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
    QPainter& painter = context.p();
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale)
        return; // never rotated or skewed in the island; nothing sensible to draw
    const double em = emSize(node.environment.font.size);
    const QSizeF scale(std::abs(toDevice.m11()), std::abs(toDevice.m22()));
    const QImage& glyph = context.caches->symbol(*codepoint_, em, emboldening(node.environment.font.weight, em), node.environment.foreground, scale);
    if (glyph.isNull())
        return;
    // The em square centred in the frame, on whole device pixels.
    const QRectF square(node.frame.center() - QPointF(em / 2, em / 2), QSizeF(em, em));
    const QPointF at = toDevice.mapRect(square).topLeft();
    const double ratio = painter.device()->devicePixelRatio();
    painter.save();
    painter.setWorldTransform(QTransform());
    painter.drawImage(QRectF(QPointF(std::round(at.x()), std::round(at.y())) / ratio, QSizeF(glyph.size()) / ratio), glyph);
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
