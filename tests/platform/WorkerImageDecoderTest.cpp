#include "platform/qt/WorkerImageDecoder.h"
#include "tests/platform/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using namespace tovrinel;
using namespace tovrinel::test;

namespace {

std::vector<std::uint8_t> png(int width, int height, Qt::GlobalColor colour)
{
    qtTestApplication();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return { data.begin(), data.end() };
}

} // namespace

// The main thread is given the placeholder while a cover decodes, never the cover before it;
// each picture is published once, and bytes that failed are not decoded again.
TEST(WorkerImageDecoder, ShowsThePlaceholderUntilTheCoverIsPublishedAndKeepsFailures)
{
    const auto red = png(400, 200, Qt::red);
    const auto blue = png(200, 400, Qt::blue);
    const std::vector<std::uint8_t> noPicture(4096, 'x');
    WorkerImageDecoder decoder(104);
    int published = 0;
    decoder.setOnDecoded([&] { ++published; });

    EXPECT_EQ(decoder.decode(red), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return decoder.isIdle(); }));
    EXPECT_EQ(published, 1);
    const auto redImage = decoder.decode(red);
    ASSERT_NE(redImage, nullptr);
    EXPECT_EQ(redImage->height, 104);
    EXPECT_EQ(decoder.decode(red), redImage);

    EXPECT_EQ(decoder.decode(blue), nullptr); // the next track: the placeholder, not red
    ASSERT_TRUE(processEventsUntil([&] { return decoder.isIdle(); }));
    const auto blueImage = decoder.decode(blue);
    ASSERT_NE(blueImage, nullptr);
    EXPECT_EQ(blueImage->width, 104);
    EXPECT_EQ(published, 2);

    EXPECT_EQ(decoder.decode(noPicture), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return decoder.isIdle(); }));
    EXPECT_EQ(published, 3);
    for (int refresh = 0; refresh < 3; ++refresh) {
        EXPECT_EQ(decoder.decode(noPicture), nullptr);
        EXPECT_TRUE(decoder.isIdle()); // nothing asked of the worker
    }
    EXPECT_EQ(published, 3);

    // Covers asked for faster than they decode: only the last one is published, the others
    // were no longer wanted by the time they were done.
    for (int i = 0; i < 20; ++i)
        decoder.decode(png(64 + i, 64, i % 2 ? Qt::green : Qt::yellow));
    const auto last = png(300, 300, Qt::cyan);
    EXPECT_EQ(decoder.decode(last), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return decoder.isIdle(); }));
    const auto lastImage = decoder.decode(last);
    ASSERT_NE(lastImage, nullptr);
    EXPECT_EQ(lastImage->width, 104);
    EXPECT_EQ(lastImage->pixels[0], 0xff00ffffu);
    EXPECT_EQ(published, 4);
}
