// A window's _NET_WM_ICON property: the first byte is the size asked for, the rest the
// property's 32-bit words. The picture given is the one a plain walk over the pictures
// chooses, scaled down to fit the size asked for when it is larger, and its pixels are
// premultiplied: no colour channel above the alpha.
#include "fuzz/support/FuzzInput.h"
#include "platform/x11/NetWmIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tovrinel;

namespace {

struct Choice {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Pictures are read while they fit; the nearest in size wins, the larger of two as near.
Choice reference(const std::vector<std::uint32_t>& words, long asked)
{
    Choice best;
    std::size_t at = 0;
    while (words.size() - at >= 2) {
        const std::uint64_t w = words[at], h = words[at + 1];
        if (w == 0 || h == 0 || w > 4096 || h > 4096 || words.size() - at - 2 < w * h)
            break;
        const long side = long(std::max(w, h));
        const long bestSide = long(std::max(best.width, best.height));
        if (best.width == 0 || std::labs(side - asked) < std::labs(bestSide - asked)
            || (std::labs(side - asked) == std::labs(bestSide - asked) && side > bestSide))
            best = { std::uint32_t(w), std::uint32_t(h) };
        at += 2 + w * h;
    }
    const auto side = std::max(best.width, best.height);
    if (asked > 0 && side > std::uint32_t(asked)) {
        const double scale = double(asked) / side;
        best = { std::uint32_t(std::max(1L, std::lround(best.width * scale))), std::uint32_t(std::max(1L, std::lround(best.height * scale))) };
    }
    return best;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int asked = data[0];
    std::vector<std::uint32_t> words((size - 1) / 4);
    if (!words.empty())
        std::memcpy(words.data(), data + 1, words.size() * 4);

    const auto icon = netWmIcon(words, asked);
    const auto expected = reference(words, asked);
    FUZZ_CHECK((icon != nullptr) == (expected.width != 0));
    if (!icon)
        return 0;
    FUZZ_CHECK(icon->width == int(expected.width) && icon->height == int(expected.height));
    FUZZ_CHECK(icon->pixels.size() == std::size_t(icon->width) * std::size_t(icon->height));
    for (const auto pixel : icon->pixels) {
        const auto alpha = pixel >> 24;
        FUZZ_CHECK((pixel >> 16 & 0xff) <= alpha && (pixel >> 8 & 0xff) <= alpha && (pixel & 0xff) <= alpha);
    }
    return 0;
}
