// The declarative view layer on its own: layout passes, hit testing, drawing effects.
#include "tests/views/HostedView.h"
#include "ui/input/HoverHandler.h"
#include "ui/paint/Shape.h"
#include "ui/node/View.h"
#include "ui/host/ViewTree.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace tovrinel::ui;

namespace {

// Opaque white, so a drawn pixel shows the full alpha of 255 unless an effect lowers it.
const QColor white = Qt::white;

// The frame of the innermost view along the first children from the root.
QRectF innermostFrame(const ViewTree& tree)
{
    // Frames are in the root's coordinates, not the parent's, so the result can be compared
    // directly with a position in the whole view. In a stack this walk sees only the first layer.
    const LayoutNode* node = &tree.root();
    while (!node->children.empty())
        node = &node->children.front();
    return node->frame;
}

bool hit(const ViewTree& tree, QPointF point) { return !tree.hitTest(point).empty(); }

// Reads the scan line as 32-bit QRgb values, so the image must use such a format, and nothing
// checks the range of x and y. They count image pixels: in a picture rendered at scale 2, the
// view's point (50, 20) is pixel (100, 40).
int alphaAt(const QImage& image, int x, int y) { return qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]); }

TEST(ViewLayout, AFixedFramePlacesItsContentByTheAlignment)
{
    struct Case {
        Alignment alignment;
        QPointF origin;
    };
    for (const Case c : {
             Case { Alignment::top, { 40, 0 } },
             Case { Alignment::center, { 40, 20 } },
             Case { Alignment::bottomTrailing, { 80, 40 } },
             Case { Alignment::topLeading, { 0, 0 } },
             Case { Alignment::leading, { 0, 20 } },
         }) {
        // The inner view is 20 × 10 in a 100 × 50 frame, which leaves 80 across and 40 down to
        // share out: centring takes half of each, (40, 20), and bottomTrailing takes all of it,
        // (80, 40). The 300 × 300 offer is larger than the frame, which shows that the frame sets
        // the size and not the offer.
        const ViewTree tree(color(white).frame(20, 10).frame(100, 50, c.alignment), { 300, 300 });
        EXPECT_EQ(tree.root().frame, QRectF(0, 0, 100, 50));
        EXPECT_EQ(innermostFrame(tree), QRectF(c.origin, QSizeF(20, 10)));
    }
}

TEST(ViewLayout, AFrameWithOneDimensionTakesTheOtherFromItsContent)
{
    // With no height given, the outer frame takes the content's 10. That leaves no vertical slack,
    // so the leading alignment puts the content at y 0.
    const ViewTree tree(color(white).frame(20, 10).frame(100, std::nullopt, Alignment::leading), { 300, 300 });
    EXPECT_EQ(tree.root().frame, QRectF(0, 0, 100, 10));
    EXPECT_EQ(innermostFrame(tree), QRectF(0, 0, 20, 10));
}

TEST(ViewLayout, PaddingGrowsTheViewByItsInsets)
{
    // The island's glyph box: 6 × 13 with 10 above, at the top centre of a 380-wide stack.
    const View box = color(white).frame(6, 13).padding(EdgeInsets { .top = 10 });
    // Top alignment still centres horizontally: (380 - 6) / 2 = 187. The padded node is 10 + 13 =
    // 23 high and starts at y 0, while its child is moved down by the inset to y 10.
    const ViewTree tree(layeredStack(Alignment::top, { color(Qt::black).frame(380, 152), box }), { 380, 152 });
    const LayoutNode& padded = tree.root().children[1];
    EXPECT_EQ(padded.frame, QRectF(187, 0, 6, 23));
    EXPECT_EQ(padded.children.front().frame, QRectF(187, 10, 6, 13));
}

TEST(ViewLayout, ALayeredStackIsAsLargeAsItsLargestLayer)
{
    // Each dimension is taken on its own: the width of 30 comes from the first layer and the
    // height of 20 from the second. Bottom alignment then puts the 5-high layer at 20 - 5 = 15.
    // The empty View still gets a node, with no size, so children keep the indices of their
    // layers.
    const ViewTree tree(layeredStack(Alignment::bottomLeading, { color(white).frame(30, 5), color(white).frame(10, 20), View() }), { 300, 300 });
    EXPECT_EQ(tree.root().frame, QRectF(0, 0, 30, 20));
    EXPECT_EQ(tree.root().children[0].frame, QRectF(0, 15, 30, 5));
    EXPECT_EQ(tree.root().children[1].frame, QRectF(0, 0, 10, 20));
    EXPECT_EQ(tree.root().children[2].frame.size(), QSizeF(0, 0));
}

