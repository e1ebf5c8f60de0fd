#include "ui/text/TextLayout.h"

#include "ui/text/FallbackBudget.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace tovrinel::ui {

namespace {
// Text sizes are kept to whole quarter points, so a width that a stack hands back to the
// same text lays it out exactly as measured.
double roundUp(double value) { return std::ceil(value * 4 - 1e-6) / 4; }
} // namespace

TextLayout::TextLayout(const QString& given, const Environment& environment, std::optional<double> width)
{
    const QFont font = environment.font.qfont();
    const QString text = FallbackBudget::apply(given, font);
    const std::optional<int> limit = environment.lineLimit && *environment.lineLimit > 0 ? environment.lineLimit : std::nullopt;
    if (shape(text, font, width, limit))
        return;

    // Too long for its lines: shrink as far as allowed, in the one step that makes the
    // longest line fit, then cut what still does not.
    const double minimum = std::clamp(environment.minimumScaleFactor, 0.01, 1.0);
    if (minimum < 1 && width && size_.width() > 0) {
        shape(text, font, std::nullopt, limit);
        const double wanted = size_.width() > 0 ? *width / size_.width() : 1;
        scale_ = std::clamp(wanted, minimum, 1.0);
        // Glyphs do not scale exactly with the font; one correction more from the width the
        // shrunk text really takes.
        for (int tries = 0; tries < 2; ++tries) {
            if (shape(text, environment.font.scaled(scale_).qfont(), width, limit))
                return;
            if (scale_ <= minimum)
                break;
            shape(text, environment.font.scaled(scale_).qfont(), std::nullopt, limit);
            if (size_.width() <= 0)
                break;
            scale_ = std::clamp(scale_ * *width / size_.width(), minimum, 1.0);
        }
    }
    const QFont shrunk = environment.font.scaled(scale_).qfont();
    const QFontMetricsF metrics(shrunk);
    if (!limit || *limit == 1) {
        shape(metrics.elidedText(text, Qt::ElideRight, width.value_or(0)), shrunk, std::nullopt, 1);
    } else {
        // Keep the lines that fit and cut the last one where the rest of the text would go.
        QTextLayout all(text, shrunk);
        all.beginLayout();
        int lastStart = 0;
        for (int i = 0; i < *limit; ++i) {
            QTextLine line = all.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width.value_or(0));
            lastStart = line.textStart();
        }
        all.endLayout();
        const QString kept = text.left(lastStart) + metrics.elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, width.value_or(0));
        shape(kept, shrunk, width, limit);
    }
    size_.setWidth(std::min(size_.width(), width.value_or(size_.width())));
}

bool TextLayout::shape(const QString& text, const QFont& font, std::optional<double> width, std::optional<int> limit)
{
    layout_ = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    option.setUseDesignMetrics(true);
    // A text in a right-to-left script runs right to left within its box, whatever the
    // direction of the layout around it.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);

    double y = 0, widest = 0;
    int lines = 0;
    bool complete = true;
    layout_->beginLayout();
    for (;;) {
        QTextLine line = layout_->createLine();
        if (!line.isValid())
            break;
        if (limit && lines == *limit) {
            // A line past the limit: the text did not find room. Leave it empty.
            line.setNumColumns(0);
            complete = false;
            break;
        }
        if (width)
            line.setLineWidth(std::max(0.0, *width));
        else
            line.setNumColumns(text.size());
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        ++lines;
    }
    layout_->endLayout();
    if (lines == 0) // the empty text still takes one line, so the lines around it stay put
        y = QFontMetricsF(font).height();
    size_ = QSizeF(roundUp(widest), roundUp(y));
    // One line that is wider than its room did not fit either (a word that cannot break).
    if (width && widest > *width + 0.01)
        complete = false;
    return complete;
}

QString TextLayout::shownText() const { return layout_->text(); }

bool TextLayout::glyphsOverlap() const
{
    if (glyphsOverlap_)
        return *glyphsOverlap_;
    std::vector<QRectF> boxes;
    for (const QGlyphRun& run : layout_->glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF box = font.boundingRect(glyphs[i]).translated(positions[i]);
            if (!box.isEmpty())
                boxes.push_back(box);
        }
    }
    std::sort(boxes.begin(), boxes.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    bool overlap = false;
    for (std::size_t i = 0; i < boxes.size() && !overlap; ++i) {
        for (std::size_t j = i + 1; j < boxes.size() && boxes[j].left() < boxes[i].right() && !overlap; ++j)
            overlap = boxes[i].intersects(boxes[j]);
    }
    glyphsOverlap_ = overlap;
    return overlap;
}

void TextLayout::draw(QPainter& painter, QPointF origin, const QColor& color) const
{
    painter.save();
    painter.setPen(color);
    // Whole device pixels for the baseline, so glyphs are as crisp as the hinting made them.
    const QTransform device = painter.deviceTransform();
    if (device.type() <= QTransform::TxScale) {
        const QPointF at = device.map(origin);
        const QPointF snapped(std::round(at.x()), std::round(at.y()));
        origin = device.inverted().map(snapped);
    }
    const int count = layout_->lineCount();
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout_->lineAt(i);
        if (line.textLength() > 0 || count == 1)
            line.draw(&painter, origin);
    }
    painter.restore();
}

} // namespace tovrinel::ui
