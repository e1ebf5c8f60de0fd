// Cover pictures and icons in any format Qt reads here: what the decoder gives is no larger
// than the size asked for on either side, has a pixel for every place, and the same bytes
// again give the same picture.
#include "fuzz/support/FuzzInput.h"
#include "platform/qt/QtImageDecoder.h"

#include <QGuiApplication>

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
    QtImageDecoder decoder(side);
    const std::span<const std::uint8_t> bytes(data, size);
    const auto image = decoder.decode(bytes);
    if (!image)
        return 0;
    FUZZ_CHECK(image->width > 0 && image->height > 0 && image->width <= side && image->height <= side);
    FUZZ_CHECK(image->pixels.size() == std::size_t(image->width) * std::size_t(image->height));
    FUZZ_CHECK(decoder.decode(bytes) == image);
    return 0;
}
