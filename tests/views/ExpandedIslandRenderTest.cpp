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


using namespace tovrinel;
using test::OpenIsland;

TEST(ExpandedIslandRender, AtEveryScaleTextsAndSymbolsStayInTheirBoxesBelowTheGlyphAndALongTitleIsCut)
{
    OpenIsland island;
    const QString title = "Harvest Moon (Live at the Old Mill, Second Night, Remastered)";
    island.playing(title.toStdString(), "Neil Young & Crazy Horse", true, 300, 300);
    island.running({ "Firefox", "Terminal", "Files", "Text Editor with a Long Name", "Calculator", "Mail" });
    for (IslandTab tab : allIslandTabs) {
        island.show(tab);
        const auto tree = island.tree();
        const QRegion allowed = test::brightParts(tree->root());
        for (double dpr : { 2.0, 1.5, 1.0 }) {
            const QImage picture = tree->render(dpr);
            test::saveRender(picture, QString("tab-%1-x%2").arg(QString::fromLatin1(rawValue(tab).data())).arg(dpr));
            const auto [outside, overGlyph] = test::brightPixelsOutside(picture, dpr, allowed);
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
