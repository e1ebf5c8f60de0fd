#include "platform/qt/QtImageDecoder.h"
#include "tests/platform/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QtEndian>

using namespace tovrinel;

namespace {

std::vector<std::uint8_t> encoded(const QImage& picture, const char* format)
{
    test::qtTestApplication();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format));
    return { data.begin(), data.end() };
}

std::vector<std::uint8_t> picture(int width, int height, const char* format, QImage::Format pixels = QImage::Format_RGB32)
{
    QImage image(width, height, pixels);
    image.fill(Qt::darkCyan);
    return encoded(image, format);
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG signature and header chunk that declare the size, and nothing after them.
std::vector<std::uint8_t> pngHeader(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
    const auto put = [&png](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(std::uint8_t(value >> shift));
    };
    put(width);
    put(height);
    png.insert(png.end(), { 8, 6, 0, 0, 0 }); // 8-bit RGBA, no interlace
    put(crc32(png.data() + 12, 17));
    return png;
}

} // namespace

TEST(QtImageDecoder, DecodesToFillTheDrawnTileKeepingTheAspectRatio)
{
    const struct {
        int width, height;
        const char* format;
        int side;
        int expectedWidth, expectedHeight;
    } cases[] = {
        // The shorter side reaches the tile, so the wide cover is not scaled up when drawn.
        { 1000, 500, "JPEG", 104, 208, 104 },
        { 500, 1000, "PNG", 104, 104, 208 },
        { 1000, 1000, "JPEG", 156, 156, 156 },
        { 40, 30, "PNG", 104, 40, 30 }, // never enlarged
        { 300, 60, "PNG", 104, 300, 60 }, // the shorter side is below the tile already
        { 104, 104, "BMP", 104, 104, 104 },
        { 3000, 150, "PNG", 104, 2080, 104 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.format << " at " << c.side);
        QtImageDecoder decoder(c.side);
        const auto image = decoder.decode(picture(c.width, c.height, c.format));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.expectedWidth);
        EXPECT_EQ(image->height, c.expectedHeight);
        EXPECT_EQ(image->pixels.size(), std::size_t(c.expectedWidth) * std::size_t(c.expectedHeight));
    }
}

TEST(QtImageDecoder, GivesPremultipliedPixelsRowByRow)
{
    QImage source(2, 2, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(255, 0, 0, 128));
    source.setPixel(1, 0, qRgba(0, 255, 0, 255));
    source.setPixel(0, 1, qRgba(0, 0, 255, 0));
    source.setPixel(1, 1, qRgba(255, 255, 255, 64));
    QtImageDecoder decoder(104);
    const auto image = decoder.decode(encoded(source, "PNG"));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->pixels.size(), 4u);
    EXPECT_EQ(image->pixels[0], 0x80800000u);
    EXPECT_EQ(image->pixels[1], 0xff00ff00u);
    EXPECT_EQ(image->pixels[2], 0x00000000u);
    EXPECT_EQ(image->pixels[3], 0x40404040u);
}

TEST(QtImageDecoder, BytesThatAreNoPictureGiveNothing)
{
    const auto jpeg = picture(200, 200, "JPEG");
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "empty", {} },
        { "text", { 'h', 'e', 'l', 'l', 'o' } },
        { "a PNG signature alone", { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' } },
        { "a JPEG start alone", { jpeg.begin(), jpeg.begin() + 20 } },
        { "a zero-sized PNG", pngHeader(0, 0) },
    };
    QtImageDecoder decoder(104);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoder.decode(c.bytes), nullptr);
    }
}

TEST(QtImageDecoder, ACorruptPictureGivesNothingOrASmallImage)
{
    auto jpeg = picture(800, 800, "JPEG");
    jpeg.resize(jpeg.size() / 2); // the second half lost
    for (std::size_t i = 400; i < jpeg.size(); i += 97)
        jpeg[i] ^= 0x5a;
    QtImageDecoder decoder(104);
    if (const auto image = decoder.decode(jpeg)) {
        EXPECT_LE(image->width, 104);
        EXPECT_LE(image->height, 104);
    }
}

