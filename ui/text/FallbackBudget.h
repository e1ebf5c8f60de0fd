#pragma once

#include <QFont>
#include <QString>

namespace tovrinel::ui {

// A character that none of the island's own fonts (the font's families and the desktop's sans
// font) draws sends Qt through every installed font, each loaded and asked in turn, once for
// each script of such characters: about 100 ms a script where no font has it, half a second
// and more for a title of many scripts on first show. So the characters of the first such
// script of a text that some installed font writes keep Qt's fallback; those of any other
// are drawn as U+FFFD, the replacement character, without the search.
class FallbackBudget {
public:
    static constexpr int fallbackScripts = 1;

    // The text as it is laid out in that font.
    static QString apply(const QString& text, const QFont& font);
};

} // namespace tovrinel::ui
