/*
 * Lends a core picture's pixels to a QImage, or returns a null one when the size and pixel count
 * disagree.
 */
#include "views/CoreImage.h"

namespace tovrinel {

QImage toQImage(const ImagePtr& image)
{
    if (!image || image->width <= 0 || image->height <= 0
        || image->pixels.size() != std::size_t(image->width) * std::size_t(image->height))
        return {};
    // This extra reference holds the pixels until QImage's cleanup function deletes it.
    auto* keep = new ImagePtr(image);
    return QImage(
        reinterpret_cast<const uchar*>(image->pixels.data()), image->width, image->height, qsizetype(image->width) * 4,
        QImage::Format_ARGB32_Premultiplied, [](void* info) { delete static_cast<ImagePtr*>(info); }, keep);
}

} // namespace tovrinel
