#pragma once

#include "core/records/Image.h"

#include <xcb/xcb.h>
#include <xcb/xcb_image.h>

#include <cstdint>
#include <span>

namespace tovrinel {

// The icon a window names in its WM_HINTS (ICCCM 4.1.2.4), as classic X programs give theirs:
// a pixmap, and a bitmap of which of its pixels are shown. None where the flags announce none.
struct WmHintsIcon {
    xcb_pixmap_t pixmap = XCB_PIXMAP_NONE;
    xcb_pixmap_t mask = XCB_PIXMAP_NONE;
};
WmHintsIcon wmHintsIcon(std::span<const std::uint32_t> hints);

// Where the colours are in a pixel value of a depth above 1: a true-colour visual's masks. The
// bits of the depth outside them are alpha, premultiplied (a 32-bit ARGB visual's).
struct PixelChannels {
    std::uint32_t red = 0, green = 0, blue = 0;
};

// The picture of an icon pixmap as premultiplied ARGB32. A bitmap (depth 1) has no colours of
// its own: the ICCCM leaves them to whoever shows it, 1 bits in a foreground and 0 bits in a
// background that suit the place. The island is black, so the foreground is white (as its
// text) and the background black: in black on white, a bitmap that its mask cuts to its 1 bits
// (xlogo's) would not be seen at all. A deeper pixmap is in its own colours. Where a mask of
// the same size has a 0 bit the picture is transparent; a mask of another size or depth is none.
ImagePtr iconPixmapPicture(xcb_image_t& pixmap, const PixelChannels& channels, xcb_image_t* mask);

} // namespace tovrinel
