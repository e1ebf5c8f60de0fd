// Each tab drawn at device pixel ratio 2 with realistic data, checked where a user would look.
#include "tests/views/Island.h"
#include "tests/views/OpenIsland.h"

#include <gtest/gtest.h>

using namespace tovrinel;
using test::OpenIsland;

TEST(ExpandedIslandRender, EveryTabAtTwoAndOne)
{
    OpenIsland island;
    island.playing("Harvest Moon (Live at the Old Mill, Second Night, Remastered)", "Neil Young & Crazy Horse", true, 300, 170);
    island.running({ "Firefox", "Terminal", "Files", "Text Editor with a Long Name", "Calculator", "Mail" });
    for (IslandTab tab : allIslandTabs) {
        island.show(tab);
        for (double dpr : { 1.0, 2.0 })
            test::saveRender(island.render(dpr), QString("tab-%1-x%2").arg(QString::fromLatin1(rawValue(tab).data())).arg(dpr));
    }
}