// A GIF declares the size of its first frame but decodes to its whole logical screen, which
// can be far larger (found by fuzzing): what it gives is held to the same bounds.

TEST(QtImageDecoder, AHugeDeclaredSizeGivesNothing)
{
    QtImageDecoder decoder(104);
    EXPECT_EQ(decoder.decode(pngHeader(30000, 30000)), nullptr);
    EXPECT_EQ(decoder.decode(pngHeader(0x7fffffff, 1)), nullptr);
}

namespace {

// A GIF of a few dozen bytes: a logical screen of side × side pixels holding one 1 × 1 frame.
std::vector<std::uint8_t> gifOnScreen(std::uint16_t side)
{
    std::vector<std::uint8_t> gif { 'G', 'I', 'F', '8', '9', 'a', std::uint8_t(side), std::uint8_t(side >> 8), std::uint8_t(side), std::uint8_t(side >> 8), 0, 0, 0 };
    gif.insert(gif.end(), { 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 0, 0, 0, 0xff, 0xff, 0xff, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b });
    return gif;
}

} // namespace

TEST(QtImageDecoder, AGifWhoseLogicalScreenDwarfsItsFrameGivesNothing)
{
    // The reader declares the frame's size but would decode the whole screen, hundreds of
    // megabytes for the larger ones; the buffer is held to what the declared size needs.
    QtImageDecoder decoder(104);
    for (const std::uint16_t side : { 4000, 9000, 65535 }) {
        SCOPED_TRACE(side);
        EXPECT_EQ(decoder.decode(gifOnScreen(side)), nullptr);
    }
    // A small screen is an ordinary picture.
    const auto small = decoder.decode(gifOnScreen(1));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width, 1);

    // Found by fuzzing: a 44 × 10 frame on screens of other shapes. What the reader gives
    // beyond what the picture declared is not taken, however it would scale, to fill or fit.
    const auto fuzzed = [](std::uint16_t screenWidth, std::uint16_t screenHeight) {
        std::vector<std::uint8_t> bytes { 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0, 0, 0, 0, 0xf0, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x2c,
            0x00, 0x2c, 0x00, 0x00, 0x0a, 0x00, 0x32, 0x00, 0x2c, 0x00, 0x00, 0x02, 0x03, 0x84, 0x7f, 0x05, 0x00, 0x3b };
        bytes[6] = std::uint8_t(screenWidth), bytes[7] = std::uint8_t(screenWidth >> 8);
        bytes[8] = std::uint8_t(screenHeight), bytes[9] = std::uint8_t(screenHeight >> 8);
        return bytes;
    };
    for (const auto& [width, height] : { std::pair<std::uint16_t, std::uint16_t> { 9219, 3 }, { 4000, 2000 }, { 6000, 5000 } }) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        for (const auto scaling : { QtImageDecoder::Scaling::fill, QtImageDecoder::Scaling::fit })
            EXPECT_EQ(QtImageDecoder(104, scaling).decode(fuzzed(width, height)), nullptr);
    }
}

TEST(QtImageDecoder, APictureAboveTheSizeLimitIsNotDecoded)
{
    // Grey JPEGs decode scaled down within the reader's buffer limit, so only the declared
    // size stops the large one; the PNG reader needs the whole picture first, at 4 bytes a
    // pixel, so Qt's allocation limit stops it before the declared size does.
    const struct {
        const char* format;
        QImage::Format pixels;
        int side;
        bool decoded;
    } cases[] = {
        { "JPEG", QImage::Format_Grayscale8, 6000, false },
        { "JPEG", QImage::Format_Grayscale8, 4000, true },
        { "PNG", QImage::Format_Mono, 6000, false },
        { "PNG", QImage::Format_Mono, 4000, false },
        { "PNG", QImage::Format_Mono, 3000, true },
    };
    QtImageDecoder decoder(104);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.side);
        QImage source(c.side, c.side, c.pixels);
        source.fill(0);
        const auto image = decoder.decode(encoded(source, c.format));
        ASSERT_EQ(image != nullptr, c.decoded);
        if (image) {
            EXPECT_EQ(image->width, 104);
            EXPECT_EQ(image->height, 104);
        }
    }
}

