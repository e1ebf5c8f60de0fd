// The Wayland display link on a real compositor connection: its screens are the compositor's
// outputs, and it turns the compositor's millisecond frame times, which wrap at 2^32, into
// the link's timestamps in seconds.
#include "core/model/TickProxy.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandDisplayPort.h"
#include "platform/wayland/WaylandFrameLink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

using namespace tovrinel;

namespace {

// Pairs a tick proxy with a record of what it delivers, one entry per call in order of arrival.
struct Ticks {
    std::shared_ptr<TickProxy> proxy = std::make_shared<TickProxy>();
    std::vector<std::pair<double, double>> seen; // timestamp, duration

    Ticks()
    {
        // The handler holds this object's address, so a Ticks must stay where it was built. The
        // test declares it before the link, which is therefore destroyed first.
        proxy->handler = [this](DisplayLink& link) { seen.emplace_back(link.timestamp(), link.duration()); };
    }
};

} // namespace

TEST(WaylandDisplayPort, TheFirstAnnouncedOutputIsTheMainScreenWithItsOriginAtItsBottomLeft)
{
    const auto connection = WaylandConnection::open(5000);
    ASSERT_TRUE(connection);
    WaylandDisplayPort port(*connection);
    const auto main = port.mainScreen();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->frame.x, 0);
    EXPECT_EQ(main->frame.y, 0);
    EXPECT_EQ(main->frame.width, 1440);
    EXPECT_EQ(main->frame.height, 900);
    // Calling front() on an empty list is undefined, so an empty one ends the test here.
    ASSERT_FALSE(port.screens().empty());
    EXPECT_EQ(port.screens().front().id, main->id);
}

TEST(WaylandFrameLink, FramesOnlyOnceAddedStampedInSecondsAcrossTheMillisecondWrap)
{
    const auto connection = WaylandConnection::open(5000);
    ASSERT_TRUE(connection);
    WaylandDisplayPort port(*connection);
    int wanted = 0;
    // Counts from before the link exists, so the 1 expected below also rules out a call made on
    // creating it.
    port.onFramesWanted = [&] { ++wanted; };
    Ticks ticks;
    const auto link = port.displayLink(*port.mainScreen(), ticks.proxy);
    ASSERT_TRUE(link);

    port.frame(100);
    EXPECT_TRUE(ticks.seen.empty()) << "a frame before the link was added";
    EXPECT_FALSE(port.wantsFrames());

    link->addToMainRunLoop();
    EXPECT_EQ(wanted, 1);
    EXPECT_TRUE(port.wantsFrames());
    struct Case {
        std::uint32_t milliseconds;
        double seconds;
    };
    // The steps are 15, 12 and 16 ms. From 4294967295 to 11 the counter passes 4294967296, so the
    // third stamp is 4294967296 + 11 = 4294967307 ms.
    const Case cases[] = {
        { 4294967280u, 4294967.280 },
        { 4294967295u, 4294967.295 },
        { 11, 4294967.307 }, // wrapped: 2^32 + 11 ms
        { 27, 4294967.323 },
    };
    for (const Case& c : cases)
        port.frame(c.milliseconds);
    // One tick per frame sent; a shorter list would be indexed past its end below.
    ASSERT_EQ(ticks.seen.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NEAR(ticks.seen[i].first, cases[i].seconds, 1e-6) << i;
        // The duration is the output's refresh period, not the uneven gap between stamps.
        EXPECT_NEAR(ticks.seen[i].second, 1.0 / 60, 1e-9) << "the headless output runs at 60 Hz";
    }
}
