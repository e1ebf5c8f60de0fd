#pragma once

#include <QImage>

namespace tovrinel::test {

// How far two pictures of one size are apart, in levels of a channel.
struct Difference {
    int largest = 0; // in any channel of any pixel
    double mean = 0; // over all channels of all pixels
};

Difference difference(const QImage& a, const QImage& b);

} // namespace tovrinel::test
