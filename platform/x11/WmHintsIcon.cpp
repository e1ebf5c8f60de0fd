/*
 * Finds the icon pixmaps named in a window's hints and converts their contents to a picture.
 * wmHintsIcon() yields only ids; fetching the images is left to the caller, who passes them to
 * iconPixmapPicture(). That works pixel by pixel, with channel() bringing each colour to eight
 * bits whatever its width in the pixel.
 */
#include "platform/x11/WmHintsIcon.h"

#include <algorithm>
#include <bit>

namespace tovrinel {

namespace {

// The flags and fields of WM_HINTS, in the order of the property's words.
constexpr std::uint32_t iconPixmapHint = 1 << 2;
constexpr std::uint32_t iconMaskHint = 1 << 5;
constexpr std::size_t flagsField = 0, iconPixmapField = 3, iconMaskField = 7;

// The value of one channel, from its bits in the pixel, on the scale 0 to 255.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask)
{
    // Must come first: a zero mask has 32 trailing zeros, and shifting by 32 is undefined.
    if (mask == 0)
        return 0;
    // The mask shifted down is the channel's largest value. For mask 0xf800 that is 31, so a value
    // of 16 becomes (16 × 255 + 15) / 31 = 132. 64 bits keep the product from overflowing with
    // wide masks.
    const std::uint64_t largest = mask >> std::countr_zero(mask);
    const std::uint64_t value = (pixel & mask) >> std::countr_zero(mask);
    return std::uint32_t((value * 255 + largest / 2) / largest);
}

} // namespace

WmHintsIcon wmHintsIcon(std::span<const std::uint32_t> hints)
{
    WmHintsIcon icon;
    // A property too short to hold the pixmap field counts as naming none, and a mask is taken
    // only along with a pixmap.
    if (hints.size() <= iconPixmapField || !(hints[flagsField] & iconPixmapHint))
        return icon;
    icon.pixmap = hints[iconPixmapField];
    if (hints.size() > iconMaskField && (hints[flagsField] & iconMaskHint))
        icon.mask = hints[iconMaskField];
    return icon;
}

ImagePtr iconPixmapPicture(xcb_image_t& pixmap, const PixelChannels& channels, xcb_image_t* mask)
{
    if (pixmap.width == 0 || pixmap.height == 0)
        return nullptr;
    // The mask is read at the pixmap's coordinates, so only one of equal size can be used.
    if (mask && (mask->depth != 1 || mask->width != pixmap.width || mask->height != pixmap.height))
        mask = nullptr;
    // Shifting a 32-bit 1 by 32 is undefined, hence the separate case. With 8-bit colour masks in
    // the low 24 bits, depth 24 leaves no alpha bits and the pixels are opaque, while depth 32
    // leaves 0xff000000.
    const std::uint32_t depthBits = pixmap.depth >= 32 ? ~0u : (1u << pixmap.depth) - 1;
    const std::uint32_t alphaMask = depthBits & ~(channels.red | channels.green | channels.blue);

    auto image = std::make_shared<Image>();
    image->width = pixmap.width;
    image->height = pixmap.height;
    image->pixels.resize(std::size_t(pixmap.width) * pixmap.height);
    auto out = image->pixels.begin();
    for (std::uint32_t y = 0; y < pixmap.height; ++y) {
        for (std::uint32_t x = 0; x < pixmap.width; ++x, ++out) {
            if (mask && !xcb_image_get_pixel(mask, x, y)) {
                *out = 0;
                continue;
            }
            const std::uint32_t pixel = xcb_image_get_pixel(&pixmap, x, y);
            // Bitmaps are settled before any channel mask is applied, as the masks do not describe
            // them.
            if (pixmap.depth == 1) {
                *out = pixel ? 0xffffffffu : 0xff000000u;
                continue;
            }
            const std::uint32_t alpha = alphaMask ? channel(pixel, alphaMask) : 255;
            // A premultiplied colour never exceeds its alpha; a pixmap's may, and is held to it.
            auto premultiplied = [&](std::uint32_t channelMask) { return std::min(channel(pixel, channelMask), alpha); };
            *out = alpha << 24 | premultiplied(channels.red) << 16 | premultiplied(channels.green) << 8 | premultiplied(channels.blue);
        }
    }
    return image;
}

} // namespace tovrinel
