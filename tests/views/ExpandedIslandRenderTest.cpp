// Each tab drawn at device pixel ratios 2, 1.5 and 1 with realistic data, checked where a user
// would look: nothing drawn over the glyph, every text and symbol inside its own box, a long
// title cut with an ellipsis. The renders are saved for a person to look at.
#include "tests/views/Island.h"
#include "tests/views/OpenIsland.h"

#include "ui/paint/RenderCaches.h"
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

// Texts in a right-to-left script run in their own direction inside their boxes; the layout
// around them stays left to right.
TEST(ExpandedIslandRender, RightToLeftTextsStayInTheirBoxes)
{
    OpenIsland island;
    island.playing("\u05E9\u05D9\u05E8 \u05E2\u05DC \u05D4\u05D9\u05DD 12", "\u0641\u0631\u0642\u0629 \u0627\u0644\u0628\u062D\u0631");
    island.running({ "\u0645\u062D\u0631\u0631 \u0627\u0644\u0646\u0635\u0648\u0635", "\u05E7\u05D1\u05E6\u05D9\u05DD" });
    for (IslandTab tab : { IslandTab::music, IslandTab::apps }) {
        island.show(tab);
        const auto tree = island.tree();
        const QRegion allowed = test::brightParts(tree->root());
        for (double dpr : { 1.0, 2.0 }) {
            const QImage picture = tree->render(dpr);
            test::saveRender(picture, QString("rtl-%1-x%2").arg(QString::fromLatin1(rawValue(tab).data())).arg(dpr));
            EXPECT_EQ(test::brightPixelsOutside(picture, dpr, allowed).outside, 0) << rawValue(tab) << " x" << dpr;
        }
    }
    // The tile stays at the leading edge, the title beside it.
    island.show(IslandTab::music);
    const auto tree = island.tree();
    const auto titles = test::textNodes(*tree, QString::fromUtf8("\u05E9\u05D9\u05E8 \u05E2\u05DC \u05D4\u05D9\u05DD 12"));
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_NEAR(titles.front()->frame.left(), 12 + 52 + 12, 0.01);
}
