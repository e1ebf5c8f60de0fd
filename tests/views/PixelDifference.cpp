/*
 * Compares two pictures channel by channel, alpha included, keeping the largest gap and the
 * average one.
 */
#include "tests/views/PixelDifference.h"

#include <algorithm>
#include <cstdlib>

namespace tovrinel::test {

Difference difference(const QImage& a, const QImage& b)
{
    // One shared 32-bit format lets rows be read as QRgb, and premultiplying makes colour under
    // full transparency count as equal.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Difference d;
    double sum = 0;
    // The first picture's size bounds the loops, so the second must be no smaller.
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            for (const int channel : { std::abs(qRed(p[column]) - qRed(q[column])), std::abs(qGreen(p[column]) - qGreen(q[column])),
                     std::abs(qBlue(p[column]) - qBlue(q[column])), std::abs(qAlpha(p[column]) - qAlpha(q[column])) }) {
                d.largest = std::max(d.largest, channel);
                sum += channel;
            }
        }
    }
    d.mean = sum / (4.0 * x.width() * x.height());
    return d;
}

} // namespace tovrinel::test
