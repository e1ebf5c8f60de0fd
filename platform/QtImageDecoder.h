#pragma once

#include "core/ImageDecoder.h"

namespace tovrinel {

// Decodes pictures with Qt's image readers straight to the size they are drawn at: no
// larger than targetSide device pixels on either side, aspect ratio kept, never enlarged.
// Pictures that declare a huge size, or would need a huge buffer, give nothing.
class QtImageDecoder : public ImageDecoder {
public:
    explicit QtImageDecoder(int targetSide);

    ImagePtr decode(std::span<const std::uint8_t> bytes) override;

    // 5000 × 5000 is about the largest cover picture sold; a reader may need the whole of it
    // in memory before it scales down.
    static constexpr long long maxSourcePixels = 5000LL * 5000LL;
    static constexpr int allocationLimitMiB = 128;

private:
    int targetSide_;
};

} // namespace tovrinel
