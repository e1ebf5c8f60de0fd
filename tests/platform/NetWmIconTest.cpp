/*
 * Tests netWmIcon on properties built by hand: pictures one after another, each as width, height
 * and then one ARGB value per pixel. They cover which picture is chosen for a drawn size, what
 * happens when the data is cut short or its sizes make no sense, and how shape, colours and pixel
 * count come out.
 */
#include "platform/x11/NetWmIcon.h"

#include <gtest/gtest.h>

using namespace tovrinel;

namespace {

using Values = std::vector<std::uint32_t>;

// A square picture of side × side pixels, all of one colour.
Values picture(std::uint32_t side, std::uint32_t argb)
{
    // The braces matter: they make two values, width and height, where parentheses would make
    // `side` copies of it.
    Values values { side, side };
    values.insert(values.end(), std::size_t(side) * side, argb);
    return values;
}

Values joined(std::initializer_list<Values> parts)
{
    Values all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(NetWmIcon, PicksThePictureNearestTheDrawnSize)
{
    const auto sizes = joined({ picture(16, 0xff000016), picture(32, 0xff000032), picture(48, 0xff000048), picture(128, 0xff000128) });
    struct Case {
        const char* what;
        Values property;
        int pixelSize;
        int expectedSide; // 0: no picture
    };
    // The distance to the drawn size decides. For 72, 48 is 24 away and 128 is 56 away, so 48 wins
    // and is not enlarged; for 108, 128 is 20 away and is scaled down. 32 and 40 are both 4 away
    // from 36, and the larger wins in either order. A cut-off picture leaves the whole ones before
    // it usable, but a zero width yields nothing even with a whole picture behind it. 100000 ×
    // 100000 pixels would overflow a 32-bit count.
    const Case cases[] = {
        { "36 points at scale 1", sizes, 36, 32 },
        { "36 points at scale 2", sizes, 72, 48 },
        { "36 points at scale 3: the nearest, scaled down to it", sizes, 108, 108 },
        { "smaller than all: the smallest, scaled down", sizes, 8, 8 },
        { "an exact size", sizes, 48, 48 },
        { "equally near: the larger, scaled down", joined({ picture(32, 1), picture(40, 2) }), 36, 36 },
        { "equally near, larger first", joined({ picture(40, 2), picture(32, 1) }), 36, 36 },
        { "a single picture, scaled down once", picture(256, 0xffffffff), 36, 36 },
        { "no property", {}, 36, 0 },
        { "only a size", { 16, 16 }, 36, 0 },
        { "fewer pixels than the size says", Values { 4, 4, 1, 2, 3 }, 36, 0 },
        { "a short picture after a whole one", joined({ picture(16, 1), Values { 32, 32, 1 } }), 36, 16 },
        { "a zero width", joined({ Values { 0, 16 }, picture(16, 1) }), 36, 0 },
        { "a side too large to be true", Values { 100000, 100000, 1 }, 36, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = netWmIcon(c.property, c.pixelSize);
        if (c.expectedSide == 0) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.expectedSide);
        EXPECT_EQ(image->height, c.expectedSide);
        EXPECT_EQ(image->pixels.size(), std::size_t(c.expectedSide) * c.expectedSide);
    }
}

// Each colour is multiplied by alpha / 255: 0x80ff0000 has alpha 128, so red 255 becomes 128, or
// 0x80. Opaque pixels stay the same and fully transparent ones become 0. At 3 × 2 the picture is
// below the drawn size and keeps its own.
TEST(NetWmIcon, KeepsTheShapeAndPremultipliesTheColours)
{
    // 3 × 2, row by row.
    const Values property { 3, 2, 0xffff8000, 0x80ff0000, 0x00ffffff, 0x4000ff00, 0xff123456, 0x01ffffff };
    const auto image = netWmIcon(property, 36);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->pixels, (std::vector<std::uint32_t> { 0xffff8000, 0x80800000, 0x00000000, 0x40004000, 0xff123456, 0x01010101 }));
}

TEST(NetWmIcon, ALargePictureIsScaledDownOnceToTheDrawnSize)
{
    // 400 × 200: left half opaque red, right half opaque blue; fitted in 36 it is 36 × 18 of
    // the same halves, and its memory is that of 36 × 18 pixels.
    Values property { 400, 200 };
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x)
            property.push_back(x < 200 ? 0xffff0000u : 0xff0000ffu);
    }
    const auto image = netWmIcon(property, 36);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 36);
    EXPECT_EQ(image->height, 18);
    EXPECT_EQ(image->pixels.size(), 36u * 18u);
    // The two ends of the first row lie far from the colour border in the middle, so scaling must
    // leave them pure.
    EXPECT_EQ(image->pixels[0], 0xffff0000u);
    EXPECT_EQ(image->pixels[35], 0xff0000ffu);
}
