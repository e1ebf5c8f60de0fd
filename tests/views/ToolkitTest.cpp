// The view layer's stacks, frames, text, symbols, images, clips, group opacity and caches,
// on their own.
#include "ui/paint/RenderCaches.h"
#include "ui/node/View.h"
#include "ui/host/ViewTree.h"
#include "ui/input/Button.h"
#include "ui/layout/Stack.h"
#include "ui/paint/Layer.h"
#include "ui/paint/Shape.h"
#include "ui/text/SymbolImage.h"
#include "ui/text/Text.h"
#include "ui/text/TextLayout.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

using namespace tovrinel::ui;

namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();

// The frames of the stack's children, in order: the stack is the innermost Stack node.
std::vector<QRectF> childFrames(const ViewTree& tree)
{
    std::function<const LayoutNode*(const LayoutNode&)> find = [&](const LayoutNode& node) -> const LayoutNode* {
        if (dynamic_cast<const Stack*>(node.view))
            return &node;
        for (const LayoutNode& child : node.children)
            if (const LayoutNode* found = find(child))
                return found;
        return nullptr;
    };
    std::vector<QRectF> frames;
    if (const LayoutNode* stack = find(tree.root()))
        for (const LayoutNode& child : stack->children)
            frames.push_back(child.frame);
    return frames;
}

const LayoutNode* firstText(const LayoutNode& node)
{
    if (dynamic_cast<const Text*>(node.view))
        return &node;
    for (const LayoutNode& child : node.children)
        if (const LayoutNode* found = firstText(child))
            return found;
    return nullptr;
}

View card() { return color(Qt::white).frame(30, 10).frame(FrameBounds { .maxWidth = unbounded }, Alignment::leading); }

int alphaAt(const QImage& image, int x, int y) { return qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]); }

// The place of the first button in the tree, to draw it held down.
std::optional<std::uint64_t> firstButton(const LayoutNode& node)
{
    if (dynamic_cast<const Button*>(node.view))
        return node.identity;
    for (const LayoutNode& child : node.children)
        if (const auto found = firstButton(child))
            return found;
    return std::nullopt;
}

// The largest difference in any channel of any pixel, premultiplied.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            largest = std::max({ largest, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])), std::abs(qBlue(p[x]) - qBlue(q[x])),
                std::abs(qAlpha(p[x]) - qAlpha(q[x])) });
    }
    return largest;
}

} // namespace

TEST(Stacks, RoomIsSharedLeastFlexibleFirstAndSpacersTakeWhatIsLeft)
{
    struct Case {
        const char* name;
        std::vector<View> children;
        std::vector<double> widths;
    };
    const std::vector<Case> cases {
        { "three flexible cards take equal thirds less the gaps", { card(), card(), card() }, { 100, 100, 100 } },
        { "a fixed child keeps its size after a flexible one", { card(), color(Qt::white).frame(50, 10) }, { 260, 50 } },
        { "a spacer takes the rest", { color(Qt::white).frame(50, 10), spacer(), color(Qt::white).frame(40, 10) }, { 50, 210, 40 } },
        { "a spacer never goes below its minimum", { color(Qt::white).frame(200, 10), spacer(30), color(Qt::white).frame(100, 10) }, { 200, 30, 100 } },
        { "absent children take no room and no spacing", { color(Qt::white).frame(50, 10), View(), spacer(0) }, { 50, 260 } },
    };
    for (const Case& c : cases) {
        const ViewTree tree(hstack(VerticalAlignment::center, 10, c.children).frame(FrameBounds { .maxWidth = unbounded }, Alignment::leading), { 320, 100 });
        const std::vector<QRectF> frames = childFrames(tree);
        ASSERT_EQ(frames.size(), c.widths.size()) << c.name;
        double x = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_DOUBLE_EQ(frames[i].width(), c.widths[i]) << c.name << ", child " << i;
            EXPECT_DOUBLE_EQ(frames[i].left(), x) << c.name << ", child " << i;
            x = frames[i].right() + 10;
        }
    }
}

TEST(Stacks, AVerticalStackAlignsItsChildrenAcross)
{
    for (const auto& [alignment, left] : { std::pair { HorizontalAlignment::leading, 0.0 }, { HorizontalAlignment::center, 15.0 }, { HorizontalAlignment::trailing, 30.0 } }) {
        const ViewTree tree(vstack(alignment, 4, { color(Qt::white).frame(50, 10), color(Qt::white).frame(20, 10) }), { 200, 200 });
        const std::vector<QRectF> frames = childFrames(tree);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[1], QRectF(left, 14, 20, 10));
        EXPECT_EQ(tree.root().frame.size(), QSizeF(50, 24));
    }
}

