/*
 * Finds or makes costly drawing results and stamps each with the current frame's number, by which
 * the end of a frame decides what to drop. Shadows and pictures are keyed by a view's address and
 * hold that view alive, while the other entries are keyed by values. References handed out stay
 * valid while other entries come and go, but not past the dropping of their own. Layers stand
 * apart: they carry no stamp and are lent out and returned.
 */
#include "ui/paint/RenderCaches.h"

#include "ui/node/ViewNode.h"

#include <QFontDatabase>
#include <QRawFont>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tovrinel::ui {

namespace {
template <class Map>
void dropUnused(Map& map, std::uint64_t oldest)
{
    std::erase_if(map, [oldest](const auto& item) { return item.second.lastUsed < oldest; });
}

// The packaged icon font the symbols come from.
const QRawFont& symbolFont(double emSize)
{
    static const QString family = [] {
        for (const QString& name : { QStringLiteral("Material Icons"), QStringLiteral("MaterialIcons") }) {
            if (QFontDatabase::families().contains(name))
                return name;
        }
        return QStringLiteral("Material Icons");
    }();
    // Just the last size asked for is kept, so a call with another size replaces the font behind
    // references returned earlier.
    static QRawFont font;
    if (!font.isValid() || font.pixelSize() != emSize) {
        QFont f(family);
        // QFont takes whole pixel sizes only, so the exact size, which may be fractional, is set
        // on the raw font afterwards.
        f.setPixelSize(64);
        font = QRawFont::fromFont(f);
        if (font.isValid())
            font.setPixelSize(emSize);
    }
    return font;
}
} // namespace

std::size_t RenderCaches::TextKeyHash::operator()(const TextKey& key) const
{
    std::size_t seed = qHash(key.text);
    // An absent line limit hashes like -1; the key's equality still tells the two apart.
    for (const std::size_t part : { qHash(key.size), qHash(key.weight), qHash(key.lineLimit.value_or(-1)), qHash(key.minimumScaleFactor), qHash(key.width) })
        seed ^= part + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    return seed;
}

const TextLayout& RenderCaches::text(const QString& text, const Environment& environment, std::optional<double> width)
{
    // A negative width is keyed as 0, which leaves -1 free to mean that no width was given. These
    // are the environment's only fields in the key: a layout that came to depend on another would
    // be reused wrongly until that field joined it.
    TextKey key { text, environment.font.size, environment.font.weight, environment.lineLimit, environment.minimumScaleFactor, width ? std::max(0.0, *width) : -1 };
    // The entry goes in with a null pointer, so a layout is built only when the key is new.
    auto [it, made] = texts_.try_emplace(std::move(key), Entry<std::unique_ptr<TextLayout>> {});
    if (made)
        it->second.value = std::make_unique<TextLayout>(text, environment, width);
    it->second.lastUsed = frame_;
    return *it->second.value;
}

