// Cover pictures and icons in any format Qt reads here: what the decoder gives is no larger
// than asked for (to fit: neither side beyond the tile; to fill: the shorter side not beyond
// it), has a pixel for every place, and the same bytes again give the same picture.
#include "fuzz/support/FuzzInput.h"
#include "platform/qt/QtImageDecoder.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>

using namespace tovrinel;

namespace {
constexpr int side = 64;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Some image plugins (SVG) draw with fonts, which need the application.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    for (const auto scaling : { QtImageDecoder::Scaling::fit, QtImageDecoder::Scaling::fill }) {
        QtImageDecoder decoder(side, scaling);
        const auto image = decoder.decode(bytes);
        if (!image)
            continue;
        FUZZ_CHECK(image->width > 0 && image->height > 0);
        if (scaling == QtImageDecoder::Scaling::fit)
            FUZZ_CHECK(image->width <= side && image->height <= side);
        else
            FUZZ_CHECK(std::min(image->width, image->height) <= side);
        FUZZ_CHECK(static_cast<long long>(image->width) * image->height <= QtImageDecoder::maxSourcePixels);
        FUZZ_CHECK(image->pixels.size() == std::size_t(image->width) * std::size_t(image->height));
        FUZZ_CHECK(decoder.decode(bytes) == image);
    }
    return 0;
}
