// The picture of a WM_HINTS icon pixmap, in any layout an X server may send: the first byte
// chooses the depth, byte and bit orders and scanline unit, the next two the width and height,
// the fourth whether a mask comes; the rest is the pixmap's data, then the mask's. The picture
// is the pixmap's size, premultiplied, clear where the mask hides it, and a bitmap is black and
// white.
#include "fuzz/support/FuzzInput.h"
#include "platform/x11/WmHintsIcon.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace tovrinel;

namespace {

struct DestroyImage {
    void operator()(xcb_image_t* image) const { xcb_image_destroy(image); }
};
using XcbImage = std::unique_ptr<xcb_image_t, DestroyImage>;

// An image of that layout over the next bytes of the input; null when too few are left.
XcbImage imageOver(std::vector<std::uint8_t>& bytes, std::size_t& used, std::uint16_t width, std::uint16_t height, std::uint8_t depth,
    std::uint8_t layout)
{
    const std::uint8_t units[] = { 8, 16, 32 };
    const auto byteOrder = layout & 8 ? XCB_IMAGE_ORDER_MSB_FIRST : XCB_IMAGE_ORDER_LSB_FIRST;
    const auto bitOrder = layout & 16 ? XCB_IMAGE_ORDER_MSB_FIRST : XCB_IMAGE_ORDER_LSB_FIRST;
    const std::uint8_t bpp = depth == 1 ? 1 : 32;
    const std::uint8_t unit = depth == 1 ? units[(layout >> 5) % 3] : 32;
    XcbImage image(xcb_image_create(width, height, XCB_IMAGE_FORMAT_Z_PIXMAP, 32, depth, bpp, unit, byteOrder, bitOrder, nullptr, ~0u, nullptr));
    if (!image || bytes.size() - used < image->size)
        return nullptr;
    image->data = bytes.data() + used;
    used += image->size;
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::uint8_t depths[] = { 1, 24, 32 };
    const std::uint8_t depth = depths[data[0] % 3];
    const std::uint16_t width = data[1] % 64 + 1, height = data[2] % 64 + 1;
    std::vector<std::uint8_t> bytes(data + 4, data + size);
    std::size_t used = 0;
    const auto pixmap = imageOver(bytes, used, width, height, depth, data[0]);
    if (!pixmap)
        return 0;
    const auto mask = data[3] & 1 ? imageOver(bytes, used, width, height, 1, data[3]) : nullptr;

    const auto picture = iconPixmapPicture(*pixmap, PixelChannels { 0xff0000, 0xff00, 0xff }, mask.get());
    FUZZ_CHECK(picture != nullptr);
    FUZZ_CHECK(picture->width == width && picture->height == height);
    FUZZ_CHECK(picture->pixels.size() == std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto pixel = picture->pixels[y * width + x];
            const auto alpha = pixel >> 24;
            FUZZ_CHECK((pixel >> 16 & 0xff) <= alpha && (pixel >> 8 & 0xff) <= alpha && (pixel & 0xff) <= alpha);
            if (mask && !xcb_image_get_pixel(mask.get(), x, y))
                FUZZ_CHECK(pixel == 0);
            else if (depth == 1)
                FUZZ_CHECK(pixel == 0xff000000u || pixel == 0xffffffffu);
            else if (depth == 24)
                FUZZ_CHECK(alpha == 0xff);
        }
    }
    return 0;
}
