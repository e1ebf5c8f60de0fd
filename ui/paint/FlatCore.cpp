/*
 * Grows a rectangle of one opaque colour outwards from the middle pixel, first sideways along the
 * middle row, then up and down by rows that hold that whole run. The width is settled before the
 * height is sought, so the result is a rectangle of that colour but not necessarily the largest
 * one.
 */
#include "ui/paint/FlatCore.h"

namespace tovrinel::ui {

namespace {
// Below this many pixels a side, a fill saves less than it costs to find.
constexpr int smallest = 32;
} // namespace

FlatCore FlatCore::of(const QImage& picture)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied || picture.width() < smallest || picture.height() < smallest)
        return {};
    const int middleX = picture.width() / 2, middleY = picture.height() / 2;
    const auto row = [&](int y) { return reinterpret_cast<const QRgb*>(picture.constScanLine(y)); };
    const QRgb color = row(middleY)[middleX];
    if (qAlpha(color) != 255)
        return {};

    const QRgb* middle = row(middleY);
    int left = middleX, right = middleX;
    while (left > 0 && middle[left - 1] == color)
        --left;
    while (right + 1 < picture.width() && middle[right + 1] == color)
        ++right;
    const auto holdsRun = [&](int y) {
        const QRgb* line = row(y);
        for (int x = left; x <= right; ++x) {
            if (line[x] != color)
                return false;
        }
        return true;
    };
    int top = middleY, bottom = middleY;
    while (top > 0 && holdsRun(top - 1))
        --top;
    while (bottom + 1 < picture.height() && holdsRun(bottom + 1))
        ++bottom;
    // Both corners count as inside, as right and bottom do above: left 10 and right 41 make a
    // width of 32, just enough.
    const QRect core(QPoint(left, top), QPoint(right, bottom));
    if (core.width() < smallest || core.height() < smallest)
        return {};
    return { core, color };
}

} // namespace tovrinel::ui
