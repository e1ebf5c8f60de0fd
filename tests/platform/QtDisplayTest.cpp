#include "core/model/TickProxy.h"
#include "platform/qt/QtDisplayLink.h"
#include "platform/qt/QtDisplayPort.h"
#include "tests/platform/QtTestApplication.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace tovrinel;
using tovrinel::test::processEventsUntil;
using tovrinel::test::qtTestApplication;

namespace {

// Runs xrandr on the harness's display and waits until Qt has seen the outcome.
void xrandr(const std::string& arguments, const std::function<bool()>& seen)
{
    const std::string command = "xrandr " + arguments + " 2>/dev/null";
    std::system(command.c_str()); // turning the last output off reports an error, and works
    ASSERT_TRUE(processEventsUntil(seen)) << command;
}

int usableScreens()
{
    return int(QtDisplayPort().screens().size());
}

struct Frames {
    std::vector<double> timestamps;
    std::vector<double> durations;
};

std::shared_ptr<TickProxy> recorder(Frames& frames, std::function<void()> also = {})
{
    auto proxy = std::make_shared<TickProxy>();
    proxy->handler = [&frames, also](DisplayLink& link) {
        frames.timestamps.push_back(link.timestamp());
        frames.durations.push_back(link.duration());
        if (also)
            also();
    };
    return proxy;
}

} // namespace

TEST(QtDisplayPort, TheHarnessScreenInTheCoreConvention)
{
    qtTestApplication();
    QtDisplayPort port;
    const auto main = port.mainScreen();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->id, reinterpret_cast<std::uintptr_t>(QGuiApplication::primaryScreen()));
    EXPECT_EQ(main->frame.x, 0);
    EXPECT_EQ(main->frame.y, 0);
    EXPECT_EQ(main->frame.width, 1440);
    EXPECT_EQ(main->frame.height, 900);
    const auto all = port.screens();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().id, main->id);
}

TEST(QtDisplayPort, FramesAreMeasuredFromTheBottomLeftOfThePrimaryScreen)
{
    qtTestApplication();
    // The desktop is 1440 x 900 and the harness's own monitor covers all of it. Two more:
    // a primary one in the middle and one at the left edge, lower down.
    xrandr("--setmonitor '*P' 800/200x600/150+640+0 none", [] { return usableScreens() == 2; });
    xrandr("--setmonitor L 640/160x480/120+0+420 none", [] { return usableScreens() == 3; });

    QtDisplayPort port;
    struct Expected {
        const char* name;
        Rect frame;
    };
    const Expected expected[] = {
        { "P", { 0, 0, 800, 600 } }, // primary first
        { "L", { -640, -300, 640, 480 } }, // its bottom edge is 900 - 600 = 300 below P's
        { "screen", { -640, -300, 1440, 900 } },
    };
    const auto all = port.screens();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(QtDisplayPort::qtScreen(all.front().id)->name(), "P");
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const auto screen = std::find_if(all.begin(), all.end(), [&](const Screen& s) {
            return QtDisplayPort::qtScreen(s.id)->name().toStdString() == e.name;
        });
        ASSERT_NE(screen, all.end());
        EXPECT_EQ(screen->frame.x, e.frame.x);
        EXPECT_EQ(screen->frame.y, e.frame.y);
        EXPECT_EQ(screen->frame.width, e.frame.width);
        EXPECT_EQ(screen->frame.height, e.frame.height);
        // And back: the top-left corner in Qt's global coordinates.
        EXPECT_EQ(port.topLeftInGlobal(screen->frame), QtDisplayPort::qtScreen(screen->id)->geometry().topLeft());
    }
    ASSERT_TRUE(port.mainScreen());
    EXPECT_EQ(port.mainScreen()->id, all.front().id);

    xrandr("--delmonitor L", [] { return usableScreens() == 2; });
    xrandr("--delmonitor P", [] { return usableScreens() == 1; });
}

TEST(QtDisplayPort, NoMonitorMeansNoScreenUntilOneComesBack)
{
    qtTestApplication();
    QtDisplayPort port;
    // Qt keeps a stand-in screen while nothing is connected; it does not count.
    xrandr("--output screen --off", [] { return usableScreens() == 0; });
    EXPECT_FALSE(port.mainScreen());
    EXPECT_TRUE(port.screens().empty());
    Frames frames;
    EXPECT_EQ(port.displayLink(Screen { 0, {} }, recorder(frames)), nullptr);

    xrandr("--output screen --auto", [] { return usableScreens() == 1; });
    ASSERT_TRUE(port.mainScreen());
    EXPECT_EQ(port.mainScreen()->frame.width, 1440);
}

TEST(QtDisplayLink, RateIsTheScreensClampedToTheRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double screen;
        FrameRateRange range;
        double rate;
    } cases[] = {
        { 60, { 60, 120, 120 }, 60 },
        { 75, { 60, 120, 120 }, 75 },
        { 144, { 60, 120, 120 }, 120 },
        { 30, { 60, 120, 120 }, 60 },
        { 0, { 60, 120, 120 }, 60 }, // unknown
        { nan, { 60, 120, 120 }, 60 },
        { 144, { 0, 0, 0 }, 120 }, // no range given: the usual one
        { 144, { 100, 90, 90 }, 120 },
    };
    for (const auto& c : cases) {
        QtDisplayLink link(c.screen, nullptr);
        link.setPreferredFrameRateRange(c.range);
        EXPECT_EQ(link.rate(), c.rate) << "screen " << c.screen;
    }
}

