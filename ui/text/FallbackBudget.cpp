/*
 * Swaps characters that would cost a font search beyond the budget for U+FFFD and keeps the
 * others. apply returns Latin-1 text at once; otherwise it asks the fonts from ownFonts about each
 * character and consults someFontWrites only for a script that they lack and that has no search
 * yet. The list of searched scripts lives for one call, so each text has its own budget and
 * earlier characters claim it first.
 */
#include "ui/text/FallbackBudget.h"

#include <QFontDatabase>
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
    // An empty list would leave only the desktop's font to ask, so the single family name stands
    // in.
    if (families.isEmpty())
        families.append(font.family());
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    // QFontInfo gives the family that the generic name really resolves to; it is added only if the
    // font does not list it already.
    if (const QString desktop = QFontInfo(sans).family(); !families.contains(desktop))
        families.append(desktop);
    QList<QFontMetricsF> fonts;
    for (const QString& family : families) {
        QFont alone(font);
        alone.setFamilies({ family });
        // Without this, Qt could merge in other fonts and inFontUcs4 would no longer answer for
        // this family alone.
        alone.setStyleStrategy(QFont::NoFontMerging);
        fonts.append(QFontMetricsF(alone));
    }
    return fonts;
}

// Whether some installed font says it writes the script: a search for one that none writes
// goes through every font in vain. Symbols and marks of no script of their own (emoji among
// them) are written by fonts that claim no writing system, so they may always be looked for.
bool someFontWrites(QChar::Script script)
{
    static const std::pair<QChar::Script, QFontDatabase::WritingSystem> systems[] = {
        { QChar::Script_Latin, QFontDatabase::Latin }, { QChar::Script_Greek, QFontDatabase::Greek },
        { QChar::Script_Cyrillic, QFontDatabase::Cyrillic }, { QChar::Script_Armenian, QFontDatabase::Armenian },
        { QChar::Script_Hebrew, QFontDatabase::Hebrew }, { QChar::Script_Arabic, QFontDatabase::Arabic },
        { QChar::Script_Syriac, QFontDatabase::Syriac }, { QChar::Script_Thaana, QFontDatabase::Thaana },
        { QChar::Script_Devanagari, QFontDatabase::Devanagari }, { QChar::Script_Bengali, QFontDatabase::Bengali },
        { QChar::Script_Gurmukhi, QFontDatabase::Gurmukhi }, { QChar::Script_Gujarati, QFontDatabase::Gujarati },
        { QChar::Script_Oriya, QFontDatabase::Oriya }, { QChar::Script_Tamil, QFontDatabase::Tamil },
        { QChar::Script_Telugu, QFontDatabase::Telugu }, { QChar::Script_Kannada, QFontDatabase::Kannada },
        { QChar::Script_Malayalam, QFontDatabase::Malayalam }, { QChar::Script_Sinhala, QFontDatabase::Sinhala },
        { QChar::Script_Thai, QFontDatabase::Thai }, { QChar::Script_Lao, QFontDatabase::Lao },
        { QChar::Script_Tibetan, QFontDatabase::Tibetan }, { QChar::Script_Myanmar, QFontDatabase::Myanmar },
        { QChar::Script_Georgian, QFontDatabase::Georgian }, { QChar::Script_Khmer, QFontDatabase::Khmer },
        { QChar::Script_Han, QFontDatabase::SimplifiedChinese }, { QChar::Script_Hiragana, QFontDatabase::Japanese },
        { QChar::Script_Katakana, QFontDatabase::Japanese }, { QChar::Script_Hangul, QFontDatabase::Korean },
        { QChar::Script_Ogham, QFontDatabase::Ogham }, { QChar::Script_Runic, QFontDatabase::Runic },
        { QChar::Script_Nko, QFontDatabase::Nko },
    };
    if (script == QChar::Script_Common || script == QChar::Script_Inherited)
        return true;
    // A script that is not in the table counts as written by no font, so its characters are
    // replaced unless an own font has them.
    const auto* found = std::find_if(std::begin(systems), std::end(systems), [script](const auto& entry) { return entry.first == script; });
    return found != std::end(systems) && !QFontDatabase::families(found->second).isEmpty();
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
    // Going by code points keeps surrogate pairs whole: a character of two QChars becomes one
    // U+FFFD, so the result can be shorter than the text.
    for (const char32_t c : text.toUcs4()) {
        // Spaces and format characters, such as joiners, need no glyph to be looked for, so they
        // neither use up the budget nor turn into U+FFFD.
        const bool own = QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format
            || std::any_of(fonts.begin(), fonts.end(), [c](const QFontMetricsF& metrics) { return metrics.inFontUcs4(c); });
        const auto script = QChar::script(c);
        if (!own && !searched.contains(script)) {
            // Take Thai followed by Tibetan, both installed but in no own font: Thai fills the one
            // place and Tibetan is replaced. A script that no font writes is not added, so it
            // leaves the place free for a later one.
            if (searched.size() < fallbackScripts && someFontWrites(script)) {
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
