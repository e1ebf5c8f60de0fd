#pragma once

#include "ui/node/Environment.h"

#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace tovrinel::ui {

// A text shaped into lines for one width: wrapped where it has no line limit; within a
// limit, shrunk down to the minimum scale factor and then truncated at the end with an
// ellipsis.
class TextLayout {
public:
    // Within the fallback budget (see FallbackBudget).
    TextLayout(const QString& text, const Environment& environment, std::optional<double> width);
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    QSizeF size() const { return size_; }
    // The factor the font was scaled by to fit: 1 unless the text shrank.
    double scale() const { return scale_; }
    // The text as drawn, an ellipsis where it was cut.
    QString shownText() const;

    void draw(QPainter& painter, QPointF origin, const QColor& color) const;

    // Whether the ink of two glyphs may cover the same spot: their boxes intersect, as with
    // overhanging and kerned pairs ("ff", "Ty"). Worked out on first use.
    bool glyphsOverlap() const;

private:
    // Lines of `text` in `font` wrapped at `width`, at most `limit` of them; true when all
    // of the text found room.
    bool shape(const QString& text, const QFont& font, std::optional<double> width, std::optional<int> limit);

    std::unique_ptr<QTextLayout> layout_;
    QSizeF size_;
    double scale_ = 1;
    mutable std::optional<bool> glyphsOverlap_;
};

} // namespace tovrinel::ui
