#pragma once

#include "core/records/Image.h"

class QImage;

namespace tovrinel {

// The picture as the core's premultiplied ARGB32 image; null for a null picture.
ImagePtr imageFromQImage(QImage picture);

} // namespace tovrinel
