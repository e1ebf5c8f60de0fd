#pragma once

class QImage;

namespace tovrinel::ui {

// Blurs an 8-bit alpha image (QImage::Format_Alpha8) in place with a Gaussian of the given
// standard deviations in pixels, approximated by three box blurs along each axis. Outside
// the image counts as transparent.
void gaussianBlurAlpha(QImage& image, double sigmaX, double sigmaY);

} // namespace tovrinel::ui
