#pragma once

#include <QImage>
#include <QSizeF>

namespace tovrinel::bench {

// Painting needs a GUI application, on the offscreen platform so no display is involved; one
// made by another benchmark first serves too. False when a non-GUI one is already there.
bool guiApplication();

// The island's canvas at device pixel ratio 2: what every frame benchmark paints into.
inline constexpr QSizeF islandCanvas(380, 152);
inline constexpr double islandDevicePixelRatio = 2;
QImage frameImage();

// The largest difference of any channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b);
// The share of pixels where some channel differs by more than `tolerance`.
double differingShare(const QImage& a, const QImage& b, int tolerance);

} // namespace tovrinel::bench
