#pragma once

#include "core/records/Image.h"

#include <cstdint>
#include <span>

namespace tovrinel {

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // The picture in the bytes, or nothing when they are no picture it can read.
    virtual ImagePtr decode(std::span<const std::uint8_t> bytes) = 0;
};

} // namespace tovrinel