TEST(QtImageDecoder, ABigCoverIsDecodedOnceWhileItStaysTheSame)
{
    // Noise keeps the file large: about 6 MiB of PNG, past what was once kept.
    QImage noise(1500, 1100, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            row[x] = (state = state * 1664525u + 1013904223u);
    }
    const auto big = encoded(noise, "PNG");
    ASSERT_GT(big.size(), 4u * 1024 * 1024);
    QtImageDecoder decoder(104);
    const auto first = decoder.decode(big);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->height, 104);
    EXPECT_EQ(decoder.decode(big), first);
}

TEST(QtImageDecoder, TheSameCoverAgainIsTheSamePictureAndAnotherIsDecoded)
{
    QtImageDecoder decoder(104);
    const auto wide = picture(400, 200, "PNG");
    const auto first = decoder.decode(wide);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(decoder.decode(wide), first);

    QImage red(400, 200, QImage::Format_RGB32); // same size, other pixels
    red.fill(Qt::red);
    const auto changed = encoded(red, "PNG");
    const auto other = decoder.decode(picture(200, 600, "PNG"));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->width, 104);
    const auto redImage = decoder.decode(changed);
    ASSERT_NE(redImage, nullptr);
    EXPECT_NE(redImage->pixels[0], first->pixels[0]);
    EXPECT_EQ(decoder.decode({}), nullptr);
}

TEST(QtImageDecoder, APngWhoseChunkClaimsMoreThanThereIsIsRefusedBeforeDecoding)
{
    // A text chunk claiming nearly 2 GB in a file of a few dozen bytes.
    auto lying = pngHeader(1, 1);
    lying.insert(lying.end(), { 0x7f, 0xff, 0xff, 0xf0, 't', 'E', 'X', 't', 'k', 0, 'v' });
    auto cut = picture(8, 8, "PNG");
    cut.resize(cut.size() - 20); // no IEND
    QtImageDecoder decoder(104);
    EXPECT_EQ(decoder.decode(lying), nullptr);
    EXPECT_EQ(decoder.decode(cut), nullptr);
    EXPECT_EQ(decoder.decodesStarted(), 0u);
    EXPECT_NE(decoder.decode(picture(8, 8, "PNG")), nullptr);
    EXPECT_EQ(decoder.decodesStarted(), 1u);
}

TEST(QtImageDecoder, BytesThatFailedAreNotDecodedAgain)
{
    const std::vector<std::uint8_t> noPicture(4096, 'x');
    auto broken = picture(64, 64, "JPEG");
    broken.resize(broken.size() / 3);
    QtImageDecoder decoder(104);
    for (int refresh = 0; refresh < 3; ++refresh)
        EXPECT_EQ(decoder.decode(noPicture), nullptr);
    EXPECT_EQ(decoder.decodesStarted(), 1u);
    for (int refresh = 0; refresh < 3; ++refresh)
        decoder.decode(broken);
    EXPECT_EQ(decoder.decodesStarted(), 2u);
    EXPECT_EQ(decoder.decode(noPicture), nullptr); // other bytes came between
    EXPECT_EQ(decoder.decodesStarted(), 3u);
}

TEST(QtImageDecoder, SvgBeyondItsBudgetIsRefusedBeforeDecoding)
{
    test::qtTestApplication();
    const auto svg = [](int paths) {
        std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">";
        for (int i = 0; i < paths; ++i)
            text += "<path d=\"M0 0L16 16\" stroke=\"red\"/>";
        text += "</svg>";
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    std::string wide = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><desc>";
    wide.append(QtImageDecoder::maxSvgBytes, 'a');
    wide += "</desc></svg>";
    QtImageDecoder decoder(48, QtImageDecoder::Scaling::fit);
    EXPECT_EQ(decoder.decode(svg(int(QtImageDecoder::maxSvgElements))), nullptr);
    EXPECT_EQ(decoder.decode(std::vector<std::uint8_t>(wide.begin(), wide.end())), nullptr);
    EXPECT_EQ(decoder.decodesStarted(), 0u);
    const auto small = decoder.decode(svg(10));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width, 48);
    EXPECT_EQ(decoder.decodesStarted(), 1u);
}
