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

QtImageDecoder::QtImageDecoder(int targetSide)
    : targetSide_(std::max(targetSide, 1))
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

QSize QtImageDecoder::fitted(QSize size) const
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= targetSide_)
        return size;
    const double scale = double(targetSide_) / longest;
    return { std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))) };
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
    reader.setAllocationLimit(allocationLimitMiB);

    // The size the picture declares, before anything is decoded.
    const auto size = reader.size();
    if (!size.isValid() || size.isEmpty() || static_cast<long long>(size.width()) * size.height() > maxSourcePixels)
        return nullptr;
    if (const QSize drawn = fitted(size); drawn != size)
        reader.setScaledSize(drawn);

    QImage picture;
    if (!reader.read(&picture))
        return nullptr;
    // The declared size is not always what a reader decodes: a GIF declares its first frame
    // and gives its whole screen. Hold the picture to the same bounds as a declared one.
    if (static_cast<long long>(picture.width()) * picture.height() > maxSourcePixels)
        return nullptr;
    if (const QSize drawn = fitted(picture.size()); drawn != picture.size())
        picture = picture.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return imageFromQImage(std::move(picture));
}

} // namespace tovrinel
