/*
 * Records what a QPainter draws and plays it back on another painter. QPainter sends its changes
 * of state to Engine::updateState(), which merges them into state_; each draw call then stores a
 * copy of state_ with its path, image or text in calls. replay() goes through calls in order and
 * sets the stored state before each one, so no call depends on what an earlier one left set.
 */
#include "bench/RecordedCalls.h"

#include <QTextItem>

#include <climits>
#include <variant>

namespace tovrinel::bench {

namespace {
struct State {
    QTransform transform;
    qreal opacity = 1;
    QBrush brush;
    QPen pen;
    QPointF brushOrigin;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    QPainter::RenderHints hints;
    bool clipped = false;
    QPainterPath clip; // in device coordinates
    QFont font;
};
struct PathCall {
    QPainterPath path;
};
struct ImageCall {
    QRectF target;
    QImage image;
    QRectF source;
};
struct TextCall {
    QPointF at;
    QString text;
};
} // namespace

struct RecordedCalls::Call {
    State state;
    std::variant<PathCall, ImageCall, TextCall> what;
};

class RecordedCalls::Engine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating some of them before the calls arrive.
    // Shapes without an override here, such as rectangles and ellipses, reach drawPath() or
    // drawPolygon() through the base class.
    Engine() : QPaintEngine(AllFeatures) { }

    // The calls are not cleared here, so a second painter on the device adds to the record of the
    // first.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    // QPainter flags only what changed, so the other fields keep their last values. The transform
    // is taken first because the clip further down is mapped with it.
    void updateState(const QPaintEngineState& s) override
    {
        const auto flags = s.state();
        if (flags & DirtyTransform)
            state_.transform = s.transform();
        if (flags & DirtyOpacity)
            state_.opacity = s.opacity();
        if (flags & DirtyBrush)
            state_.brush = s.brush();
        if (flags & DirtyPen)
            state_.pen = s.pen();
        if (flags & DirtyBrushOrigin)
            state_.brushOrigin = s.brushOrigin();
        if (flags & DirtyCompositionMode)
            state_.composition = s.compositionMode();
        if (flags & DirtyHints)
            state_.hints = s.renderHints();
        if (flags & DirtyFont)
            state_.font = s.font();
        if (flags & DirtyClipEnabled)
            state_.clipped = s.isClipEnabled();
        if (flags & (DirtyClipPath | DirtyClipRegion)) {
            QPainterPath clip;
            if (flags & DirtyClipPath)
                clip = state_.transform.map(s.clipPath());
            else
                clip.addRegion(state_.transform.map(s.clipRegion()));
            const Qt::ClipOperation operation = s.clipOperation();
            if (operation == Qt::NoClip) {
                state_.clipped = false;
            } else {
                // Both clips are in device coordinates, so they can be intersected even if the
                // transform changed between them: 0 to 100 across with 50 to 150 leaves 50 to 100.
                // With no clip in force, the new one is taken whole.
                state_.clip = operation == Qt::IntersectClip && state_.clipped ? state_.clip.intersected(clip) : clip;
                state_.clipped = true;
            }
        }
    }

    void drawPath(const QPainterPath& path) override { calls.push_back({ state_, PathCall { path } }); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        // A polyline stays open, or the pen would also draw a line from its last point back to its
        // first.
        if (mode != PolylineMode)
            path.closeSubpath();
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        calls.push_back({ state_, PathCall { path } });
    }
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override
    {
        calls.push_back({ state_, ImageCall { target, pixmap.toImage(), source } });
    }
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source, Qt::ImageConversionFlags) override
    {
        calls.push_back({ state_, ImageCall { target, image, source } });
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        // The item's font can differ from the painter's, and replay() takes the font from the
        // stored state, so a changed copy carries it.
        State withFont = state_;
        withFont.font = item.font();
        calls.push_back({ withFont, TextCall { at, item.text() } });
    }

    std::vector<Call> calls;

private:
    State state_;
};

RecordedCalls::RecordedCalls(QSize size, double ratio)
    : size_(size)
    , ratio_(ratio)
    , engine_(std::make_unique<Engine>())
{
}

// Defined here because the unique_ptr needs the complete Engine to delete it.
RecordedCalls::~RecordedCalls() = default;

QPaintEngine* RecordedCalls::paintEngine() const { return engine_.get(); }

int RecordedCalls::metric(PaintDeviceMetric metric) const
{
    // Text is shaped at the resolution of an image, so the replay's text matches the record's.
    static const QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    const QPaintDevice& reference = image;
    switch (metric) {
    case PdmWidth:
        return size_.width();
    case PdmHeight:
        return size_.height();
    case PdmDevicePixelRatio:
        return int(ratio_);
    case PdmDevicePixelRatioScaled:
        // Fixed point with a scale of 65536: a ratio of 1.5 gives 98304 here, while the
        // whole-number metric above gives 1.
        return int(ratio_ * devicePixelRatioFScale());
    case PdmDpiX:
        return reference.logicalDpiX();
    case PdmDpiY:
        return reference.logicalDpiY();
    case PdmPhysicalDpiX:
        return reference.physicalDpiX();
    case PdmPhysicalDpiY:
        return reference.physicalDpiY();
    case PdmWidthMM:
        // An inch is 254 / 10 mm, so 960 pixels at 96 dpi are 254 mm.
        return size_.width() * 254 / (10 * reference.logicalDpiX());
    case PdmHeightMM:
        return size_.height() * 254 / (10 * reference.logicalDpiY());
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return INT_MAX;
    default:
        return 0;
    }
}

// Replaces the painter's transform, clip and other state and does not put them back, so a caller
// who needs them must save them first.
void RecordedCalls::replay(QPainter& painter) const
{
    for (const Call& call : engine_->calls) {
        const State& s = call.state;
        painter.setRenderHints(s.hints);
        if (s.clipped) {
            // The stored clip is already in device coordinates, so it is set under the identity
            // transform; under the call's own transform it would be mapped twice.
            painter.setTransform(QTransform());
            painter.setClipPath(s.clip);
        } else {
            painter.setClipping(false);
        }
        painter.setTransform(s.transform);
        painter.setOpacity(s.opacity);
        painter.setCompositionMode(s.composition);
        painter.setBrushOrigin(s.brushOrigin);
        if (const auto* path = std::get_if<PathCall>(&call.what)) {
            painter.setBrush(s.brush);
            painter.setPen(s.pen);
            painter.drawPath(path->path);
        } else if (const auto* image = std::get_if<ImageCall>(&call.what)) {
            painter.drawImage(image->target, image->image, image->source);
        } else if (const auto* text = std::get_if<TextCall>(&call.what)) {
            painter.setFont(s.font);
            painter.setPen(s.pen);
            painter.drawText(text->at, text->text);
        }
    }
}

} // namespace tovrinel::bench
