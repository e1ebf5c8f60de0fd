// The island shown in a HostingView (the X11 surface's widget) and driven with real pointer events.
#include "tests/views/Island.h"

#include "tests/views/HostedView.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tovrinel;
using test::Island;

namespace {

const QRegion wholeCanvas(0, 0, 380, 152);
const QRegion hoverRegion(129, 0, 122, 34);

class HostingViewTest : public ::testing::Test {
protected:
    HostingViewTest()
    {
        regions.clear(); // from here on, as a surface sees them
        island.model.objectWillChange.subscribe([this] {
            // Inside the signal: the model does not hold its new value yet.
            buildsAtLastSignal = builds;
            hosted.host.invalidate();
            EXPECT_EQ(builds, buildsAtLastSignal) << "the tree was rebuilt inside the change signal";
        });
        host.setSecondaryClick([this](QPointF at) {
            for (const ui::MenuItem& item : hosted.host.menuAt(at))
                menus.push_back(item);
        });
        host.resize(380, 152);
        host.show();
        settle();
    }

    // Lets the queued rebuild and the repaint happen.
    static void settle() { QCoreApplication::processEvents(); }

    void enter(QPointF at)
    {
        QEnterEvent event(at, host.mapToGlobal(at), host.mapToGlobal(at));
        QCoreApplication::sendEvent(&host, &event);
    }
    void move(QPointF to)
    {
        QMouseEvent event(QEvent::MouseMove, to, host.mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&host, &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&host, &event);
    }
    // Through the window, as the platform delivers it, so Qt turns it into a context menu.
    void secondaryClick(QPointF at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, host.mapToGlobal(at), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host.windowHandle(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, host.mapToGlobal(at), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host.windowHandle(), &release);
    }

    Island island;
    int builds = 0;
    int buildsAtLastSignal = 0;
    std::vector<ui::MenuItem> menus; // the items of every menu a secondary click offered
    test::HostedView hosted { [this] {
        ++builds;
        return island.view.body();
    } };
    HostingView& host = hosted.view;
    std::vector<QRegion>& regions = hosted.regions;
};

TEST_F(HostingViewTest, EnteringTheHoverRegionExpandsAndLeavingTheAreaCollapses)
{
    enter({ 190, 17 });
    EXPECT_TRUE(island.model.expanded());
    settle();

    // Open, the whole area holds it open.
    for (const QPointF p : { QPointF(20, 140), QPointF(370, 5), QPointF(300, 100) })
        move(p);
    EXPECT_TRUE(island.model.expanded());

    leave();
    EXPECT_FALSE(island.model.expanded());
}

TEST_F(HostingViewTest, ThePointerOverTheIdleIslandButOutsideTheRegionChangesNothing)
{
    int changes = 0;
    island.model.objectWillChange.subscribe([&] { ++changes; });
    enter({ 260, 17 }); // 70 right of the centre
    move({ 265, 30 });
    move({ 300, 100 });
    move({ 126, 10 });
    leave();
    EXPECT_FALSE(island.model.expanded());
    EXPECT_EQ(changes, 0);
}

TEST_F(HostingViewTest, MovingIntoTheRegionExpandsOnceAndTheLayerThatReplacesItStaysQuiet)
{
    enter({ 300, 100 });
    EXPECT_FALSE(island.model.expanded());
    move({ 200, 20 });
    EXPECT_TRUE(island.model.expanded());
    settle();
    // The expanded layer that appeared under the pointer is not told it was entered: that
    // would only expand (and refresh) again.
    const int refreshes = island.platform.registry.listReads;
    move({ 205, 25 });
    move({ 100, 120 });
    EXPECT_EQ(island.platform.registry.listReads, refreshes);
    EXPECT_TRUE(island.model.expanded());
}

TEST_F(HostingViewTest, WhileFadingOnlyTheHoverRegionReopensTheIsland)
{
    enter({ 190, 17 });
    settle();
    island.frames(120);
    leave();
    island.frames(4);
    settle();
    ASSERT_FALSE(island.model.expanded());
    ASSERT_GT(island.model.contentOpacity(), 0.05);

    enter({ 300, 100 });
    move({ 40, 20 });
    EXPECT_FALSE(island.model.expanded());
    move({ 190, 10 });
    EXPECT_TRUE(island.model.expanded());
}

TEST_F(HostingViewTest, ChangesAreBuiltLazilyOncePerTurnAndTheRegionFollows)
{
    ASSERT_EQ(regions, std::vector<QRegion> {});
    EXPECT_EQ(hosted.host.pointerSensitiveRegion(), hoverRegion);

    const int before = builds;
    island.model.setExpanded(true);
    island.frames(3); // each frame sends three signals
    EXPECT_EQ(builds, before);
    settle();
    EXPECT_EQ(builds, before + 1);
    EXPECT_EQ(hosted.host.pointerSensitiveRegion(), wholeCanvas);

    island.model.setExpanded(false);
    settle();
    island.frames(120);
    settle();
    EXPECT_EQ(regions, (std::vector<QRegion> { wholeCanvas, hoverRegion }));
}

TEST_F(HostingViewTest, SecondaryClickOnTheIslandOffersOnlyQuitAndQuitTerminates)
{
    secondaryClick({ 190, 17 });
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus.front().title, "Quit Tovrinel");
    EXPECT_EQ(island.terminations, 0);
    menus.front().action();
    EXPECT_EQ(island.terminations, 1);
}

TEST_F(HostingViewTest, SecondaryClickWhereNothingTakesThePointerOpensNoMenu)
{
    for (const QPointF p : { QPointF(300, 100), QPointF(260, 17) }) {
        secondaryClick(p);
        EXPECT_TRUE(menus.empty()) << p.x() << "," << p.y();
    }
    // Open, the whole area offers it.
    island.expandToRest();
    settle();
    secondaryClick({ 300, 100 });
    EXPECT_EQ(menus.size(), 1u);
}

TEST(HostingView, ThePointerSensitiveRegionIsKnownBeforeTheViewIsShown)
{
    // As a window sets itself up: the input shape is taken before the first paint, when the
    // view may not have had its size yet.
    Island island;
    QWidget panel;
    test::HostedView hosted([&] { return island.view.body(); }, &panel);
    hosted.view.setGeometry(0, 0, 380, 152);
    EXPECT_EQ(hosted.host.pointerSensitiveRegion(), hoverRegion);
}

} // namespace