// A view that answers like a one-line text of 40 × 10 and counts the questions it gets.
class CountingView : public ViewNode {
public:
    explicit CountingView(std::vector<std::optional<double>>& widths) : widths_(widths) { dependence_ = { true, false }; }
    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext&) const override
    {
        widths_.push_back(proposal.width);
        return { std::min(40.0, proposal.width.value_or(40)), 10 };
    }

private:
    std::vector<std::optional<double>>& widths_;
};

TEST(Stacks, EachViewAnswersEachOfferOnAnAxisItDependsOnOnceInAPass)
{
    // Nested stacks ask their children many questions, at many heights; a view whose size
    // depends on the width only answers once for every width it is offered.
    std::vector<std::optional<double>> widths;
    View nested(std::make_shared<CountingView>(widths));
    for (int depth = 0; depth < 6; ++depth)
        nested = (depth % 2 ? vstack(HorizontalAlignment::leading, 2, { nested, color(Qt::white).frame(5, 5) }) : hstack(VerticalAlignment::center, 2, { nested, spacer() }));
    const ViewTree tree(nested, { 300, 100 });
    std::vector<std::optional<double>> distinct = widths;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(widths.size(), distinct.size()) << "a width asked twice";
    EXPECT_LE(widths.size(), 8u);
}

TEST(Texts, ShrinkWithinTheirLimitThenTruncateAndWrapWithoutOne)
{
    RenderCaches caches;
    const QString longText = "A title far too long for the room it is given in this row";
    Environment oneLine;
    oneLine.font = Font::system(16, QFont::DemiBold);
    oneLine.lineLimit = 1;
    const TextLayout& natural = caches.text(longText, oneLine, std::nullopt);
    const double room = natural.size().width() * 0.8;

    // Shrinks just enough, down to the factor, before cutting anything.
    Environment shrinking = oneLine;
    shrinking.minimumScaleFactor = 0.7;
    const TextLayout& shrunk = caches.text(longText, shrinking, room);
    EXPECT_NEAR(shrunk.scale(), 0.8, 0.02);
    EXPECT_EQ(shrunk.shownText(), longText);
    EXPECT_LE(shrunk.size().width(), room);

    // Too long even at the factor: the smallest size, cut at the end with an ellipsis.
    const TextLayout& cut = caches.text(longText, shrinking, room / 2);
    EXPECT_DOUBLE_EQ(cut.scale(), 0.7);
    EXPECT_TRUE(cut.shownText().endsWith(QChar(0x2026))) << cut.shownText().toStdString();
    EXPECT_LE(cut.size().width(), room / 2);
    EXPECT_LT(cut.size().height(), natural.size().height()) << "one line of the smaller size";

    // No shrinking allowed: cut at once, at full size, on one line.
    const TextLayout& truncated = caches.text(longText, oneLine, room);
    EXPECT_DOUBLE_EQ(truncated.scale(), 1);
    EXPECT_TRUE(truncated.shownText().endsWith(QChar(0x2026)));
    EXPECT_DOUBLE_EQ(truncated.size().height(), natural.size().height());

    // No limit: wraps onto more lines instead.
    Environment wrapping;
    wrapping.font = Font::system(10);
    const TextLayout& wrapped = caches.text(longText, wrapping, room / 2);
    EXPECT_GE(wrapped.size().height(), 1.9 * caches.text("x", wrapping, std::nullopt).size().height());
    EXPECT_LE(wrapped.size().width(), room / 2);
    EXPECT_EQ(wrapped.shownText(), longText);
}

TEST(Texts, OnlyOneScriptBeyondTheIslandsOwnFontsIsLookedForInOtherFonts)
{
    RenderCaches caches;
    Environment environment;
    environment.font = Font::system(13);
    const QString replacement(QChar(QChar::ReplacementCharacter));
    const struct {
        QString title, shown;
    } cases[] = {
        // What Inter, Noto Sans CJK and the desktop's sans draw stays as it is.
        { QStringLiteral("Grüße aus 東京, 서울 и Киев"), QStringLiteral("Grüße aus 東京, 서울 и Киев") },
        // Symbols of no script of their own (an emoji) are left to the fallback fonts; a
        // further script (Cherokee) is not looked for.
        { QStringLiteral("🎵 Song ᎠᎡ"), QStringLiteral("🎵 Song ") + replacement + replacement },
        // Nor is one that no installed font says it writes (Ethiopic, which Qt names none for).
        { QStringLiteral("ሀሁ"), replacement + replacement },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(caches.text(c.title, environment, std::nullopt).shownText(), c.shown);
    }
}

