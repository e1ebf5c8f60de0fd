#pragma once

#include "core/records/Image.h"

#include <cstdint>
#include <span>

namespace tovrinel {

// The picture of a window's _NET_WM_ICON property nearest in size to pixelSize (a larger one
// when two are equally near), as premultiplied ARGB32. The property is any number of
// pictures, each its width, height, then width × height unpremultiplied ARGB pixels; reading
// stops at the first that does not fit. A picture larger than pixelSize is scaled down to fit
// in it, aspect ratio kept; a smaller one is never enlarged. Null when there is no whole
// picture.
ImagePtr netWmIcon(std::span<const std::uint32_t> property, int pixelSize);

} // namespace tovrinel
