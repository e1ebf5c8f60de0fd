// Which layers the island has in each display state, and where each takes the pointer.
#include "tests/views/Island.h"

#include "ui/input/HoverHandler.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tovrinel;
using test::Island;

namespace {

constexpr double idleWidth = IslandModel::idleWidthFraction;
constexpr double idleHeight = IslandModel::idleHeightFraction;

// The hover handlers the pointer would be over at the point.
int hoverHandlersAt(const ui::ViewTree& tree, QPointF point)
{
    // Counts every handler on the hit path instead of stopping at the first, so two layers taking
    // the pointer at the same point show up as 2.
    int count = 0;
    for (const ui::LayoutNode* node : tree.hitTest(point))
        count += dynamic_cast<const ui::HoverHandler*>(node->view) != nullptr;
    return count;
}

// Returns the first handler in the order hitTest gives, or null when there is none, so callers
// assert on the result before using it. They also keep the tree in a local for as long as they use
// the pointer.
const ui::HoverHandler* hoverHandlerAt(const ui::ViewTree& tree, QPointF point)
{
    for (const ui::LayoutNode* node : tree.hitTest(point)) {
        if (const auto* handler = dynamic_cast<const ui::HoverHandler*>(node->view))
            return handler;
    }
    return nullptr;
}

const QRegion wholeCanvas(0, 0, 380, 152);
// 129.52 to 250.48 across, rounded outwards to whole points.
const QRegion hoverRegion(129, 0, 122, 34);

TEST(NotchViewLayout, CollapsedHoverRegionSpans129Point52To250Point48AcrossAnd0To34Down)
{
    Island island;
    const auto tree = island.tree();
    struct Case {
        QPointF point;
        bool inside;
    };
    // The first two points lie 0.01 inside opposite corners, and the next misses lie 0.01 beyond
    // the left, right and bottom edges. The region reaches 60.48 either side of the centre at 190,
    // so 260, which is 70 away, misses it.
    for (const Case c : {
             Case { { 129.53, 0.01 }, true },
             Case { { 250.47, 33.99 }, true },
             Case { { 190, 17 }, true },
             Case { { 129.51, 17 }, false },
             Case { { 250.49, 17 }, false },
             Case { { 190, 34.01 }, false },
             // Over the idle island (84 either side of the centre), outside the region.
             Case { { 260, 17 }, false },
             Case { { 120, 17 }, false },
             Case { { 300, 100 }, false },
         }) {
        EXPECT_EQ(hoverHandlersAt(*tree, c.point), c.inside ? 1 : 0) << c.point.x() << "," << c.point.y();
    }
    // The region holds whole points: 129.52 goes down to 129 and 250.48 up to 251, a width of 122.
    // It is therefore slightly wider than the hit area: x = 129.51 lies within it, yet hits no
    // handler.
    EXPECT_EQ(tree->pointerSensitiveRegion(), hoverRegion);
}

TEST(NotchViewLayout, EachDisplayStateHasItsLayersAndTakesThePointerWhereItShould)
{
    struct Case {
        const char* state;
        std::function<void(Island&)> reach;
        std::array<bool, 3> layers; // island, hover region, expanded layer
        QRegion sensitive;
    };
    // While fading, the expanded layer is still there but the sensitive region has already shrunk
    // to the hover region, so the layers and the region have to be checked separately.
    for (const Case& c : {
             Case { "collapsed", [](Island&) {}, { true, true, false }, hoverRegion },
             Case { "expanded", [](Island& i) { i.expandToRest(); }, { true, false, true }, wholeCanvas },
             Case { "fading", [](Island& i) { i.fadeOut(); }, { true, true, true }, hoverRegion },
             Case { "collapsed again", [](Island& i) { i.fadeOut(); i.collapseToRest(); }, { true, true, false }, hoverRegion },
         }) {
        SCOPED_TRACE(c.state);
        // A fresh island for each case, so that no expansion or spring state carries over from the
        // one before.
        Island island;
        c.reach(island);
        const auto tree = island.tree();
        EXPECT_EQ(test::layersPresent(*tree), c.layers);
        EXPECT_EQ(tree->pointerSensitiveRegion(), c.sensitive);
        // One handler under the pointer wherever the area is sensitive, none elsewhere.
        for (const QPointF p : { QPointF(190, 17), QPointF(10, 10), QPointF(370, 145), QPointF(260, 17) })
            EXPECT_EQ(hoverHandlersAt(*tree, p), c.sensitive.contains(p.toPoint()) ? 1 : 0) << p.x() << "," << p.y();
    }
}

TEST(NotchViewLayout, FadingStateNeedsAContentOpacityStrictlyAbove0Point05)
{
    Island island;
    struct Case {
        double contentOpacity;
        bool expandedLayer;
    };
    // 0.05 itself must leave the layer out, while 0.0500001 brings it in.
    for (const Case c : { Case { 0.05, false }, Case { 0.0500001, true }, Case { 0.9, true }, Case { 0, false } }) {
        SCOPED_TRACE(c.contentOpacity);
        // The state goes straight to body() instead of through the model, since ticking the
        // springs would not land exactly on the threshold.
        const ui::ViewTree tree(island.view.body({ false, 0.6, 0.5, c.contentOpacity }), Island::canvas);
        EXPECT_EQ(test::layersPresent(tree), (std::array<bool, 3> { true, true, c.expandedLayer }));
        // Present or not, the expanded layer takes no pointer input while collapsing.
        EXPECT_EQ(tree.pointerSensitiveRegion(), hoverRegion);
        EXPECT_EQ(hoverHandlersAt(tree, { 300, 100 }), 0);
    }
}

TEST(NotchViewLayout, JustExpandedWithTheContentStillInvisibleTakesThePointerEverywhere)
{
    Island island;
    island.model.setExpanded(true); // no frame has moved the springs yet
    // Guards the premise: the expanded flag flips at once, while the opacity moves only with a
    // tick. The layer must therefore follow the flag here and not the 0.05 threshold.
    ASSERT_EQ(island.model.contentOpacity(), 0);
    const auto tree = island.tree();
    EXPECT_EQ(test::layersPresent(*tree), (std::array<bool, 3> { true, false, true }));
    EXPECT_EQ(tree->pointerSensitiveRegion(), wholeCanvas);
    // Two of the points are half a point in from opposite corners of the 380 by 152 canvas.
    for (const QPointF p : { QPointF(0.5, 0.5), QPointF(379.5, 151.5), QPointF(300, 100) })
        EXPECT_EQ(hoverHandlersAt(*tree, p), 1) << p.x() << "," << p.y();
}

TEST(NotchViewLayout, TheIslandHoverHandlerSetsExpandedBothWays)
{
    Island island;
    const auto collapsed = island.tree();
    const auto* region = hoverHandlerAt(*collapsed, { 190, 17 });
    ASSERT_NE(region, nullptr);
    // The handler is called directly, without pointer events, so this checks only what it does to
    // the model.
    region->handler()(true);
    EXPECT_TRUE(island.model.expanded());

    // A tree keeps the layers it was built with, so the expanded layer's handler can be found only
    // in one built after the change.
    const auto expanded = island.tree();
    // This point is outside the hover region, so the handler found here cannot be the one used
    // above.
    const auto* layer = hoverHandlerAt(*expanded, { 300, 100 });
    ASSERT_NE(layer, nullptr);
    layer->handler()(false);
    EXPECT_FALSE(island.model.expanded());
}

} // namespace
