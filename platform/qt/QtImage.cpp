/*
 * Copies a Qt picture into a core image whose rows follow each other without gaps.
 */
#include "platform/qt/QtImage.h"

#include <QImage>

#include <cstring>

namespace tovrinel {

ImagePtr imageFromQImage(QImage picture)
{
    if (picture.isNull())
        return nullptr;
    // Makes every pixel four bytes wide, which the row copies below count on.
    picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    auto image = std::make_shared<Image>();
    image->width = picture.width();
    image->height = picture.height();
    const auto width = std::size_t(image->width);
    // Both sides are widened first, so the product is not formed in int.
    image->pixels.resize(width * std::size_t(image->height));
    // Rows may be padded in the QImage; the core's are not.
    for (int y = 0; y < image->height; ++y)
        std::memcpy(image->pixels.data() + std::size_t(y) * width, picture.constScanLine(y), width * sizeof(std::uint32_t));
    return image;
}

} // namespace tovrinel
