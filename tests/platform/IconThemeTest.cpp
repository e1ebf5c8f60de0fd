#include "platform/xdg/IconTheme.h"
#include "tests/platform/FixtureDirectory.h"

#include <gtest/gtest.h>

using namespace tovrinel;
using tovrinel::test::FixtureDirectory;

namespace {

std::string themeIndex(const std::string& inherits)
{
    return "[Icon Theme]\nName=T\nInherits=" + inherits + "\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n";
}

} // namespace

// Themes whose Inherits loop, directly or through others, or branch back into each other:
// each lookup searches each theme once, in the order the rules give, and ends.
TEST(IconTheme, EachThemeIsSearchedOncePerLookupWhateverItsInheritanceSays)
{
    FixtureDirectory icons;
    icons.write("self/index.theme", themeIndex("self,self,other,self"));
    icons.write("other/index.theme", themeIndex("self,other,branch,branch"));
    icons.write("branch/index.theme", themeIndex("other,self,hicolor,branch"));
    icons.write("hicolor/index.theme", themeIndex("self,branch"));
    icons.write("hicolor/48x48/apps/found.png", "not decoded here");
    icons.write("self/48x48/apps/own.png", "not decoded here");

    IconTheme theme("self", { icons.path() });
    const std::vector<std::string> everyTheme { "self", "other", "branch", "hicolor" };
    EXPECT_EQ(theme.find("nowhere", 48), std::nullopt);
    EXPECT_EQ(theme.lastSearched(), everyTheme);
    EXPECT_EQ(theme.find("found", 48), icons.path() / "hicolor/48x48/apps/found.png");
    EXPECT_EQ(theme.lastSearched(), everyTheme);
    EXPECT_EQ(theme.find("own", 48), icons.path() / "self/48x48/apps/own.png");
    EXPECT_EQ(theme.lastSearched(), std::vector<std::string> { "self" });

    // A chain far longer than any real one, every link also inheriting the first: a lookup
    // stops at its budget of themes.
    for (int i = 0; i < 200; ++i)
        icons.write("chain" + std::to_string(i) + "/index.theme", themeIndex("chain" + std::to_string(i + 1) + ",chain0"));
    IconTheme chained("chain0", { icons.path() });
    EXPECT_EQ(chained.find("nowhere", 48), std::nullopt);
    EXPECT_LE(chained.lastSearched().size(), 32u);
}