const QImage& RenderCaches::scaledImage(std::uint64_t key, const QImage& source, QSize pixels)
{
    auto [it, made] = images_.try_emplace({ key, pixels.width(), pixels.height() });
    if (made) {
        it->second.value.source = source;
        // With the sizes equal, the copy shares the source's pixels and nothing is scaled.
        it->second.value.scaled = source.size() == pixels ? source : source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    it->second.lastUsed = frame_;
    return it->second.value.scaled;
}

const QImage& RenderCaches::symbol(char32_t codepoint, double emSize, double weight, const QColor& color, QSizeF scale)
{
    auto [it, made] = symbols_.try_emplace({ codepoint, emSize, weight, color.rgba(), scale.width(), scale.height() });
    if (made) {
        const QRawFont& font = symbolFont(emSize);
        const char32_t text[] = { codepoint };
        const QList<quint32> glyphs = font.isValid() ? font.glyphIndexesForString(QString::fromUcs4(text, 1)) : QList<quint32> {};
        // Glyph 0 stands for a character the font lacks. The image then stays null, and being
        // cached, the failed search is not repeated while the entry is in use.
        if (!glyphs.isEmpty() && glyphs.front() != 0) {
            const QPainterPath outline = font.pathForGlyph(glyphs.front());
            QImage& image = it->second.value;
            // Rounded up so that the em square's last partial pixel has room: 18 points at a scale
            // of 1.25 are 22.5 pixels and get 23.
            image = QImage(std::max(1, int(std::ceil(emSize * scale.width()))), std::max(1, int(std::ceil(emSize * scale.height()))), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(scale.width(), scale.height());
            // The outline is relative to the glyph's baseline; the icon font's em sits on it.
            painter.translate(0, font.ascent());
            painter.fillPath(outline, color);
            // The pen is centred on the outline, so a weight of 0.5 thickens the glyph by 0.25
            // points on each side.
            if (weight > 0)
                painter.strokePath(outline, QPen(color, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }
    it->second.lastUsed = frame_;
    return it->second.value;
}

// The style is read only when the entry is made; later calls for the same view return the shadow
// with its first style. The view must be owned by a shared_ptr, or shared_from_this throws.
DropShadow& RenderCaches::shadow(const ViewNode& node, const DropShadowStyle& style)
{
    auto [it, made] = shadows_.try_emplace(&node);
    if (made)
        it->second.value = std::make_unique<ShadowEntry>(ShadowEntry { node.shared_from_this(), DropShadow(style) });
    it->second.lastUsed = frame_;
    return it->second.value->shadow;
}

const RetainedPicture& RenderCaches::retained(const ViewNode& node, double ratio, QSizeF scale, std::optional<std::uint64_t> pressed,
    const std::function<QImage(QPoint&)>& draw, const std::function<void(RetainedPicture&, const QRegion&)>& redraw)
{
    // A view not seen before gets an empty entry here, and its null node is what sends it to a
    // full drawing below.
    auto& entry = pictures_[&node];
    RetainedPicture& picture = entry.value.picture;
    if (!entry.value.node || picture.ratio != ratio || picture.scale != scale || picture.pressed != pressed) {
        entry.value.node = node.shared_from_this();
        picture = { {}, {}, ratio, scale, pressed, {} };
        picture.image = draw(picture.origin);
        picture.core = FlatCore::of(picture.image);
    } else if (!entry.value.stale.isEmpty() && !picture.image.isNull()) {
        redraw(picture, entry.value.stale);
        // What was redrawn may lie in the flat middle.
        picture.core = FlatCore::of(picture.image);
    }
    // Cleared after a full drawing too, since that already shows the current content.
    entry.value.stale = {};
    entry.lastUsed = frame_;
    return picture;
}

void RenderCaches::keepPicture(const ViewNode& before, const ViewNode& now, const QRegion& stale)
{
    const auto it = pictures_.find(&before);
    if (it == pictures_.end())
        return;
    // Moved out and erased before the new entry is stored, so it also works when both views are
    // the same. The moved entry keeps its last-used stamp: being handed on does not count as use.
    Entry<PictureEntry> entry = std::move(it->second);
    pictures_.erase(it);
    entry.value.node = now.shared_from_this();
    // Added to what was stale already, as a picture can be handed on several times before it is
    // next painted.
    entry.value.stale += stale;
    pictures_[&now] = std::move(entry);
}

QImage RenderCaches::takeLayer(QSize pixels)
{
    // A layer leaves the pool while it is lent, so a group painted inside another of the same size
    // gets an image of its own.
    const auto it = std::find_if(layers_.begin(), layers_.end(), [pixels](const QImage& layer) { return layer.size() == pixels; });
    QImage layer;
    if (it != layers_.end()) {
        layer = std::move(*it);
        layers_.erase(it);
    } else {
        layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    // A layer given back carries the ratio it was composited at; it is drawn into in pixels.
    layer.setDevicePixelRatio(1);
    layer.fill(Qt::transparent);
    return layer;
}

// The limit of eight counts layers of all sizes together; one returned beyond it is simply
// released.
void RenderCaches::giveBackLayer(QImage layer)
{
    // A few of each size are enough: layers are taken and given back within one paint.
    if (!layer.isNull() && layers_.size() < 8)
        layers_.push_back(std::move(layer));
}

void RenderCaches::endFrame()
{
    // An entry last used in frame 5 survives the ends of frames 5 and 6, where the oldest kept is
    // 4 and 5, and goes at the end of frame 7. The test on the first frame keeps the limit at 0.
    const std::uint64_t oldest = frame_ > 1 ? frame_ - 1 : 0;
    dropUnused(texts_, oldest);
    dropUnused(images_, oldest);
    dropUnused(symbols_, oldest);
    dropUnused(shadows_, oldest);
    dropUnused(pictures_, oldest);
    ++frame_;
}

} // namespace tovrinel::ui
