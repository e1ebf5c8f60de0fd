#pragma once

#include "core/model/IslandModel.h"
#include "tests/support/FakePlatform.h"
#include "ui/host/ViewTree.h"
#include "views/NotchView.h"

#include <QImage>
#include <QRegion>

#include <memory>
#include <string>
#include <vector>

namespace tovrinel::test {

// Decodes "IMG w h" into a w × h picture with a diagonal colour ramp, so scaling and
// clipping show in the pixels. The same bytes again give the picture decoded last, as the
// program's decoder keeps a cover until its data changes.
class RampDecoder : public ImageDecoder {
public:
    ImagePtr decode(std::span<const std::uint8_t> bytes) override;
    static ImagePtr ramp(int width, int height);

private:
    std::string lastBytes_;
    ImagePtr last_;
};

// A model on fakes, open at rest, with the data a test gives it, and its view.
struct OpenIsland {
    FakePlatform platform;
    RampDecoder decoder;
    const TextCatalogue& texts;
    IslandModel model { ports() };
    int terminations = 0;
    NotchView view { model, platform.registry, [this] { ++terminations; } };

    static constexpr QSizeF canvas { 380, 152 };

    // Its texts in English, or from the given catalogue.
    OpenIsland() : OpenIsland(nullptr) {}
    explicit OpenIsland(const TextCatalogue* catalogue);

    IslandPorts ports() { return { platform.display, platform.scheduler, platform.registry, platform.scripts, decoder, platform.host, platform.power, platform.clock, texts }; }

    // The desktop's player plays (or pauses) this track; a cover of the size, if any.
    void playing(const std::string& title, const std::string& artist, bool isPlaying = true, int coverWidth = 0, int coverHeight = 0);
    // Running applications, the first one active; an empty name gives no icon.
    std::vector<std::shared_ptr<FakeApplication>> running(const std::vector<std::string>& names, bool icons = true);
    void show(IslandTab tab);

    std::unique_ptr<ui::ViewTree> tree() const { return std::make_unique<ui::ViewTree>(view.body(), canvas); }
    QImage render(double devicePixelRatio) const { return tree()->render(devicePixelRatio); }
};

// The frame of the first laid-out view for which `match` holds, in tree order.
const ui::LayoutNode* findNode(const ui::LayoutNode& node, const std::function<bool(const ui::LayoutNode&)>& match);
// Where the tree draws bright things: its texts, symbols and pictures, a point wider for the
// antialiased edge.
QRegion brightParts(const ui::LayoutNode& root);
// Of a render at the scale, the bright pixels outside `allowed` and those in the 26-point top
// padding, where the glyph is.
struct BrightPixels {
    int outside = 0;
    int overGlyph = 0;
};
BrightPixels brightPixelsOutside(const QImage& picture, double dpr, const QRegion& allowed);

// Every laid-out text whose string is `text`.
std::vector<const ui::LayoutNode*> textNodes(const ui::ViewTree& tree, const QString& text);

} // namespace tovrinel::test
