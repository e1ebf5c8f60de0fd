// Each tab drawn at device pixel ratios 2, 1.5 and 1 with realistic data, checked where a user
// would look: nothing drawn over the glyph, every text and symbol inside its own box, a long
// title cut with an ellipsis. The renders are saved for a person to look at.
#include "tests/views/Island.h"
#include "tests/views/OpenIsland.h"

#include "ui/RenderCaches.h"
#include "ui/paint/ImageView.h"
#include "ui/text/SymbolImage.h"
#include "ui/text/Text.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tovrinel;
using test::OpenIsland;

namespace {

// Where the tab draws bright things: its texts, symbols and pictures, a point wider for the
// antialiased edge.
QRegion brightParts(const ui::LayoutNode& root)
{
    QRegion region;
    std::function<void(const ui::LayoutNode&)> walk = [&](const ui::LayoutNode& node) {
        if (dynamic_cast<const ui::Text*>(node.view) || dynamic_cast<const ui::SymbolImage*>(node.view) || dynamic_cast<const ui::ImageView*>(node.view))
            region += node.frame.adjusted(-1, -1, 1, 1).toAlignedRect();
        for (const ui::LayoutNode& child : node.children)
            walk(child);
    };
    walk(root);
    return region;
}

} // namespace

TEST(ExpandedIslandRender, AtEveryScaleTextsAndSymbolsStayInTheirBoxesBelowTheGlyphAndALongTitleIsCut)
{
    OpenIsland island;
    const QString title = "Harvest Moon (Live at the Old Mill, Second Night, Remastered)";
    island.playing(title.toStdString(), "Neil Young & Crazy Horse", true, 300, 300);
    island.running({ "Firefox", "Terminal", "Files", "Text Editor with a Long Name", "Calculator", "Mail" });
    for (IslandTab tab : allIslandTabs) {
        island.show(tab);
        const auto tree = island.tree();
        const QRegion allowed = brightParts(tree->root());
        for (double dpr : { 2.0, 1.5, 1.0 }) {
            const QImage picture = tree->render(dpr);
            test::saveRender(picture, QString("tab-%1-x%2").arg(QString::fromLatin1(rawValue(tab).data())).arg(dpr));
            int outside = 0, overGlyph = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    if (qGray(picture.pixel(x, y)) <= 140)
                        continue;
                    const QPoint at(int(x / dpr), int(y / dpr));
                    overGlyph += at.y() < 26;
                    outside += !allowed.contains(at);
                }
            }
            EXPECT_EQ(overGlyph, 0) << rawValue(tab) << " x" << dpr << ": nothing bright in the top padding";
            EXPECT_EQ(outside, 0) << rawValue(tab) << " x" << dpr << ": bright pixels outside every text, symbol and picture";
        }
    }

    // The title is one line, cut at the end within the room it was given.
    island.show(IslandTab::music);
    const auto tree = island.tree();
    const std::vector<const ui::LayoutNode*> titles = test::textNodes(*tree, title);
    ASSERT_EQ(titles.size(), 1u);
    ui::RenderCaches caches;
    const ui::TextLayout& shown = caches.text(title, titles.front()->environment, titles.front()->frame.width());
    EXPECT_TRUE(shown.shownText().endsWith(QChar(0x2026))) << shown.shownText().toStdString();
    EXPECT_LT(titles.front()->frame.height(), 20) << "one line";
}
