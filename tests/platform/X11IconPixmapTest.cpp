/*
 * Checks how an icon is read from a window's WM_HINTS, first from bare words without a server,
 * then from real pixmaps on a live display. In the second test one connection draws the pixmaps
 * and another, the one under test, reads them by id, so each pixmap must be finished on the server
 * before it is queried. The queries run in three passes over one vector: built, asked for pixels,
 * answered. Pixmaps that fail thus sit among good ones on the same connection.
 */
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11IconPixmapQuery.h"
#include "tests/platform/X11Peers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tovrinel;
using namespace tovrinel::test;

TEST(WmHintsIcon, TakesOnlyWhatTheFlagsAnnounce)
{
    // The flags are word 0, the pixmap word 3 and the mask word 7, so eight words are enough for
    // both and four for the pixmap alone.
    constexpr std::uint32_t pixmapHint = 1 << 2, maskHint = 1 << 5;
    const struct {
        const char* what;
        std::vector<std::uint32_t> hints;
        xcb_pixmap_t pixmap, mask;
    } cases[] = {
        { "a pixmap and its mask", wmHints(pixmapHint | maskHint, 7, 9), 7, 9 },
        { "a mask the flags leave out", wmHints(pixmapHint, 7, 9), 7, XCB_PIXMAP_NONE },
        { "a pixmap the flags leave out", wmHints(maskHint, 7, 9), XCB_PIXMAP_NONE, XCB_PIXMAP_NONE },
        { "the words of an older client, without the window group", { pixmapHint | maskHint, 1, 1, 7, 0, 0, 0, 9 }, 7, 9 },
        { "too short for the mask", { pixmapHint | maskHint, 1, 1, 7 }, 7, XCB_PIXMAP_NONE },
        { "too short for the pixmap", { pixmapHint, 1, 1 }, XCB_PIXMAP_NONE, XCB_PIXMAP_NONE },
        { "none", {}, XCB_PIXMAP_NONE, XCB_PIXMAP_NONE },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto icon = wmHintsIcon(c.hints);
        EXPECT_EQ(icon.pixmap, c.pixmap);
        EXPECT_EQ(icon.mask, c.mask);
    }
}

TEST(X11IconPixmapQuery, ReadsThePixmapAndItsMaskAsWindowManagersShowThem)
{
    TestDisplay display;
    const auto x = X11Connection::open();
    ASSERT_NE(x, nullptr);

    // Pixmaps drawn by the server in its own layout: the left half in one pixel, the right in
    // another; masks that show the top half.
    constexpr std::uint16_t side = 16, half = side / 2;
    // The right colour fills the whole square first, then the left one paints over columns 0 to 7,
    // so the order of the fills matters.
    const auto halves = [&](std::uint8_t depth, std::uint32_t left, std::uint32_t right) {
        return display.pixmap(depth, side, side, { { { 0, 0, side, side }, right }, { { 0, 0, half, side }, left } });
    };
    const auto mask = display.pixmap(1, side, side, { { { 0, 0, side, half }, 1 } });
    const auto colour = halves(24, 0xff0000, 0x0000ff);
    // Freed at once, so its id names nothing by the time it is queried and the server answers with
    // errors.
    const auto freed = halves(24, 0xff0000, 0x0000ff);
    display.freePixmap(freed);

    constexpr std::uint32_t red = 0xffff0000u, blue = 0xff0000ffu, black = 0xff000000u, white = 0xffffffffu, clear = 0;
    struct Seen {
        std::uint32_t topLeft, topRight, bottomLeft;
    };
    // A mask that must be ignored is drawn so that applying it would show: the 8 by 8 one is set
    // in rows 0 and 1 only, while the samples start at row 2, and the 24-bit one is 0 under the
    // left samples. For the colours held to their alpha, 0x40ff8000 has alpha 0x40, so ff and 80
    // both come down to 40 and give 0x40404000.
    const struct {
        const char* what;
        WmHintsIcon icon;
        std::optional<Seen> seen; // nothing: no picture
    } cases[] = {
        { "a bitmap and its mask, as xeyes gives: light on the dark island", { halves(1, 1, 0), mask }, Seen { white, black, clear } },
        { "a colour pixmap and its mask, as xterm gives", { colour, mask }, Seen { red, blue, clear } },
        { "a pixmap with an alpha of its own", { halves(32, 0x80400000, 0xff00ff00), XCB_PIXMAP_NONE }, Seen { 0x80400000u, 0xff00ff00u, 0x80400000u } },
        { "colours above their alpha are held to it", { halves(32, 0x40ff8000, 0), XCB_PIXMAP_NONE }, Seen { 0x40404000u, 0, 0x40404000u } },
        { "a bitmap without a mask", { halves(1, 1, 0), XCB_PIXMAP_NONE }, Seen { white, black, white } },
        { "a mask of another size shows all", { colour, display.pixmap(1, half, half, { { { 0, 0, half, 2 }, 1 } }) }, Seen { red, blue, red } },
        { "a mask that is no bitmap shows all", { colour, halves(24, 0, 0xffffff) }, Seen { red, blue, red } },
        { "a mask that is gone shows all", { colour, freed }, Seen { red, blue, red } },
        { "a pixmap that is gone", { freed, mask }, std::nullopt },
        { "a pixmap beyond the budget", { display.pixmap(24, 1025, 4, {}), XCB_PIXMAP_NONE }, std::nullopt },
        { "no pixmap", { XCB_PIXMAP_NONE, mask }, std::nullopt },
    };
    // Every question of a step before any answer, as the registry asks them.
    std::vector<X11IconPixmapQuery> queries;
    for (const auto& c : cases)
        queries.emplace_back(*x, c.icon);
    for (auto& query : queries)
        query.askPixels(*x);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const auto picture = queries[i].answer(*x);
        // Ends the test on a mismatch, so past this point a picture means that seen holds a value.
        ASSERT_EQ(picture != nullptr, cases[i].seen.has_value());
        if (!picture)
            continue;
        ASSERT_EQ(picture->width, side);
        ASSERT_EQ(picture->height, side);
        ASSERT_EQ(picture->pixels.size(), std::size_t(side) * side);
        // Rows follow each other without padding: at(2, 13) is pixel 13 * 16 + 2 = 210.
        const auto at = [&](int x, int y) { return picture->pixels[std::size_t(y * side + x)]; };
        EXPECT_EQ(at(2, 2), cases[i].seen->topLeft);
        EXPECT_EQ(at(side - 3, 2), cases[i].seen->topRight);
        EXPECT_EQ(at(2, side - 3), cases[i].seen->bottomLeft);
    }
    EXPECT_FALSE(x->broken()) << "the errors of pixmaps that are gone leave the connection fit";
}