TEST(Texts, FontAndForegroundFlowDownToTheTextsInside)
{
    const ViewTree tree(vstack(HorizontalAlignment::leading, 0, { text("inner").font(Font::system(20)) }).font(Font::system(9)).foregroundStyle(Qt::red),
        { 300, 100 });
    const LayoutNode* inner = firstText(tree.root());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->environment.font.size, 20) << "the nearer setting wins";
    EXPECT_EQ(inner->environment.foreground, QColor(Qt::red));
}

TEST(Symbols, KnownNamesDrawInTheForegroundAndUnknownOnesDrawNothing)
{
    for (const char* name : { "music.note", "cpu", "calendar", "square.grid.2x2", "backward.fill", "play.fill", "pause.fill", "forward.fill", "memorychip", "battery.100" })
        EXPECT_TRUE(SymbolImage::codepoint(name).has_value()) << name;

    const auto render = [](const char* name) {
        return ViewTree(symbolImage(name).font(Font::system(20, QFont::DemiBold)).foregroundStyle(Qt::green).frame(40, 40), { 40, 40 }).render(2);
    };
    const QImage drawn = render("play.fill");
    int green = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            green += qAlpha(drawn.pixel(x, y)) > 200 && qGreen(drawn.pixel(x, y)) > 200 && qRed(drawn.pixel(x, y)) < 40;
    EXPECT_GT(green, 200);

    const QImage nothing = render("no.such.symbol");
    for (int y = 0; y < nothing.height(); ++y)
        for (int x = 0; x < nothing.width(); ++x)
            ASSERT_EQ(qAlpha(nothing.pixel(x, y)), 0);
}

TEST(Clips, ARoundedClipHasSmoothEdgesAndFollowsTheClippedView)
{
    for (double dpr : { 1.0, 2.0 }) {
        // A square picture and a plain colour, both clipped by a rounded rectangle.
        QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        for (const View& clipped : { image(picture, 1, ContentMode::stretch).frame(40, 40).clipShape(Shape::roundedRectangle(12, CornerStyle::continuous)),
                 color(Qt::white).frame(40, 40).clipShape(Shape::roundedRectangle(12, CornerStyle::continuous)) }) {
            const QImage shown = ViewTree(clipped, { 40, 40 }).render(dpr);
            // Partly covered pixels all along the corner's curve: an antialiased edge. An
            // aliased clip has none.
            int partial = 0;
            for (int y = 0; y < int(12 * dpr); ++y)
                for (int x = 0; x < int(12 * dpr); ++x) {
                    const int a = alphaAt(shown, x, y);
                    partial += a > 10 && a < 245;
                }
            EXPECT_GE(partial, 10 * dpr) << "x" << dpr;
            EXPECT_EQ(alphaAt(shown, 0, 0), 0) << "the corner is cut, x" << dpr;
            EXPECT_EQ(alphaAt(shown, int(20 * dpr), int(20 * dpr)), 255) << "x" << dpr;
        }
    }
}

TEST(GroupOpacity, OverlappingPartsFadeAsOnePicture)
{
    // A white pill with white text over it: faded as a group, the overlap is no brighter
    // than the pill alone.
    const View pill = color(Qt::white).frame(40, 20).overlay(color(Qt::white).frame(10, 10)).opacity(0.5);
    const QImage shown = ViewTree(pill, { 40, 20 }).render(1);
    EXPECT_NEAR(alphaAt(shown, 20, 10), 128, 1);
    EXPECT_NEAR(alphaAt(shown, 2, 2), 128, 1);
}

