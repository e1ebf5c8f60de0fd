#include "platform/x11/X11IconPixmapQuery.h"

#include "platform/Diagnostics.h"

#include <memory>

namespace tovrinel {

namespace {

// Icon pixmaps are 16 to 64 pixels wide; one of 1024 × 1024 (4 MB from the server) is the
// budget, not a size anyone draws.
constexpr std::uint16_t largestSide = 1024;

// The channels of the server's first true-colour visual of that depth, on any screen.
std::optional<PixelChannels> channelsOfDepth(const xcb_setup_t* setup, std::uint8_t depth)
{
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (auto d = xcb_screen_allowed_depths_iterator(screen.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != depth)
                continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR)
                    return PixelChannels { v.data->red_mask, v.data->green_mask, v.data->blue_mask };
            }
        }
    }
    return std::nullopt;
}

struct DestroyImage {
    void operator()(xcb_image_t* image) const { xcb_image_destroy(image); }
};
using XcbImage = std::unique_ptr<xcb_image_t, DestroyImage>;

// The reply's pixels in the layout the server uses for its depth, borrowed from the reply;
// null when the reply holds fewer bytes than that layout needs.
XcbImage imageOf(X11Connection& x, xcb_get_image_reply_t& reply, const xcb_get_geometry_reply_t& size)
{
    const auto length = std::uint32_t(xcb_get_image_data_length(&reply));
    XcbImage image(xcb_image_create_native(x.xcb(), size.width, size.height, XCB_IMAGE_FORMAT_Z_PIXMAP, reply.depth, nullptr,
        length, xcb_get_image_data(&reply)));
    if (!image || image->size > length)
        return nullptr;
    return image;
}

} // namespace

X11IconPixmapQuery::X11IconPixmapQuery(X11Connection& x, WmHintsIcon icon)
{
    pixmap_.id = icon.pixmap;
    mask_.id = icon.mask;
    for (auto* drawable : { &pixmap_, &mask_ }) {
        if (drawable->id != XCB_PIXMAP_NONE)
            drawable->sizeAsked = x.requestGeometry(drawable->id);
    }
}

void X11IconPixmapQuery::askPixels(X11Connection& x)
{
    for (auto* drawable : { &pixmap_, &mask_ }) {
        if (drawable->sizeAsked)
            drawable->size = x.geometry(*drawable->sizeAsked);
    }
    const auto& size = pixmap_.size;
    if (!size || size->width == 0 || size->height == 0 || size->width > largestSide || size->height > largestSide) {
        if (size) {
            Diagnostics::report(x11Log, "icon pixmap", [&] {
                return QStringLiteral("a window's icon pixmap of %1x%2 is not read: none or past %3 px a side").arg(size->width).arg(size->height).arg(largestSide);
            });
        }
        return;
    }
    pixmap_.pixelsAsked = x.requestImage(pixmap_.id, size->width, size->height);
    // A mask that does not fit the pixmap shows all of it.
    const auto& maskSize = mask_.size;
    if (maskSize && maskSize->depth == 1 && maskSize->width == size->width && maskSize->height == size->height)
        mask_.pixelsAsked = x.requestImage(mask_.id, size->width, size->height);
}

ImagePtr X11IconPixmapQuery::answer(X11Connection& x)
{
    auto pixels = pixmap_.pixelsAsked ? x.image(*pixmap_.pixelsAsked) : nullptr;
    auto maskPixels = mask_.pixelsAsked ? x.image(*mask_.pixelsAsked) : nullptr;
    if (!pixels)
        return nullptr;
    PixelChannels channels;
    if (pixels->depth != 1) {
        const auto found = channelsOfDepth(xcb_get_setup(x.xcb()), pixels->depth);
        if (!found) {
            Diagnostics::report(x11Log, "icon pixmap", [&] { return QStringLiteral("a window's icon pixmap has depth %1, of no true-colour visual").arg(pixels->depth); });
            return nullptr;
        }
        channels = *found;
    }
    const auto picture = imageOf(x, *pixels, *pixmap_.size);
    const auto mask = maskPixels ? imageOf(x, *maskPixels, *mask_.size) : nullptr;
    return picture ? iconPixmapPicture(*picture, channels, mask.get()) : nullptr;
}

} // namespace tovrinel
