/*
 * Picks one picture out of a property's run of words and makes it ready to draw. netWmIcon() walks
 * the words, keeping just a view of the best candidate, then copies that one, premultiplies it and
 * hands it to fitted(). Premultiplying has to come before scaling: averaging plain colours would
 * let invisible pixels tint the visible ones.
 */
#include "platform/x11/NetWmIcon.h"

#include "platform/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tovrinel {

namespace {

// No window manager or toolkit draws icons this large; a claim beyond it is junk.
constexpr std::uint32_t largestSide = 4096;

// Each colour becomes c × alpha / 255, rounded by the added 127: 255 at alpha 128 gives 32767 /
// 255 = 128. No colour ends up above its alpha.
std::uint32_t premultiplied(std::uint32_t argb)
{
    const std::uint32_t alpha = argb >> 24;
    auto channel = [&](int shift) { return (((argb >> shift) & 0xff) * alpha + 127) / 255 << shift; };
    return alpha << 24 | channel(16) | channel(8) | channel(0);
}

// The premultiplied picture scaled down to fit side × side, each pixel the mean of the source
// pixels it covers: done once when the property is read, so a window's icon costs no more
// than its drawn size, however large the picture it sent.
ImagePtr fitted(std::vector<std::uint32_t> pixels, int width, int height, int side)
{
    auto image = std::make_shared<Image>();
    // A side of zero or less asks for no scaling. The pixels are then moved into the image, not
    // copied.
    if (side <= 0 || std::max(width, height) <= side) {
        *image = Image { width, height, std::move(pixels) };
        return image;
    }
    const double scale = double(side) / std::max(width, height);
    // The longer side becomes exactly `side`, and the shorter is held to at least one pixel: 4096
    // × 10 fitted to 36 gives a height of 0.09, which would round to 0.
    const int w = std::max(1, int(std::lround(width * scale)));
    const int h = std::max(1, int(std::lround(height * scale)));
    image->width = w;
    image->height = h;
    image->pixels.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        // Each output row starts where the one before it ended, so every source row counts once.
        // With 100 rows scaled to 36, row 0 covers source rows 0 and 1, and row 1 covers rows 2 to
        // 4.
        const int y0 = int(std::int64_t(y) * height / h);
        const int y1 = std::max(y0 + 1, int(std::int64_t(y + 1) * height / h));
        for (int x = 0; x < w; ++x) {
            const int x0 = int(std::int64_t(x) * width / w);
            const int x1 = std::max(x0 + 1, int(std::int64_t(x + 1) * width / w));
            std::uint64_t sum[4] = {};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint32_t p = pixels[std::size_t(sy) * width + sx];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xff;
                }
            }
            const std::uint64_t count = std::uint64_t(y1 - y0) * (x1 - x0);
            std::uint32_t out = 0;
            // Half the count is added to round the mean. All four channels share the same count,
            // so colours stay at or below alpha.
            for (int c = 0; c < 4; ++c)
                out |= std::uint32_t((sum[c] + count / 2) / count) << (8 * c);
            image->pixels[std::size_t(y) * w + x] = out;
        }
    }
    return image;
}

} // namespace

ImagePtr netWmIcon(std::span<const std::uint32_t> property, int pixelSize)
{
    // Kept for the report, since `property` shrinks as it is read.
    const auto size = property.size();
    std::span<const std::uint32_t> best;
    std::uint32_t bestWidth = 0, bestHeight = 0;
    long bestDistance = 0;
    while (property.size() >= 2) {
        const auto width = property[0], height = property[1];
        // A bad size leaves no way to find where the next picture starts, so reading ends;
        // pictures already seen still count.
        if (width == 0 || height == 0 || width > largestSide || height > largestSide)
            break;
        const std::size_t count = std::size_t(width) * height;
        // Subtracting the two header words is fine here because the loop condition guarantees
        // them.
        if (property.size() - 2 < count)
            break;
        const long side = std::max(width, height);
        const long distance = std::labs(side - pixelSize);
        // For a pixelSize of 36, a side of 32 (distance 4) beats 48 (distance 12), while 24 and 48
        // tie at 12 and the larger wins.
        if (best.empty() || distance < bestDistance || (distance == bestDistance && side > long(std::max(bestWidth, bestHeight)))) {
            best = property.subspan(2, count);
            bestWidth = width;
            bestHeight = height;
            bestDistance = distance;
        }
        property = property.subspan(2 + count);
    }
    if (best.empty()) {
        // An empty property is not reported; one with words but no usable picture is.
        if (size > 0)
            Diagnostics::report(x11Log, "_NET_WM_ICON", [&] {
                return QStringLiteral("a window's _NET_WM_ICON of %1 values holds no whole icon of at most %2 px a side").arg(size).arg(largestSide);
            });
        return nullptr;
    }

    std::vector<std::uint32_t> pixels(best.size());
    std::transform(best.begin(), best.end(), pixels.begin(), premultiplied);
    return fitted(std::move(pixels), int(bestWidth), int(bestHeight), pixelSize);
}

} // namespace tovrinel
