#include "platform/x11/NetWmIcon.h"

#include <algorithm>
#include <cstdlib>

namespace tovrinel {

namespace {

// No window manager or toolkit draws icons this large; a claim beyond it is junk.
constexpr std::uint32_t largestSide = 4096;

std::uint32_t premultiplied(std::uint32_t argb)
{
    const std::uint32_t alpha = argb >> 24;
    auto channel = [&](int shift) { return (((argb >> shift) & 0xff) * alpha + 127) / 255 << shift; };
    return alpha << 24 | channel(16) | channel(8) | channel(0);
}

} // namespace

ImagePtr netWmIcon(std::span<const std::uint32_t> property, int pixelSize)
{
    std::span<const std::uint32_t> best;
    std::uint32_t bestWidth = 0, bestHeight = 0;
    long bestDistance = 0;
    while (property.size() >= 2) {
        const auto width = property[0], height = property[1];
        if (width == 0 || height == 0 || width > largestSide || height > largestSide)
            break;
        const std::size_t count = std::size_t(width) * height;
        if (property.size() - 2 < count)
            break;
        const long side = std::max(width, height);
        const long distance = std::labs(side - pixelSize);
        if (best.empty() || distance < bestDistance || (distance == bestDistance && side > long(std::max(bestWidth, bestHeight)))) {
            best = property.subspan(2, count);
            bestWidth = width;
            bestHeight = height;
            bestDistance = distance;
        }
        property = property.subspan(2 + count);
    }
    if (best.empty())
        return nullptr;

    auto image = std::make_shared<Image>();
    image->width = static_cast<int>(bestWidth);
    image->height = static_cast<int>(bestHeight);
    image->pixels.resize(best.size());
    std::transform(best.begin(), best.end(), image->pixels.begin(), premultiplied);
    return image;
}

} // namespace tovrinel
