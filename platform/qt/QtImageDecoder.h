#pragma once

#include "core/ImageDecoder.h"

#include <vector>

namespace tovrinel {

// Decodes pictures with Qt's image readers straight to the size they are drawn at in a square
// tile of targetSide device pixels: to fill it (the shorter side reaches the tile, as covers
// are drawn) or to fit in it (the longer side does, as icons are), aspect ratio kept. Pixels
// are never enlarged; vector pictures (SVG) are drawn at the size. Pictures that declare a
// huge size, would need a huge buffer, or come out larger than asked for give nothing.
//
// The island asks for the same cover on every refresh while a track plays, so the last
// picture is kept with the bytes it came from and given again for the same bytes.
class QtImageDecoder : public ImageDecoder {
public:
    enum class Scaling {
        fill,
        fit,
    };
    explicit QtImageDecoder(int targetSide, Scaling scaling = Scaling::fill);

    ImagePtr decode(std::span<const std::uint8_t> bytes) override;

    // 5000 × 5000 is about the largest cover picture sold; a reader may need the whole of it
    // in memory before it scales down.
    static constexpr long long maxSourcePixels = 5000LL * 5000LL;
    static constexpr int allocationLimitMiB = 128;

    // As large as any cover the players' art reader lets through: a big cover is the one
    // that must not be decoded again on every refresh.
    static constexpr std::size_t maxRememberedBytes = 16 * 1024 * 1024;

private:
    ImagePtr decodeAnew(std::span<const std::uint8_t> bytes) const;

    int targetSide_;
    Scaling scaling_;
    std::vector<std::uint8_t> lastBytes_;
    ImagePtr lastImage_;
};

} // namespace tovrinel