TEST(ViewLayout, OverlayAndBackgroundKeepTheViewsSizeAndDrawInFrontOrBehind)
{
    const View base = color(Qt::transparent).frame(40, 20);
    // Trailing alignment gives the same place in both cases: x is 40 - 10 = 30 and y is (20 - 10)
    // / 2 = 5. Only the position among the children differs.
    for (const bool front : { true, false }) {
        const View decorated = front ? base.overlay(color(white).frame(10, 10), Alignment::trailing)
                                     : base.background(color(white).frame(10, 10), Alignment::trailing);
        const ViewTree tree(decorated, { 300, 300 });
        EXPECT_EQ(tree.root().frame, QRectF(0, 0, 40, 20));
        // An assertion that stops the test, because the lines below index into the children.
        ASSERT_EQ(tree.root().children.size(), 2u);
        // Children are in drawing order, back first.
        const LayoutNode& decoration = tree.root().children[front ? 1 : 0];
        EXPECT_EQ(decoration.frame, QRectF(30, 5, 10, 10));
    }
}

TEST(ViewLayout, AScaleEffectChangesTheDrawingAndThePointerButNotTheLayout)
{
    // Scaling about the top centre keeps x 50 and y 0 in place: the width of 100 shrinks to 50,
    // from 25 to 75, and the height to 25. So (50, 20) is inside, (50, 30) is below and (20, 10)
    // is to the left.
    const ViewTree tree(color(white).frame(100, 100).scaleEffect(0.5, 0.25, UnitPoint::top), { 100, 100 });
    EXPECT_EQ(innermostFrame(tree), QRectF(0, 0, 100, 100));
    EXPECT_TRUE(hit(tree, { 50, 20 }));
    EXPECT_FALSE(hit(tree, { 50, 30 }));
    EXPECT_FALSE(hit(tree, { 20, 10 }));
    EXPECT_EQ(tree.pointerSensitiveRegion(), QRegion(25, 0, 50, 25));

    // At two pixels to the unit, the three pixels read here are the same three points that were
    // hit tested above.
    const QImage image = tree.render(2);
    EXPECT_EQ(alphaAt(image, 100, 40), 255);
    EXPECT_EQ(alphaAt(image, 100, 60), 0);
    EXPECT_EQ(alphaAt(image, 40, 20), 0);
}

TEST(ViewHitTesting, ClearColoursTakeNoPointerUnlessGivenAContentShape)
{
    struct Case {
        const char* name;
        View view;
        bool takesPointer;
    };
    // What decides is the colour's own alpha, and 1 of 255 is enough; opacity(0) hides a view but
    // leaves it sensitive. A content shape makes a clear view sensitive, but
    // allowsHitTesting(false) further out still turns it off.
    const Case cases[] = {
        { "clear", color(Qt::transparent).frame(50, 50), false },
        { "white", color(white).frame(50, 50), true },
        { "nearly clear", color(QColor(0, 0, 0, 1)).frame(50, 50), true },
        { "clear with a content shape", color(Qt::transparent).frame(50, 50).contentShape(Shape::rectangle()), true },
        { "white without hit testing", color(white).frame(50, 50).allowsHitTesting(false), false },
        { "content shape inside hit testing off", color(Qt::transparent).contentShape(Shape::rectangle()).frame(50, 50).allowsHitTesting(false), false },
        { "invisible", color(white).frame(50, 50).opacity(0), true },
        { "zero line width", Shape::rectangle().stroke(white, 0).frame(50, 50), false },
    };
    for (const Case& c : cases) {
        const ViewTree tree(c.view, { 50, 50 });
        EXPECT_EQ(hit(tree, { 25, 25 }), c.takesPointer) << c.name;
        // The region must agree with the hit test: it is empty exactly when the view takes no
        // pointer.
        EXPECT_EQ(tree.pointerSensitiveRegion().isEmpty(), !c.takesPointer) << c.name;
    }
}

TEST(ViewHitTesting, AContentShapeLimitsThePointerToTheShape)
{
    // The ends are half circles of radius 10, the left one centred on (10, 10). The point (2, 10)
    // is 8 away from that centre and inside; (1, 1) is about 12.7 away and outside.
    const ViewTree tree(color(white).frame(40, 20).contentShape(Shape::capsule()), { 40, 20 });
    EXPECT_TRUE(hit(tree, { 20, 10 }));
    EXPECT_TRUE(hit(tree, { 2, 10 }));
    EXPECT_FALSE(hit(tree, { 1, 1 })); // inside the frame, outside the rounded end
}

