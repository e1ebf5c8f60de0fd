#include "ui/AlphaBlur.h"

#include <QImage>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tovrinel::ui {

namespace {

// Radii of three successive box blurs whose combined variance is closest to sigma²
// (boxes of widths wl and wl + 2, the first m of them the narrower).
std::array<int, 3> boxRadii(double sigma)
{
    if (!(sigma > 0.3)) // below about a third of a pixel a blur changes nothing visible
        return { 0, 0, 0 };
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const long narrow = std::lround(m);
    std::array<int, 3> radii {};
    for (int i = 0; i < n; ++i)
        radii[i] = ((i < narrow) ? lower : upper) / 2;
    return radii;
}

// One box blur of radius r along `count` lines of `length` samples. Samples of a line are
// `step` bytes apart; lines start `lineStep` bytes apart. `scratch` holds one line.
void boxBlur(std::uint8_t* data, int length, int step, int count, int lineStep, int r, std::vector<std::uint8_t>& scratch)
{
    if (r <= 0 || length <= 0)
        return;
    const int width = 2 * r + 1;
    const std::uint32_t reciprocal = ((1u << 16) + width / 2) / width; // (sum * reciprocal) >> 16 ≈ sum / width
    scratch.resize(length);
    for (int line = 0; line < count; ++line) {
        std::uint8_t* samples = data + static_cast<std::ptrdiff_t>(line) * lineStep;
        for (int i = 0; i < length; ++i)
            scratch[i] = samples[static_cast<std::ptrdiff_t>(i) * step];
        // A running sum over the window [i - r, i + r], zero beyond the ends.
        std::uint32_t sum = 0;
        for (int i = 0; i < r && i < length; ++i)
            sum += scratch[i];
        for (int i = 0; i < length; ++i) {
            if (i + r < length)
                sum += scratch[i + r];
            if (i - r - 1 >= 0)
                sum -= scratch[i - r - 1];
            samples[static_cast<std::ptrdiff_t>(i) * step] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (sum * reciprocal + (1u << 15)) >> 16));
        }
    }
}

} // namespace

void gaussianBlurAlpha(QImage& image, double sigmaX, double sigmaY)
{
    if (image.format() != QImage::Format_Alpha8 || image.isNull())
        return;
    std::uint8_t* data = image.bits();
    const int w = image.width();
    const int h = image.height();
    const int stride = static_cast<int>(image.bytesPerLine());
    std::vector<std::uint8_t> scratch;
    for (int r : boxRadii(sigmaX))
        boxBlur(data, w, 1, h, stride, r, scratch);
    for (int r : boxRadii(sigmaY))
        boxBlur(data, h, stride, w, 1, r, scratch);
}

} // namespace tovrinel::ui
