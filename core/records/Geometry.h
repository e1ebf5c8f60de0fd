#pragma once

namespace tovrinel {

struct Size {
    double width = 0;
    double height = 0;
};

// Screen rectangles use the desktop's global coordinates with the origin at the bottom-left
// of the primary screen and y growing upwards, the convention of the placement line.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double midX() const { return x + width / 2; }
    double maxY() const { return y + height; }
};

} // namespace tovrinel
