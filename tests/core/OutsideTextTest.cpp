/*
 * Checks that OutsideText::cut keeps whole grapheme clusters from the start of a text, up to
 * maxClusters, and returns a shorter text as it is.
 */
#include "core/support/OutsideText.h"

#include <gtest/gtest.h>

using namespace tovrinel;

namespace {

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(OutsideText, IsCutToItsFirstGraphemeClustersBeforeAnythingLaysItOut)
{
    // A hex escape takes in every hex digit that follows it, so a letter such as a or e cannot
    // come right after one in the same literal.
    const std::string accented = "e\xCC\x81";                       // e + combining acute: one cluster
    const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";     // two regional indicators
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // woman ZWJ girl
    const std::string mixed = "a\xD0\x96\xE4\xB8\xAD\xD8\xB9" + accented;   // Latin, Cyrillic, Han, Arabic
    // The mixed piece is 5 clusters: 204 copies make 1020 and the 4 without the accented e reach
    // 1024, so that row holds only while maxClusters is 1024. A letter with 65536 marks comes out
    // empty, not split; in the last row the budget is full before such a cluster is reached.
    const struct {
        const char* what;
        std::string text;
        std::string cut;
    } cases[] = {
        { "short", "Song", "Song" },
        { "empty", "", "" },
        { "exactly the budget", std::string(OutsideText::maxClusters, 'a'), std::string(OutsideText::maxClusters, 'a') },
        { "a megabyte", std::string(1 << 20, 'a'), std::string(OutsideText::maxClusters, 'a') },
        { "combining marks stay with their letter", repeated(accented, 3000), repeated(accented, OutsideText::maxClusters) },
        { "flags", repeated(flag, 2000), repeated(flag, OutsideText::maxClusters) },
        { "joined emoji", repeated(family, 2000), repeated(family, OutsideText::maxClusters) },
        { "mixed scripts", repeated(mixed, 1000), repeated(mixed, 204) + "a\xD0\x96\xE4\xB8\xAD\xD8\xB9" },
        { "one cluster of endless marks", "a" + repeated("\xCC\x81", 1 << 16), "" },
        { "a letter, then endless marks", "b" + std::string(2000, 'x') + "a" + repeated("\xCC\x81", 1 << 16), std::string(1, 'b') + std::string(OutsideText::maxClusters - 1, 'x') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OutsideText::cut(c.text), c.cut);
    }
}
