#include "platform/qt/QtImageDecoder.h"

#include "platform/Diagnostics.h"
#include "platform/qt/QtImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace tovrinel {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Whether every chunk of a PNG lies within the bytes, up to IEND: a chunk that claims more
// (a text chunk claiming 2 GB in a file of a few bytes) would have the reader allocate what
// it claims. Bytes that are no PNG pass; their own reader judges them.
bool pngChunksFit(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (bytes.size() < sizeof signature || !std::equal(std::begin(signature), std::end(signature), bytes.begin()))
        return true;
    std::size_t at = sizeof signature;
    while (bytes.size() - at >= 12) {
        const std::uint64_t length = bigEndian32(bytes.data() + at);
        const auto type = std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        if (length > bytes.size() - at - 12)
            return false;
        at += 12 + length;
        if (type == "IEND")
            return true;
    }
    return false; // cut short
}

ImagePtr refused(std::span<const std::uint8_t> bytes, const QImageReader* reader, const QString& why)
{
    Diagnostics::report(qtLog, "picture", [&] {
        const auto format = reader && !reader->format().isEmpty() ? QString::fromLatin1(reader->format()) : QStringLiteral("unknown");
        return QStringLiteral("picture of %1 bytes (%2) not decoded: %3").arg(bytes.size()).arg(Diagnostics::outside(format), why);
    });
    return nullptr;
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

bool svgWithinBudget(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > QtImageDecoder::maxSvgBytes)
        return false;
    return std::size_t(std::count(bytes.begin(), bytes.end(), std::uint8_t('<'))) <= QtImageDecoder::maxSvgElements;
}

} // namespace

QtImageDecoder::QtImageDecoder(int targetSide, Scaling scaling)
    : targetSide_(std::max(targetSide, 1))
    , scaling_(scaling)
{
}

QtImageDecoder::Fingerprint QtImageDecoder::fingerprintOf(std::span<const std::uint8_t> bytes)
{
    return { bytes.size(), std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) };
}

ImagePtr QtImageDecoder::decode(std::span<const std::uint8_t> bytes)
{
    const auto fingerprint = fingerprintOf(bytes);
    if (last_ == fingerprint)
        return lastImage_;
    lastImage_ = decodeAnew(bytes);
    last_ = fingerprint;
    return lastImage_;
}

ImagePtr QtImageDecoder::decodeAnew(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return nullptr;
    if (!pngChunksFit(bytes))
        return refused(bytes, nullptr, QStringLiteral("a PNG chunk claims more bytes than there are"));
    // The bytes stay the caller's; the reader only looks at them.
    auto data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);

    // The size the picture declares, before anything is decoded.
    const bool vector = reader.format() == "svg" || reader.format() == "svgz";
    // A compressed SVG may hold any amount: only what can be seen counts.
    if (reader.format() == "svgz" || (vector && !svgWithinBudget(bytes)))
        return refused(bytes, &reader, QStringLiteral("compressed SVG, or SVG past %1 bytes or %2 elements").arg(maxSvgBytes).arg(maxSvgElements));
    ++decodesStarted_;
    const auto size = reader.size();
    const long long pixels = static_cast<long long>(size.width()) * size.height();
    if (!size.isValid() || size.isEmpty())
        return refused(bytes, &reader, QStringLiteral("it declares no size: %1").arg(Diagnostics::outside(reader.errorString())));
    if (pixels > maxSourcePixels)
        return refused(bytes, &reader, QStringLiteral("%1 is past the pixel budget of %2").arg(sizeText(size)).arg(maxSourcePixels));
    // No buffer larger than the declared picture needs: a GIF of a few bytes may declare a
    // 1 × 1 frame on a logical screen thousands of pixels square, and the reader would
    // allocate that screen.
    const long long neededMiB = (pixels * 4 + (1 << 20) - 1) >> 20;
    reader.setAllocationLimit(int(std::clamp(2 * neededMiB, 1LL, static_cast<long long>(allocationLimitMiB))));

    // To fill the tile the shorter side reaches it, to fit in it the longer one does. Pixels
    // are never enlarged; a vector picture is drawn at the size it is wanted at.
    QSize wanted = size;
    const int side = scaling_ == Scaling::fill ? std::min(size.width(), size.height()) : std::max(size.width(), size.height());
    if (side > targetSide_ || (vector && side != targetSide_)) {
        const double scale = double(targetSide_) / side;
        wanted = { std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))) };
        reader.setScaledSize(wanted);
    }

    QImage picture;
    if (!reader.read(&picture))
        return refused(bytes, &reader, Diagnostics::outside(reader.errorString()));
    // A reader may give other than it declared; nothing larger than asked for is kept.
    if (picture.width() > wanted.width() || picture.height() > wanted.height())
        return refused(bytes, &reader, QStringLiteral("it came out %1, larger than the %2 asked for").arg(sizeText(picture.size()), sizeText(wanted)));
    return imageFromQImage(std::move(picture));
}

} // namespace tovrinel
