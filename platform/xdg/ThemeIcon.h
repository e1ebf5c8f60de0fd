#pragma once

#include "core/Image.h"

#include <string>

namespace tovrinel {

// A desktop entry's Icon (an icon theme name, or an absolute file path) drawn at
// pixelSize × pixelSize, as premultiplied ARGB32. Null when it cannot be found, or when there
// is no Qt Gui application to draw it with.
ImagePtr themeIcon(const std::string& icon, int pixelSize);

} // namespace tovrinel
