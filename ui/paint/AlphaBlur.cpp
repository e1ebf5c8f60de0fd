#include "ui/paint/AlphaBlur.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Divides a window sum by the window's width, rounded: (sum * reciprocal + half) >> 16.
struct Divider {
    explicit Divider(int width) : reciprocal(((1u << 16) + width / 2) / width) {}
    std::uint8_t operator()(std::uint32_t sum) const { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (sum * reciprocal + (1u << 15)) >> 16)); }
    std::uint32_t reciprocal;
};

// A box blur of radius r along each row, with zero beyond the ends: a running sum over the
// window [x - r, x + r] of a copy of the row.
void blurRows(QImage& image, int r, std::vector<std::uint8_t>& source)
{
    const int w = image.width();
    const Divider divide(2 * r + 1);
    source.assign(static_cast<size_t>(w + 2 * r + 1), 0); // zero padding on both sides
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* row = image.scanLine(y);
        std::memcpy(source.data() + r + 1, row, static_cast<size_t>(w));
        // source[i + r + 1] is row[i]; the window of x covers source[x + 1 .. x + 2r + 1].
        std::uint32_t sum = 0;
        for (int i = 1; i <= 2 * r; ++i)
            sum += source[i];
        for (int x = 0; x < w; ++x) {
            sum += source[x + 2 * r + 1];
            row[x] = divide(sum);
            sum -= source[x + 1];
        }
    }
}

// The same down each column, a whole row at a time so the inner loops run along memory.
void blurColumns(QImage& image, int r, std::vector<std::uint8_t>& source, std::vector<std::uint32_t>& sums)
{
    const int w = image.width();
    const int h = image.height();
    const auto stride = static_cast<size_t>(image.bytesPerLine());
    const Divider divide(2 * r + 1);
    source.assign(image.constBits(), image.constBits() + stride * h);
    sums.assign(static_cast<size_t>(w), 0);
    const auto add = [&](int y, int sign) {
        if (y < 0 || y >= h)
            return;
        const std::uint8_t* in = source.data() + stride * y;
        for (int x = 0; x < w; ++x)
            sums[x] += static_cast<std::uint32_t>(sign * in[x]);
    };
    for (int y = 0; y < r; ++y)
        add(y, 1);
    for (int y = 0; y < h; ++y) {
        add(y + r, 1);
        std::uint8_t* out = image.scanLine(y);
        for (int x = 0; x < w; ++x)
            out[x] = divide(sums[x]);
        add(y - r, -1);
    }
}

} // namespace

void gaussianBlurAlpha(QImage& image, double sigmaX, double sigmaY)
{
    if (image.format() != QImage::Format_Alpha8 || image.isNull())
        return;
    std::vector<std::uint8_t> source;
    std::vector<std::uint32_t> sums;
    for (int r : boxRadii(sigmaX)) {
        if (r > 0)
            blurRows(image, r, source);
    }
    for (int r : boxRadii(sigmaY)) {
        if (r > 0)
            blurColumns(image, r, source, sums);
    }
}

} // namespace tovrinel::ui