TEST(QtDisplayLink, FramesArriveAtTheRateWithRisingTimestamps)
{
    qtTestApplication();
    QtDisplayPort port;
    Frames frames;
    auto link = port.displayLink(*port.mainScreen(), recorder(frames));
    ASSERT_NE(link, nullptr);
    link->setPreferredFrameRateRange({ 60, 120, 120 });
    EXPECT_EQ(link->duration(), 0); // before the first frame
    link->addToMainRunLoop();
    link->addToMainRunLoop(); // a second add starts no second stream of frames

    // Frames keep coming while a menu is open.
    QWindow menu;
    menu.setFlags(Qt::Popup);
    menu.resize(40, 40);
    menu.show();
    ASSERT_TRUE(processEventsUntil([&] { return frames.timestamps.size() >= 30; }));
    menu.hide();

    const double rate = QGuiApplication::primaryScreen()->refreshRate(); // Xvfb: 60
    for (size_t i = 0; i < frames.timestamps.size(); ++i) {
        EXPECT_DOUBLE_EQ(frames.durations[i], 1 / rate);
        if (i > 0) {
            const double step = frames.timestamps[i] - frames.timestamps[i - 1];
            EXPECT_GT(step, 0) << "frame " << i;
            // Timestamps are the frames' due times: one period apart however the timer jitters.
            EXPECT_NEAR(step, 1 / rate, 1e-9) << "frame " << i;
        }
    }
}

TEST(QtDisplayLink, AfterAStallFramesGoOnFromNowWithoutABurst)
{
    qtTestApplication();
    QtDisplayPort port;
    Frames frames;
    double stallEnded = 0;
    auto link = port.displayLink(*port.mainScreen(), recorder(frames, [&] {
        if (frames.timestamps.size() == 3) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stallEnded = QtDisplayLink::monotonicNow();
        }
    }));
    link->addToMainRunLoop();
    ASSERT_TRUE(processEventsUntil([&] { return frames.timestamps.size() >= 6; }));
    // No frames stamped inside the stall to catch up with: the next one is after it.
    EXPECT_GE(frames.timestamps[3], stallEnded);
    // A frame's timestamp is its due time, which may lie up to a period after its call began.
    EXPECT_GT(frames.timestamps[3] - frames.timestamps[2], 0.2 - link->duration());
    EXPECT_NEAR(frames.timestamps[5] - frames.timestamps[4], link->duration(), 1e-9);
}

TEST(QtDisplayLink, APausedLinkShowsNoFramesAndCountsAfreshWhenUnpaused)
{
    qtTestApplication();
    QtDisplayPort port;
    Frames paused, reference;
    std::unique_ptr<DisplayLink> link;
    // It pauses itself from inside its third frame, as the island does when it settles.
    link = port.displayLink(*port.mainScreen(), recorder(paused, [&] {
        if (paused.timestamps.size() == 3)
            link->setPaused(true);
    }));
    auto other = port.displayLink(*port.mainScreen(), recorder(reference));
    link->addToMainRunLoop();
    ASSERT_TRUE(processEventsUntil([&] { return paused.timestamps.size() >= 3; }));
    other->addToMainRunLoop();
    // While the other link shows twenty frames, the paused one shows none.
    ASSERT_TRUE(processEventsUntil([&] { return reference.timestamps.size() >= 20; }));
    EXPECT_EQ(paused.timestamps.size(), 3u);

    const double unpaused = QtDisplayLink::monotonicNow();
    link->setPaused(false);
    link->setPaused(false); // a second unpause starts no second stream
    ASSERT_TRUE(processEventsUntil([&] { return paused.timestamps.size() >= 6; }));
    // The first frame is one frame after the unpause, not a burst of the ones it missed.
    EXPECT_GE(paused.timestamps[3], unpaused);
    EXPECT_NEAR(paused.timestamps[5] - paused.timestamps[4], link->duration(), 1e-9);
}

TEST(QtDisplayLink, ALinkPausedBeforeItIsAddedWaitsForUnpause)
{
    qtTestApplication();
    QtDisplayPort port;
    Frames frames, reference;
    auto link = port.displayLink(*port.mainScreen(), recorder(frames));
    auto other = port.displayLink(*port.mainScreen(), recorder(reference));
    link->setPaused(true);
    link->addToMainRunLoop();
    other->addToMainRunLoop();
    ASSERT_TRUE(processEventsUntil([&] { return reference.timestamps.size() >= 10; }));
    EXPECT_TRUE(frames.timestamps.empty());
    link->setPaused(false);
    ASSERT_TRUE(processEventsUntil([&] { return frames.timestamps.size() >= 2; }));
}
