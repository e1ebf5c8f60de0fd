#pragma once

#include "core/ImageDecoder.h"

#include <QSize>

#include <vector>

namespace tovrinel {

// Decodes pictures with Qt's image readers straight to the size they are drawn at: no
// larger than targetSide device pixels on either side, aspect ratio kept, never enlarged.
// Pictures that declare a huge size, or would need a huge buffer, give nothing.
//
// The island asks for the same cover on every refresh while a track plays, so the last
// picture is kept with the bytes it came from and given again for the same bytes.
class QtImageDecoder : public ImageDecoder {
public:
    explicit QtImageDecoder(int targetSide);

    ImagePtr decode(std::span<const std::uint8_t> bytes) override;

    // 5000 × 5000 is about the largest cover picture sold; a reader may need the whole of it
    // in memory before it scales down.
    static constexpr long long maxSourcePixels = 5000LL * 5000LL;
    static constexpr int allocationLimitMiB = 128;

    // Larger pictures are decoded every time rather than kept twice in memory.
    static constexpr std::size_t maxRememberedBytes = 4 * 1024 * 1024;

private:
    ImagePtr decodeAnew(std::span<const std::uint8_t> bytes) const;
    // The size a picture is drawn at: within targetSide on each side, aspect ratio kept.
    QSize fitted(QSize size) const;

    int targetSide_;
    std::vector<std::uint8_t> lastBytes_;
    ImagePtr lastImage_;
};

} // namespace tovrinel