TEST(ViewHitTesting, TheFrontmostLayerTakesThePointerAndHidesTheOnesBehind)
{
    // The hover closures capture these by reference, so they are declared before the views that
    // count into them.
    int back = 0, front = 0;
    const View tree = layeredStack(Alignment::center,
        {
            color(white).frame(100, 100).onHover([&](bool) { ++back; }),
            color(white).frame(50, 50).onHover([&](bool) { ++front; }),
        });
    const ViewTree laidOut(tree, { 100, 100 });
    // The hit test returns layout nodes of whatever kind lies under the point; the cast keeps only
    // those whose view is a HoverHandler.
    const auto handlers = [&](QPointF p) {
        std::vector<const HoverHandler*> found;
        for (const LayoutNode* node : laidOut.hitTest(p))
            if (const auto* h = dynamic_cast<const HoverHandler*>(node->view))
                found.push_back(h);
        return found;
    };
    // The front layer covers 25 to 75 in both directions, so (50, 50) lies in both layers and (10,
    // 10) only in the back one. Exactly one handler must be found each time, and the assertion
    // also guards the front() call that follows, which is undefined on an empty vector.
    ASSERT_EQ(handlers({ 50, 50 }).size(), 1u);
    handlers({ 50, 50 }).front()->handler()(true);
    ASSERT_EQ(handlers({ 10, 10 }).size(), 1u);
    handlers({ 10, 10 }).front()->handler()(true);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 1);
}

TEST(ViewDrawing, OpacityMultipliesAlphaAndNests)
{
    struct Case {
        View view;
        int alpha;
    };
    // Alphas multiply: 0.5 × 0.5 × 255 is 63.75, so 64, and a colour of alpha 128 at half opacity
    // is also 64. An opacity above 1 counts as 1.
    for (const Case& c : {
             Case { color(white), 255 },
             Case { color(white).opacity(0.5), 128 },
             Case { color(white).opacity(0.5).opacity(0.5), 64 },
             Case { color(QColor(255, 255, 255, 128)).opacity(0.5), 64 },
             Case { color(white).opacity(0), 0 },
             Case { color(white).opacity(7), 255 },
         }) {
        const QImage image = ViewTree(c.view, { 4, 4 }).render(1);
        // One step of tolerance, as values such as 127.5 may round either way.
        EXPECT_NEAR(alphaAt(image, 2, 2), c.alpha, 1);
    }
}

TEST(ViewDrawing, AStrokeIsCentredOnTheOutline)
{
    // Width 4 on a square from 10 to 30: from 8 to 12 across each edge.
    const View square = Shape::rectangle().stroke(white, 4).frame(20, 20).frame(40, 40);
    // Pixel x covers the span from x to x + 1, so columns 8 and 11 are the first and last that the
    // left edge's stroke fills completely. Row 20 is halfway down, away from the corners.
    const QImage image = ViewTree(square, { 40, 40 }).render(1);
    EXPECT_EQ(alphaAt(image, 7, 20), 0);
    EXPECT_EQ(alphaAt(image, 8, 20), 255);
    EXPECT_EQ(alphaAt(image, 11, 20), 255);
    EXPECT_EQ(alphaAt(image, 12, 20), 0);
    // Miter joins: the corner is square, not rounded or cut.
    EXPECT_EQ(alphaAt(image, 8, 8), 255);
}

TEST(ViewDrawing, AStrokeThinnerThanAPixelIsDrawnFaintly)
{
    // Both edges of a 0.05-wide outline fall in the same pixel column; what covers 5% of it
    // shows at about 5%, whatever the shape.
    for (const Shape& shape : { Shape::rectangle(), Shape::roundedRectangle(4, CornerStyle::continuous), Shape::capsule() }) {
        // In a width of 41 the shape starts at (41 - 20) / 2 = 10.5, so the left edge's stroke
        // runs from 10.475 to 10.525, wholly inside pixel column 10.
        const View square = shape.stroke(white, 0.05).frame(20, 30).frame(41, 40);
        const QImage image = ViewTree(square, { 41, 40 }).render(1);
        int brightest = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 41; ++x)
                brightest = std::max(brightest, alphaAt(image, x, y));
        // Five percent of 255 is about 13. The limits fail both a stroke that vanishes and one
        // that is widened to a whole pixel, which would reach 255.
        EXPECT_GT(brightest, 0);
        EXPECT_LT(brightest, 26);
    }
}

TEST(HostingViewInput, ATapRunsWhenPressedAndReleasedOnTheSameView)
{
    int taps = 0;
    // The tappable view fills only the top left 50 × 50 of the 100 × 100 host, which leaves room
    // to press or release beside it.
    tovrinel::test::HostedView hosted([&] { return color(white).frame(50, 50).onTap([&] { ++taps; }).frame(100, 100, Alignment::topLeading); });
    tovrinel::HostingView& host = hosted.view;
    host.resize(100, 100);
    const auto click = [&](QPointF press, QPointF release) {
        // The last button argument is the state after the event: left is held after the press and
        // nothing after the release. sendEvent delivers before it returns, so the count can be
        // read straight after a click.
        QMouseEvent down(QEvent::MouseButtonPress, press, press, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&host, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, release, release, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&host, &up);
    };
    // Both points are inside the view although they differ: a tap needs the same view, not the
    // same position.
    click({ 10, 10 }, { 40, 40 });
    EXPECT_EQ(taps, 1);
    click({ 10, 10 }, { 70, 70 }); // dragged off before letting go
    click({ 70, 70 }, { 10, 10 });
    EXPECT_EQ(taps, 1);
}

} // namespace
