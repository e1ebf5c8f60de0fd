// Outside text laid out as the island lays out titles and names: cut first, then shaped in the
// island's font for a few widths, on one line (truncated, or shrunk and then truncated), on
// two, and wrapped. Whatever the text, the layout fits the width it was given, keeps to the
// cut's length, and looks beyond the island's own fonts for one script at most.
#include "core/support/OutsideText.h"
#include "fuzz/support/FuzzInput.h"
#include "platform/linux/Utf8.h"
#include "ui/node/Environment.h"
#include "ui/text/FallbackBudget.h"
#include "ui/text/TextLayout.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

using namespace tovrinel;

namespace {

// Whether one of the island's own fonts draws the character: asked of each font file alone,
// apart from how the code under test asks.
bool drawnByOwnFonts(char32_t c, const QFont& font)
{
    static const auto own = [&] {
        QStringList families = font.families();
        QFont sans(QStringLiteral("sans-serif"));
        sans.setStyleHint(QFont::SansSerif);
        families.append(QFontInfo(sans).family());
        QList<QRawFont> fonts;
        for (const auto& family : families) {
            QFont alone(font);
            alone.setFamilies({ family });
            alone.setStyleStrategy(QFont::NoFontMerging);
            fonts.append(QRawFont::fromFont(alone));
        }
        return fonts;
    }();
    return std::any_of(own.begin(), own.end(), [c](const QRawFont& raw) { return raw.isValid() && raw.supportsCharacter(uint(c)); });
}

void check(const QString& text, const ui::Environment& environment, std::optional<double> width)
{
    const ui::TextLayout layout(text, environment, width);
    const auto size = layout.size();
    FUZZ_CHECK(std::isfinite(size.width()) && std::isfinite(size.height()));
    FUZZ_CHECK(size.width() >= 0 && size.height() > 0);
    // Up to the quarter point the layout rounds to.
    if (width)
        FUZZ_CHECK(size.width() <= *width + 0.26);
    FUZZ_CHECK(layout.scale() > 0 && layout.scale() <= 1 && layout.scale() >= std::min(1.0, environment.minimumScaleFactor) - 1e-9);
    // The text drawn is the text or a part of it with an ellipsis: never more to shape.
    const auto shown = layout.shownText();
    FUZZ_CHECK(shown.size() <= text.size() + 1);
    std::set<QChar::Script> searched;
    for (const char32_t c : shown.toUcs4()) {
        if (c == QChar::ReplacementCharacter || c == 0x2026 || QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format)
            continue;
        const auto script = QChar::script(c);
        if (script != QChar::Script_Common && script != QChar::Script_Inherited && !drawnByOwnFonts(c, environment.font.qfont()))
            searched.insert(script);
    }
    FUZZ_CHECK(searched.size() <= std::size_t(ui::FallbackBudget::fallbackScripts));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto cut = OutsideText::cut(validUtf8(fuzz::text(data, size)));
    FUZZ_CHECK(cut.size() <= OutsideText::maxBytes);
    const auto text = QString::fromStdString(cut);
    const auto environment = [](ui::Font font, std::optional<int> lineLimit, double minimumScaleFactor) {
        ui::Environment e;
        e.font = font;
        e.lineLimit = lineLimit;
        e.minimumScaleFactor = minimumScaleFactor;
        return e;
    };
    const ui::Environment environments[] = {
        environment(ui::Font::system(13, QFont::DemiBold), 1, 1),
        environment(ui::Font::system(11), 1, 0.7),
        environment(ui::Font::system(12), 2, 1),
        environment(ui::Font::system(12), std::nullopt, 1),
    };
    for (const auto& shown : environments) {
        for (const double width : { 0.0, 1.0, 120.0, 340.0 })
            check(text, shown, width);
    }
    check(text, environments[0], std::nullopt);
    return 0;
}