TEST(GroupOpacity, AFadedTreeShowsWhatItsLayerComposited)
{
    // However a faded tree is drawn (the opacity passed down to parts that cannot overlap,
    // straight onto the painter where a part draws once, layers where parts overlap), it
    // shows what its opaque drawing shows in one layer composited at the opacity.
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.setPixel(x, y, qRgba(x * 16, y * 16, 128, 255));
    const QColor blue(40, 90, 250, 200);
    const QColor pale = QColor::fromRgbF(1, 1, 1, 0.45f);
    const Shape pill = Shape::capsule(CornerStyle::continuous);
    const View label = hstack(VerticalAlignment::center, 4, { symbolImage("music.note").font(Font::system(10, QFont::DemiBold)), text("Music").font(Font::system(11)) });
    struct Case {
        const char* name;
        View view;
    };
    for (const Case& c : {
             Case { "apart", hstack(VerticalAlignment::center, 3, { color(blue).frame(10, 10), pill.fill(pale).frame(20, 10), color(Qt::red).frame(7.3, 9) }) },
             Case { "within a pixel of each other", hstack(VerticalAlignment::center, 0.2, { color(blue).frame(10.1, 10), color(Qt::red).frame(10, 10) }) },
             Case { "overlapping", color(blue).frame(30, 16).overlay(color(Qt::red).frame(10, 10), Alignment::topLeading) },
             Case { "stroked", pill.stroke(blue, 3).frame(40, 16) },
             Case { "filled and stroked", pill.fill(Qt::red).frame(40, 16).overlay(pill.stroke(pale, 2)) },
             Case { "texts", vstack(HorizontalAlignment::leading, 2, { text("AVATAR fiffy Type").font(Font::system(13, QFont::DemiBold)), text("Way jolly").font(Font::system(11)).foregroundStyle(pale) }) },
             Case { "heavy symbol", symbolImage("play.fill").font(Font::system(20, QFont::Bold)).foregroundStyle(blue) },
             Case { "image", image(picture, 1, ContentMode::fill).frame(30, 20) },
             Case { "clipped image", image(picture, 1, ContentMode::fill).frame(24, 24).clipShape(Shape::roundedRectangle(6, CornerStyle::continuous)) },
             Case { "clipped symbol", symbolImage("pause.fill").frame(24, 24).background(color(pale)).clipShape(Shape::roundedRectangle(6)) },
             Case { "shadow", color(blue).frame(20, 10).shadow(QColor(0, 0, 0, 160), 4, 0, 2).padding(8) },
             Case { "pill behind its label", label.padding(6).background(pill.fill(pale)) },
             Case { "button pressed", hstack(VerticalAlignment::center, 6, { button(label.background(color(blue)), [] {}), text("beside") }) },
             Case { "faded inside", hstack(VerticalAlignment::center, 4, { color(blue).frame(10, 10).overlay(color(Qt::red).frame(5, 5)).opacity(0.6), text("x") }) },
             Case { "scaled", label.padding(4).background(pill.fill(blue)).scaleEffect(0.83, 0.71) },
         }) {
        for (const double dpr : { 1.0, 2.0 }) {
            const QSizeF canvas(120, 40);
            // Off the pixel grid, where parts apart in points can still share a pixel.
            const View placed = c.view.padding(EdgeInsets { .top = 3.3, .leading = 5.7 }).frame(canvas.width(), canvas.height(), Alignment::topLeading);
            const double opacity = 0.4;

            // The picture of the layer: the tree drawn as ViewTree::paint draws it, but
            // opaque into one layer composited at the opacity.
            RenderCaches caches;
            const ViewTree opaque(placed, canvas, &caches);
            QImage expected(int(canvas.width() * dpr), int(canvas.height() * dpr), QImage::Format_ARGB32_Premultiplied);
            expected.setDevicePixelRatio(dpr);
            expected.fill(Qt::transparent);
            {
                QPainter painter(&expected);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
                painter.setClipRect(QRectF(QPointF(0, 0), canvas));
                const LayoutNode& root = opaque.root();
                paintFaded(PaintContext { &painter, &caches, firstButton(root) }, root.view->paintBounds(root), opacity,
                    [&](const PaintContext& layer) { root.view->paint(layer, root); });
            }
            const ViewTree faded(placed.opacity(opacity), canvas);
            EXPECT_LE(largestDifference(faded.render(dpr, firstButton(faded.root())), expected), 2) << c.name << ", x" << dpr;
        }
    }
}

TEST(Caches, AnImageIsScaledOnceForItsPixelsAndDroppedWhenNoLongerShown)
{
    RenderCaches caches;
    QImage picture(300, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    const auto frame = [&](std::uint64_t key) {
        const ViewTree tree(image(picture, key, ContentMode::fill).frame(52, 52), { 52, 52 }, &caches);
        QImage target(104, 104, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(2);
        {
            QPainter painter(&target);
            tree.paint(painter);
        }
        caches.endFrame();
    };
    frame(1);
    const std::size_t entries = caches.entryCount();
    frame(1);
    frame(1);
    EXPECT_EQ(caches.entryCount(), entries) << "the same picture at the same size is kept, not scaled again";
    frame(2);
    frame(2);
    EXPECT_EQ(caches.entryCount(), entries) << "a new picture replaces the old one once it is no longer drawn";
}

TEST(PointerSensitiveArea, IsRoundedToWholeDevicePixelsNotWholePoints)
{
    // A capsule 40.5 points wide from x 10.25: whole points round it out to 10..51, while at
    // two pixels a point it covers pixels 20..101.
    const ViewTree tree(color(Qt::white).frame(40.5, 20).contentShape(Shape::capsule()).frame(100, 40, Alignment::leading).padding(EdgeInsets { .leading = 10.25 }),
        { 200, 40 });
    EXPECT_EQ(tree.pointerSensitiveRegion().boundingRect(), QRect(10, 10, 41, 20));
    EXPECT_EQ(tree.pointerSensitivePixels(2).boundingRect(), QRect(20, 20, 82, 40));
}
