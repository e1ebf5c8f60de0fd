#include "platform/qt/QtImageDecoder.h"

#include "platform/qt/QtImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tovrinel {

QtImageDecoder::QtImageDecoder(int targetSide, Scaling scaling)
    : targetSide_(std::max(targetSide, 1))
    , scaling_(scaling)
{
}

ImagePtr QtImageDecoder::decode(std::span<const std::uint8_t> bytes)
{
    if (lastImage_ && std::equal(bytes.begin(), bytes.end(), lastBytes_.begin(), lastBytes_.end()))
        return lastImage_;
    auto image = decodeAnew(bytes);
    if (image && bytes.size() <= maxRememberedBytes) {
        lastBytes_.assign(bytes.begin(), bytes.end());
        lastImage_ = image;
    } else {
        lastBytes_.clear();
        lastImage_ = nullptr;
    }
    return image;
}

ImagePtr QtImageDecoder::decodeAnew(std::span<const std::uint8_t> bytes) const
{
    if (bytes.empty())
        return nullptr;
    // The bytes stay the caller's; the reader only looks at them.
    auto data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);

    // The size the picture declares, before anything is decoded.
    const auto size = reader.size();
    const long long pixels = static_cast<long long>(size.width()) * size.height();
    if (!size.isValid() || size.isEmpty() || pixels > maxSourcePixels)
        return nullptr;
    // No buffer larger than the declared picture needs: a GIF of a few bytes may declare a
    // 1 × 1 frame on a logical screen thousands of pixels square, and the reader would
    // allocate that screen.
    const long long neededMiB = (pixels * 4 + (1 << 20) - 1) >> 20;
    reader.setAllocationLimit(int(std::clamp(2 * neededMiB, 1LL, static_cast<long long>(allocationLimitMiB))));

    // To fill the tile the shorter side reaches it, to fit in it the longer one does. Pixels
    // are never enlarged; a vector picture is drawn at the size it is wanted at.
    QSize wanted = size;
    const bool vector = reader.format() == "svg" || reader.format() == "svgz";
    const int side = scaling_ == Scaling::fill ? std::min(size.width(), size.height()) : std::max(size.width(), size.height());
    if (side > targetSide_ || (vector && side != targetSide_)) {
        const double scale = double(targetSide_) / side;
        wanted = { std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))) };
        reader.setScaledSize(wanted);
    }

    QImage picture;
    if (!reader.read(&picture))
        return nullptr;
    // A reader may give other than it declared; nothing larger than asked for is kept.
    if (picture.width() > wanted.width() || picture.height() > wanted.height())
        return nullptr;
    return imageFromQImage(std::move(picture));
}

} // namespace tovrinel
