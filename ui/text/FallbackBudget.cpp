#include "ui/text/FallbackBudget.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QList>
#include <QStringList>

#include <algorithm>

namespace tovrinel::ui {

namespace {

// The island's own fonts, each alone: asking one never starts the search.
QList<QFontMetricsF> ownFonts(const QFont& font)
{
    QStringList families = font.families();
    if (families.isEmpty())
        families.append(font.family());
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    if (const QString desktop = QFontInfo(sans).family(); !families.contains(desktop))
        families.append(desktop);
    QList<QFontMetricsF> fonts;
    for (const QString& family : families) {
        QFont alone(font);
        alone.setFamilies({ family });
        alone.setStyleStrategy(QFont::NoFontMerging);
        fonts.append(QFontMetricsF(alone));
    }
    return fonts;
}

bool latin1(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

} // namespace

QString FallbackBudget::apply(const QString& text, const QFont& font)
{
    if (latin1(text)) // Inter draws all of it
        return text;
    const auto fonts = ownFonts(font);
    QList<QChar::Script> searched;
    QString kept;
    kept.reserve(text.size());
    bool changed = false;
    for (const char32_t c : text.toUcs4()) {
        const bool own = QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format
            || std::any_of(fonts.begin(), fonts.end(), [c](const QFontMetricsF& metrics) { return metrics.inFontUcs4(c); });
        const auto script = QChar::script(c);
        if (!own && !searched.contains(script)) {
            if (searched.size() < fallbackScripts) {
                searched.append(script);
            } else {
                kept.append(QChar(QChar::ReplacementCharacter));
                changed = true;
                continue;
            }
        }
        kept.append(QString::fromUcs4(&c, 1));
    }
    return changed ? kept : text;
}

} // namespace tovrinel::ui
