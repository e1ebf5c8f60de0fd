#pragma once

#include "core/ports/ImageDecoder.h"

#include <cstddef>
#include <optional>

namespace tovrinel {

// Decodes pictures with Qt's image readers straight to the size they are drawn at in a square
// tile of targetSide device pixels: to fill it (the shorter side reaches the tile, as covers
// are drawn) or to fit in it (the longer side does, as icons are), aspect ratio kept. Pixels
// are never enlarged; vector pictures (SVG) are drawn at the size. Pictures that declare a
// huge size, would need a huge buffer, or come out larger than asked for give nothing; so do
// PNG files whose chunks claim more bytes than there are, and SVG files beyond a size and an
// element count no real cover or icon comes near.
//
// The island asks for the same cover on every refresh while a track plays, so the answer for
// the last bytes, a picture or none, is kept with their fingerprint and given again for the
// same bytes: bytes that failed are not decoded again.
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
    // Qt's allocation limit for one decode, so that one picture costs at most this much.
    static constexpr int allocationLimitMiB = 48;
    // SVG: no cover or icon drawing comes near these; parsing and drawing grow with both.
    static constexpr std::size_t maxSvgBytes = 1024 * 1024;
    static constexpr std::size_t maxSvgElements = 20000;

    // How many times bytes were handed to Qt's readers: for tests of what is not decoded.
    std::size_t decodesStarted() const { return decodesStarted_; }

    // Bytes told apart by their size and a hash of them.
    struct Fingerprint {
        std::size_t size = 0;
        std::size_t hash = 0;
        bool operator==(const Fingerprint&) const = default;
    };
    static Fingerprint fingerprintOf(std::span<const std::uint8_t> bytes);

private:
    ImagePtr decodeAnew(std::span<const std::uint8_t> bytes);

    int targetSide_;
    Scaling scaling_;
    std::optional<Fingerprint> last_;
    ImagePtr lastImage_;
    std::size_t decodesStarted_ = 0;
};

} // namespace tovrinel
