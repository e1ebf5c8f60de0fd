#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

namespace tovrinel::ui {

// The middle of a picture that is all one opaque colour, as a rectangle of its pixels: where
// compositing the picture can be a fill. Found from the middle pixel outwards: the run of
// that colour along the middle row, and the rows on either side that hold all of that run.
// Empty when the picture is small or its middle is not opaque.
struct FlatCore {
    QRect pixels;
    QRgb color = 0; // premultiplied, as in the picture

    static FlatCore of(const QImage& picture);
};

} // namespace tovrinel::ui
