#pragma once

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace tovrinel::test {

// The island's menu as a screenshot shows it, the same on every surface: its dark grey over
// the island's black, and its row lit under the pointer.
inline bool isMenuGrey(const QImage& shot, int x, int y)
{
    const QColor c = shot.pixelColor(x, y);
    return shot.valid(x, y) && c.red() > 25 && c.red() < 80 && std::abs(c.red() - c.blue()) < 10;
}

inline bool isLitRow(const QImage& shot, int x, int y)
{
    const QColor c = shot.pixelColor(x, y);
    return shot.valid(x, y) && c.blue() > 180 && c.red() < 100;
}

} // namespace tovrinel::test
