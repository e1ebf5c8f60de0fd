#include "ui/text/Font.h"

#include <QImage>
#include <QLocale>

namespace tovrinel::ui {

namespace {
// Text is shaped without a paint device, at the toolkit's default resolution; a point of
// ours is one logical pixel, so sizes are converted at that resolution.
double defaultDotsPerInch()
{
    static const double dpi = QImage(1, 1, QImage::Format_ARGB32_Premultiplied).logicalDpiY();
    return dpi > 0 ? dpi : 96;
}

// Inter has no Chinese, Japanese or Korean glyphs; Noto Sans CJK has them all, drawn in the
// forms of the region its name gives. The user's first language chooses the region.
QString cjkFamily()
{
    static const QString family = [] {
        const QStringList languages = QLocale::system().uiLanguages();
        const QLocale first(languages.isEmpty() ? QString() : languages.first());
        switch (first.language()) {
        case QLocale::Korean:
            return QStringLiteral("Noto Sans CJK KR");
        case QLocale::Chinese:
            if (first.script() == QLocale::TraditionalChineseScript)
                return first.territory() == QLocale::HongKong ? QStringLiteral("Noto Sans CJK HK") : QStringLiteral("Noto Sans CJK TC");
            return QStringLiteral("Noto Sans CJK SC");
        default:
            return QStringLiteral("Noto Sans CJK JP");
        }
    }();
    return family;
}
} // namespace

QFont Font::qfont() const
{
    QFont font(QStringLiteral("Inter"));
    font.setFamilies({ QStringLiteral("Inter"), cjkFamily() });
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(std::max(size, 0.5) * 72 / defaultDotsPerInch());
    font.setWeight(weight);
    // Vertical hinting only: glyphs keep their designed advances at any scale, so a text
    // measured once places the same at ×1, ×1.5 and ×2.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

} // namespace tovrinel::ui
