/*
 * Puts an expanded island on fakes and gives tests ways to search its layout and pixels. Replies
 * and applications are handed to the fakes first, and the refresh that ends each such call lets
 * the model take them in. Tree searches return pointers into the laid-out nodes, so the tree must
 * outlive them. The region of bright views is in points, and the pixel check converts to points
 * before comparing.
 */
#include "tests/views/OpenIsland.h"

#include "core/ports/PlayerScripts.h"
#include "core/services/MediaService.h"
#include "ui/paint/ImageView.h"
#include "ui/text/SymbolImage.h"
#include "ui/text/Text.h"

#include <string_view>

namespace tovrinel::test {

ImagePtr RampDecoder::ramp(int width, int height)
{
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->pixels.resize(std::size_t(width) * height);
    // Red rises from left to right and blue from top to bottom: at width 64, x = 63 gives 255 * 63
    // / 63 = 255. The max keeps a side of one pixel from dividing by zero.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->pixels[std::size_t(y) * width + x] = 0xff000000u | (std::uint32_t(255 * x / std::max(1, width - 1)) << 16) | 0x40u << 8 | std::uint32_t(255 * y / std::max(1, height - 1));
    return image;
}

ImagePtr RampDecoder::decode(std::span<const std::uint8_t> bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    // Returns the same pointer, not an equal copy, so a caller comparing pointers sees no change.
    if (last_ && text == lastBytes_)
        return last_;
    int width = 0, height = 0;
    // Bytes that do not parse give null and leave the remembered picture in place.
    if (std::sscanf(text.c_str(), "IMG %d %d", &width, &height) != 2 || width <= 0 || height <= 0)
        return nullptr;
    lastBytes_ = text;
    last_ = ramp(width, height);
    return last_;
}

OpenIsland::OpenIsland(const TextCatalogue* catalogue)
    : texts(catalogue ? *catalogue : platform.texts)
{
    model.setExpanded(true);
    // One second in steps of 1/120, so the opening motion is over before a test looks.
    for (int i = 0; i < 120; ++i)
        model.tick(1.0 / 120);
}

void OpenIsland::playing(const std::string& title, const std::string& artist, bool isPlaying, int coverWidth, int coverHeight)
{
    // A second call only changes the track: the player is registered once, under this pid.
    if (!platform.registry.runningApplication(4242))
        platform.registry.addPlayer(std::string(MediaService::musicBundleIdentifier))->pid = 4242;
    platform.scripts.replyText(PlayerScripts::musicStatus, title + "|" + artist + "|" + (isPlaying ? "playing" : "paused") + "|");
    // Without a width no artwork reply is set, so one from an earlier call is not replaced here.
    if (coverWidth > 0) {
        const std::string bytes = "IMG " + std::to_string(coverWidth) + " " + std::to_string(coverHeight);
        platform.scripts.replyData(PlayerScripts::musicArtwork, { bytes.begin(), bytes.end() });
    }
    model.refreshUseful();
}

std::vector<std::shared_ptr<FakeApplication>> OpenIsland::running(const std::vector<std::string>& names, bool icons)
{
    std::vector<std::shared_ptr<FakeApplication>> apps;
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto app = platform.registry.add(int(100 + i), names[i], i == 0);
        if (icons)
            app->image = RampDecoder::ramp(64, 64);
        apps.push_back(app);
    }
    model.refreshUseful();
    return apps;
}

void OpenIsland::show(IslandTab tab) { model.setSelectedTab(tab); }

const ui::LayoutNode* findNode(const ui::LayoutNode& node, const std::function<bool(const ui::LayoutNode&)>& match)
{
    // The node itself is tried before its children, so an outer match hides those inside it.
    if (match(node))
        return &node;
    for (const ui::LayoutNode& child : node.children) {
        if (const ui::LayoutNode* found = findNode(child, match))
            return found;
    }
    return nullptr;
}

QRegion brightParts(const ui::LayoutNode& root)
{
    QRegion region;
    std::function<void(const ui::LayoutNode&)> walk = [&](const ui::LayoutNode& node) {
        // Rounded outwards to whole points after widening: 10.4 to 20.2 becomes 9.4 to 21.2, then
        // 9 to 22.
        if (dynamic_cast<const ui::Text*>(node.view) || dynamic_cast<const ui::SymbolImage*>(node.view) || dynamic_cast<const ui::ImageView*>(node.view))
            region += node.frame.adjusted(-1, -1, 1, 1).toAlignedRect();
        for (const ui::LayoutNode& child : node.children)
            walk(child);
    };
    walk(root);
    return region;
}

BrightPixels brightPixelsOutside(const QImage& picture, double dpr, const QRegion& allowed)
{
    BrightPixels found;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) <= 140)
                continue;
            // Truncation maps each device pixel to the point holding it: at ratio 2, row 51 is
            // point 25, still over the glyph, and row 52 is point 26.
            const QPoint at(int(x / dpr), int(y / dpr));
            found.overGlyph += at.y() < 26;
            // Counted independently of the line above, so one pixel can add to both.
            found.outside += !allowed.contains(at);
        }
    }
    return found;
}

namespace {
void collectTexts(const ui::LayoutNode& node, const QString& text, std::vector<const ui::LayoutNode*>& found)
{
    if (const auto* view = dynamic_cast<const ui::Text*>(node.view); view && view->text() == text)
        found.push_back(&node);
    for (const ui::LayoutNode& child : node.children)
        collectTexts(child, text, found);
}
} // namespace

std::vector<const ui::LayoutNode*> textNodes(const ui::ViewTree& tree, const QString& text)
{
    std::vector<const ui::LayoutNode*> found;
    collectTexts(tree.root(), text, found);
    return found;
}

} // namespace tovrinel::test
