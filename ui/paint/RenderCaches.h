#pragma once

#include "ui/node/Environment.h"
#include "ui/paint/DropShadow.h"
#include "ui/paint/FlatCore.h"
#include "ui/text/TextLayout.h"

#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tovrinel::ui {

class ViewNode;

// A view's drawing kept as a picture at `ratio` device pixels a point, scaled by `scale`;
// `origin` is where its top-left pixel lies, in the view's coordinates times both.
struct RetainedPicture {
    QImage image;
    QPoint origin;
    double ratio = 0;
    QSizeF scale;
    std::optional<std::uint64_t> pressed; // the button drawn held down in it
    FlatCore core;
};

// What is expensive to make and the same from one frame to the next: shaped text, images
// scaled to the pixels they cover, symbol outlines, blurred shadows, the pictures of retained
// views, and offscreen layers.
// Owned by whatever shows trees (the host) and handed to each tree it builds. Every entry
// is keyed by everything it depends on, so it is simply made anew when that changes; an
// entry not used for a whole frame is dropped at the end of the next.
class RenderCaches {
public:
    RenderCaches() = default;
    RenderCaches(const RenderCaches&) = delete;
    RenderCaches& operator=(const RenderCaches&) = delete;

    // The text laid out for the environment and width (absent: its ideal width).
    const TextLayout& text(const QString& text, const Environment& environment, std::optional<double> width);

    // `source` scaled smoothly to exactly `pixels`; `key` identifies the source's content.
    const QImage& scaledImage(std::uint64_t key, const QImage& source, QSize pixels);

    // A symbol glyph of the icon font drawn in `color` into the pixels of its em square of
    // `emSize` points at `scale` device pixels a point, heavier than the font by `weight`:
    // the width of an outline drawn around the glyph, in points.
    const QImage& symbol(char32_t codepoint, double emSize, double weight, const QColor& color, QSizeF scale);

    // The kept shadow of a shadow view; the view is kept alive with it, so its address
    // cannot come back as another view's.
    DropShadow& shadow(const ViewNode& node, const DropShadowStyle& style);

    // The kept picture of a retained view at the ratio and scale with that button held, drawn
    // by `draw` (which sets the origin) when there is none yet; the view is kept alive with it.
    // A picture taken over from the view before it is brought up to date by `redraw`, told
    // where it is stale (in the view's coordinates), before it is used.
    const RetainedPicture& retained(const ViewNode& node, double ratio, QSizeF scale, std::optional<std::uint64_t> pressed,
        const std::function<QImage(QPoint& origin)>& draw, const std::function<void(RetainedPicture&, const QRegion& stale)>& redraw);
    // The view at the place of `before` in a tree built anew takes over its picture, which
    // no longer shows the content in `stale`.
    void keepPicture(const ViewNode& before, const ViewNode& now, const QRegion& stale);

    // A transparent premultiplied image of the size, from those given back earlier.
    QImage takeLayer(QSize pixels);
    void giveBackLayer(QImage layer);

    // Ends a frame: drops what neither this frame nor the one before used.
    void endFrame();

    std::size_t entryCount() const { return texts_.size() + images_.size() + symbols_.size() + shadows_.size() + pictures_.size(); }

private:
    template <class Value>
    struct Entry {
        Value value;
        std::uint64_t lastUsed = 0;
    };
    struct TextKey {
        QString text;
        double size;
        int weight;
        std::optional<int> lineLimit;
        double minimumScaleFactor;
        double width; // negative: no width proposed
        bool operator==(const TextKey& other) const = default;
    };
    struct TextKeyHash {
        std::size_t operator()(const TextKey& key) const;
    };
    struct ImageEntry {
        QImage source; // keeps the source, and with it the key's meaning, alive
        QImage scaled;
    };
    struct ShadowEntry {
        std::shared_ptr<const ViewNode> node;
        DropShadow shadow;
    };

    std::uint64_t frame_ = 1;
    std::unordered_map<TextKey, Entry<std::unique_ptr<TextLayout>>, TextKeyHash> texts_;
    std::map<std::tuple<std::uint64_t, int, int>, Entry<ImageEntry>> images_;
    std::map<std::tuple<char32_t, double, double, QRgb, double, double>, Entry<QImage>> symbols_;
    std::map<const ViewNode*, Entry<std::unique_ptr<ShadowEntry>>> shadows_;
    struct PictureEntry {
        std::shared_ptr<const ViewNode> node;
        RetainedPicture picture;
        QRegion stale;
    };
    std::map<const ViewNode*, Entry<PictureEntry>> pictures_;
    std::vector<QImage> layers_;
};

} // namespace tovrinel::ui
