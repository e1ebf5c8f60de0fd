#pragma once

#include "core/records/Image.h"

#include <QImage>

#include <cstdint>

namespace tovrinel {

// A decoded picture of the core as a QImage over the same pixels, without a copy; the
// picture stays alive as long as the QImage or any copy of it does.
QImage toQImage(const ImagePtr& image);

// Stands for the picture's pixels, which never change once decoded.
inline std::uint64_t imageKey(const ImagePtr& image) { return reinterpret_cast<std::uintptr_t>(image.get()); }

} // namespace tovrinel
