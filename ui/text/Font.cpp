#include "ui/text/Font.h"

#include <QImage>

namespace tovrinel::ui {

namespace {
// Text is shaped without a paint device, at the toolkit's default resolution; a point of
// ours is one logical pixel, so sizes are converted at that resolution.
double defaultDotsPerInch()
{
    static const double dpi = QImage(1, 1, QImage::Format_ARGB32_Premultiplied).logicalDpiY();
    return dpi > 0 ? dpi : 96;
}
} // namespace

QFont Font::qfont() const
{
    QFont font(QStringLiteral("Inter"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(std::max(size, 0.5) * 72 / defaultDotsPerInch());
    font.setWeight(weight);
    // Vertical hinting only: glyphs keep their designed advances at any scale, so a text
    // measured once places the same at ×1, ×1.5 and ×2.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

} // namespace tovrinel::ui
