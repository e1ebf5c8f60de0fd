#pragma once

#include <QFont>

namespace tovrinel::ui {

// The system interface font at a size in points (logical pixels) and a weight.
struct Font {
    double size = 13;
    QFont::Weight weight = QFont::Normal;

    static Font system(double size, QFont::Weight weight = QFont::Normal) { return { size, weight }; }

    // The font scaled by a factor, for text that shrinks to fit.
    Font scaled(double factor) const { return { size * factor, weight }; }

    // Inter, with Noto Sans CJK for Chinese, Japanese and Korean, else the desktop's sans
    // serif, at this size.
    QFont qfont() const;

    bool operator==(const Font&) const = default;
};

} // namespace tovrinel::ui
