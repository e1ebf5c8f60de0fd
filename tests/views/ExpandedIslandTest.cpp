// The expanded island: where the tab bar and each tab lay their parts out, and what a click does.
#include "tests/views/OpenIsland.h"

#include "tests/views/HostedView.h"
#include "core/ports/PlayerScripts.h"
#include "ui/input/Button.h"
#include "ui/layout/FlexibleFrame.h"
#include "ui/paint/ImageView.h"
#include "ui/paint/ShapeView.h"
#include "ui/text/SymbolImage.h"
#include "ui/text/Text.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace tovrinel;
using test::OpenIsland;

namespace {

// Collects the nodes whose view is of the given type or derived from it, the root included, a
// parent before its children and children in order. The tests rely on that order when they pick
// nodes by index. The pointers lead into the tree, so the tree has to outlive the result.
template <class View>
std::vector<const ui::LayoutNode*> nodesOf(const ui::LayoutNode& root)
{
    std::vector<const ui::LayoutNode*> found;
    std::function<void(const ui::LayoutNode&)> walk = [&](const ui::LayoutNode& node) {
        if (dynamic_cast<const View*>(node.view))
            found.push_back(&node);
        for (const ui::LayoutNode& child : node.children)
            walk(child);
    };
    walk(root);
    return found;
}

// The four tab pills, in order: the first four buttons of the tree.
std::vector<QRectF> pills(const ui::ViewTree& tree)
{
    // The frames are copied, so the result may outlive the tree it came from. A tree with fewer
    // buttons gives a shorter list, which a caller must rule out before indexing.
    std::vector<QRectF> frames;
    for (const ui::LayoutNode* node : nodesOf<ui::Button>(tree.root())) {
        if (frames.size() < 4)
            frames.push_back(node->frame);
    }
    return frames;
}

// The static_cast is sound because nodesOf has already matched the type with a dynamic_cast.
std::vector<QString> symbolNames(const ui::ViewTree& tree)
{
    std::vector<QString> names;
    for (const ui::LayoutNode* node : nodesOf<ui::SymbolImage>(tree.root()))
        names.push_back(static_cast<const ui::SymbolImage*>(node->view)->name());
    return names;
}

bool contains(const std::vector<QString>& names, const char* name) { return std::find(names.begin(), names.end(), QString::fromLatin1(name)) != names.end(); }

// The island shown in a real hosting view, clicked through its mouse events.
struct HostedIsland {
    // Held by reference: the island has to outlive this object, so tests declare it first. The
    // members below are initialised in the order written, and each relies on those above it.
    OpenIsland& island;
    // The body is built from the model's state at the time of the call. The lambda holds `this`,
    // so a HostedIsland must stay where it was made.
    test::HostedView hosted { [this] { return island.view.body(); } };
    HostingView& host = hosted.view;

    // Without this the host would go on using the tree built before a model change, and a second
    // click would meet the old layout.
    int observer = island.model.objectWillChange.subscribe([this] { hosted.host.invalidate(); });

    // Takes the size of the island's canvas, so points in the tree's frames can be used as
    // positions in the view. The pending show and layout events are run before the first click.
    explicit HostedIsland(OpenIsland& island) : island(island)
    {
        host.resize(380, 152);
        host.show();
        QApplication::processEvents();
    }
    // The island outlives this object, so the callback has to go before `hosted` does; the
    // destructor's body runs ahead of the members' own destruction.
    ~HostedIsland() { island.model.objectWillChange.unsubscribe(observer); }

    // The button that changed is the left one in both cases, but the buttons still held are none
    // on release, as Qt reports a real click. sendEvent delivers at once, so the effect can be
    // checked on return.
    void send(QEvent::Type type, QPointF at)
    {
        QMouseEvent event(type, at, host.mapToGlobal(at), Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&host, &event);
    }
    // The pointer is moved to the place first, with no button held, as it would be before a real
    // press.
    void click(QPointF at)
    {
        QMouseEvent move(QEvent::MouseMove, at, host.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&host, &move);
        send(QEvent::MouseButtonPress, at);
        send(QEvent::MouseButtonRelease, at);
    }
};

} // namespace

// The numbers come from the canvas of 380 by 152: 12 is left free at either side, 26 above and 10
// below, which leaves 356 by 116.
TEST(ExpandedIsland, ContentSitsInThe356By116AreaUnderTheTopPaddingWithPillsAtTheLeadingEdge)
{
    OpenIsland island;
    const auto tree = island.tree();
    const std::vector<QRectF> frames = pills(*tree);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_DOUBLE_EQ(frames[0].left(), 12);
    EXPECT_DOUBLE_EQ(frames[0].top(), 26);
    for (int i = 1; i < 4; ++i) {
        EXPECT_NEAR(frames[i].left() - frames[i - 1].right(), 4, 1e-9) << "gap before pill " << i;
        EXPECT_DOUBLE_EQ(frames[i].top(), 26);
    }
    // The row ends at 380 − 12 = 368; the last pill must stop more than 20 points short of it, so
    // the pills are not stretched over the width.
    EXPECT_LT(frames[3].right(), 368 - 20) << "the rest of the row is empty";

    // The tab area: all that is left under the bar, 8 below it, down to 10 above the bottom.
    const ui::LayoutNode* area = nodesOf<ui::FlexibleFrame>(tree->root()).front();
    // The outermost flexible frame comes first in the walk. With a pill that ends at 50 the area
    // is 356 by 84, starting at (12, 58).
    EXPECT_EQ(area->frame, QRectF(12, frames[0].bottom() + 8, 356, 142 - frames[0].bottom() - 8));
}

// Renders at ratio 1, so a point in a frame is also a pixel index in the picture.
TEST(ExpandedIsland, PillColoursFollowTheSelectedTab)
{
    OpenIsland island;
    island.show(IslandTab::system);
    const auto tree = island.tree();
    const QImage picture = tree->render(1);
    const std::vector<QRectF> frames = pills(*tree);
    const std::vector<const ui::LayoutNode*> buttons = nodesOf<ui::Button>(tree->root());
    for (int i = 0; i < 4; ++i) {
        // Relies on the pills standing in the order of allIslandTabs.
        const bool selected = allIslandTabs[i] == IslandTab::system;
        // The pill's fill, just inside its leading padding, over the black island.
        const int fill = qRed(picture.pixel(int(frames[i].left() + 5), int(frames[i].center().y())));
        // White at 0.16 over black is about 41, at 0.06 about 15.
        EXPECT_NEAR(fill, selected ? 0.16 * 255 : 0.06 * 255, 2) << "pill " << i;
        // The brightest pixel of its title: white, or white at 0.45 over the pill.
        int brightest = 0;
        // The search starts at the button, so the title found belongs to this pill.
        const ui::LayoutNode* title = nodesOf<ui::Text>(*buttons[i]).front();
        for (int y = int(title->frame.top()); y < int(title->frame.bottom()); ++y)
            for (int x = int(title->frame.left()); x < int(title->frame.right()); ++x)
                brightest = std::max(brightest, qRed(picture.pixel(x, y)));
        // The brightest pixel is used because the edges of the glyphs are smoothed and dimmer. An
        // unselected title comes to 0.45 × 255 = 114.8 plus what shows through of the pill, 0.55 ×
        // 15.3 = 8.4, so about 123.
        if (selected)
            EXPECT_GE(brightest, 235) << "pill " << i;
        else
            EXPECT_NEAR(brightest, 0.45 * 255 + 0.55 * 0.06 * 255, 14) << "pill " << i;
    }
}

TEST(ExpandedIsland, AClickOnAPillSelectsItsTabThenRefreshesOnceAlsoWhenAlreadySelected)
{
    OpenIsland island;
    island.platform.host.cpu = CpuLoadInfo { { 100, 50, 800, 0 } };
    HostedIsland hosted(island);
    const std::vector<QRectF> frames = pills(*island.tree());

    // One refresh reads the running applications once; count what a click does.
    const int before = island.platform.registry.listReads;
    island.model.refreshUseful();
    // Measured and not written down as a number, so the test keeps to one refresh per click
    // however often a refresh reads the list. The assertion after it matters: at zero the later
    // comparison would hold without any refresh.
    const int perRefresh = island.platform.registry.listReads - before;
    ASSERT_GT(perRefresh, 0);

    struct Signal {
        IslandTab tab;
        int listReads;
    };
    std::vector<Signal> changes;
    // Records the tab and the read count as they are when the signal arrives, so the order can be
    // checked after the click has run to its end.
    const int observer = island.model.objectWillChange.subscribe([&] { changes.push_back({ island.model.selectedTab(), island.platform.registry.listReads }); });
    // The first click changes from the music tab to the calendar; the second falls on a pill that
    // is already selected and must refresh all the same.
    for (IslandTab expected : { IslandTab::calendar, IslandTab::calendar }) {
        changes.clear();
        const int reads = island.platform.registry.listReads;
        hosted.click(frames[2].center());
        EXPECT_EQ(island.model.selectedTab(), expected);
        EXPECT_EQ(island.platform.registry.listReads - reads, perRefresh) << "one refresh";
        ASSERT_FALSE(changes.empty());
        // The first signal still sees the old count, so it was sent before the refresh read the
        // list.
        EXPECT_EQ(changes.front().listReads, reads) << "the tab is set before the refresh runs";
    }
    // The callback refers to the local `changes`, which is destroyed before the island.
    island.model.objectWillChange.unsubscribe(observer);

    // The calendar tab is the one shown now, and only it.
    const auto tree = island.tree();
    EXPECT_EQ(test::textNodes(*tree, "Connect Calendar later for events").size(), 1u);
    EXPECT_TRUE(test::textNodes(*tree, "No media playing").empty());
}

// Covers two reasons for a click to be ignored: the place lies outside the pill's capsule, or the
// island is closing.
TEST(ExpandedIsland, PointerInputOutsideAPillsRoundedEndOrWhileFadingDoesNothing)
{
    OpenIsland island;
    HostedIsland hosted(island);
    const std::vector<QRectF> frames = pills(*island.tree());

    // Inside the calendar pill's bounding box, in the corner its capsule leaves out.
    hosted.click(frames[2].topLeft() + QPointF(1, 1));
    EXPECT_EQ(island.model.selectedTab(), IslandTab::music);

    // Four ticks of 1/120 s take the closing a thirtieth of a second along. The content must still
    // be visible then, or the click would be ignored merely because nothing is left to hit.
    island.model.setExpanded(false);
    for (int i = 0; i < 4; ++i)
        island.model.tick(1.0 / 120);
    ASSERT_GT(island.model.contentOpacity(), 0.05);
    const int reads = island.platform.registry.listReads;
    hosted.click(frames[2].center());
    EXPECT_EQ(island.model.selectedTab(), IslandTab::music);
    // The tab alone would not show a click that was accepted and refreshed without changing it.
    EXPECT_EQ(island.platform.registry.listReads, reads);
}

// Each case gives the texts, the symbol of the middle button and whether the tile shows the note
// in place of a cover.
TEST(ExpandedIsland, MusicTabShowsTheSnapshotOrItsPlaceholders)
{
    struct Case {
        const char* name;
        std::function<void(OpenIsland&)> setUp;
        std::vector<QString> texts;
        const char* middle;
        bool placeholder;
    };
    // The middle symbol is what a click would do, so it is pause while playing and play otherwise.
    // A session with an empty title is still a session: its empty text is laid out and the words
    // for no media stay away.
    const std::vector<Case> cases {
        { "empty snapshot", [](OpenIsland&) {}, { "No media playing", "Play Apple Music" }, "play.fill", true },
        { "playing", [](OpenIsland& i) { i.playing("Song", "Band", true, 64, 64); }, { "Song", "Band" }, "pause.fill", false },
        { "paused", [](OpenIsland& i) { i.playing("Song", "Band", false); }, { "Song", "Band" }, "play.fill", true },
        { "session with an empty title", [](OpenIsland& i) { i.playing("", "Band", false); }, { "", "Band" }, "play.fill", true },
    };
    for (const Case& c : cases) {
        OpenIsland island;
        c.setUp(island);
        const auto tree = island.tree();
        for (const QString& text : c.texts)
            EXPECT_EQ(test::textNodes(*tree, text).size(), 1u) << c.name << ": " << text.toStdString();
        if (c.texts.front() != "No media playing") {
            EXPECT_TRUE(test::textNodes(*tree, "No media playing").empty()) << c.name;
        }
        const std::vector<QString> symbols = symbolNames(*tree);
        EXPECT_TRUE(contains(symbols, c.middle)) << c.name;
        EXPECT_TRUE(contains(symbols, "backward.fill") && contains(symbols, "forward.fill")) << c.name;
        // The placeholder counts as shown when the note is there and no image is. A case that
        // expects a cover fails if the note stands alone.
        EXPECT_EQ(contains(symbols, "music.note") && nodesOf<ui::ImageView>(tree->root()).empty(), c.placeholder) << c.name;
    }
}

TEST(ExpandedIsland, ACoverThatIsNotSquareFillsTheTileAndStaysInIt)
{
    // The tile spans x 12 to 64 and y 58 to 110; the Music pill ends at y 50.
    const QRectF tile(12, 58, 52, 52);
    // Filled to cover 52 by 52, the wide picture is 104 by 52 and the tall one 52 by 104, so each
    // overhangs the tile by 26 at two opposite sides and has to be clipped there.
    for (const QSize cover : { QSize(300, 150), QSize(150, 300) }) {
        SCOPED_TRACE(cover.width() > cover.height() ? "wide" : "tall");
        OpenIsland island;
        island.playing("Song", "Band", true, cover.width(), cover.height());
        HostedIsland hosted(island);
        const auto tree = island.tree();
        ASSERT_EQ(nodesOf<ui::ImageView>(tree->root()).size(), 1u);
        const QImage picture = tree->render(2);
        // Takes a position in points and returns red, green and blue added up, 0 to 765; the
        // factor 2 is the ratio of the render above.
        const auto light = [&](QPointF p) {
            const QRgb pixel = picture.pixel(int(p.x() * 2), int(p.y() * 2));
            return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
        };
        EXPECT_GT(light(tile.center()), 100) << "drawn in the tile";
        // Three points in from two opposite corners, clear of the rounding. The two are added, so
        // the limit applies to them together.
        EXPECT_GT(light(tile.topLeft() + QPointF(3, 3)) + light(tile.bottomRight() - QPointF(3, 3)), 100) << "to its edges";
        EXPECT_LT(light(tile.topLeft() + QPointF(0.5, 0.5)), 20) << "its corners cut round";
        // Beside and above the tile only the island's black.
        EXPECT_LT(light(QPointF(tile.right() + 6, tile.center().y())), 20);
        // Four above the tile is y 54, in the gap of 8 between the pill and the tile.
        EXPECT_LT(light(QPointF(tile.center().x(), tile.top() - 4)), 20);
        EXPECT_LT(light(QPointF(tile.center().x(), tile.bottom() + 4)), 20);

        // Where a tall picture would have reached, the Music pill still takes its click.
        const int reads = island.platform.registry.listReads;
        // Unclipped, the tall cover would span y 32 to 136 when centred on the tile, so a click at
        // 44 would fall on it if its hidden part took input. Music is already selected, so the
        // refresh is the sign that the pill was hit.
        hosted.click(QPointF(tile.center().x(), 44));
        EXPECT_GT(island.platform.registry.listReads, reads) << "the pill's click refreshed";
    }
}

TEST(ExpandedIsland, TheTransportButtonsTakeClicksInTheirWholeSquare)
{
    OpenIsland island;
    island.playing("Song", "Band", true);
    HostedIsland hosted(island);
    const auto tree = island.tree();
    std::vector<const ui::LayoutNode*> buttons = nodesOf<ui::Button>(tree->root());
    ASSERT_EQ(buttons.size(), 8u); // the pills, the artwork, the transport buttons
    // Indexes follow the walk: 0 to 3 are the pills, 4 the artwork, 5 to 7 the transport buttons
    // with play and pause in the middle.
    const QRectF playPause = buttons[6]->frame;
    EXPECT_EQ(playPause.size(), QSizeF(28, 28));
    // Half a point inside two opposite corners, where neither the symbol nor a round hit area
    // would reach.
    for (const QPointF corner : { playPause.topLeft() + QPointF(0.5, 0.5), playPause.bottomRight() - QPointF(0.5, 0.5) }) {
        island.platform.scripts.executed.clear();
        hosted.click(corner);
        const auto& executed = island.platform.scripts.executed;
        // Searched for and not compared as a whole, since the click may run other scripts too. The
        // list is cleared before each click so that the second corner cannot pass on the first
        // one's script.
        EXPECT_NE(std::find(executed.begin(), executed.end(), PlayerScripts::musicPlayPause), executed.end()) << corner.x() << "," << corner.y();
    }
}

TEST(ExpandedIsland, TheProgressRowSits8UnderTheRowAcrossItsWidthAndAClickSeeks)
{
    // Where the row is without a progress row.
    double rowTop = 0;
    {
        OpenIsland island;
        island.playing("Song", "Band", true, 64, 64);
        // Button 4 is the artwork, whose top is the top of the row. No progress reply is set here,
        // so this is the layout without the progress row, to compare with below.
        rowTop = nodesOf<ui::Button>(island.tree()->root())[4]->frame.top();
    }
    const struct {
        const char* reply;
        const char* elapsed;
        const char* length;
        // The middle of the bar stands for half the length: 300 / 2 gives 150.000 and 7200 / 2
        // gives 3600.000. With the third field false a click must send no position, which the
        // empty optional says.
        std::optional<std::string> seekTo; // after a click in the bar's middle
    } cases[] = {
        { "150.000|300.000|true|", "2:30", "5:00", "150.000" },
        { "3725.000|7200.000|true|", "1:02:05", "2:00:00", "3600.000" },
        { "12.000|300.000|false|", "0:12", "5:00", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        OpenIsland island;
        // The replies are set before playing(), as nothing after it asks for another refresh.
        island.platform.scripts.replyText(PlayerScripts::musicProgress, c.reply);
        island.platform.scripts.replyText(PlayerScripts::musicPlayerName, "Some Player With A Long Name");
        island.playing("Song", "Band", true, 64, 64);
        HostedIsland hosted(island);
        const auto tree = island.tree();
        const auto name = test::textNodes(*tree, "Some Player With A Long Name");
        ASSERT_EQ(name.size(), 1u);
        const auto elapsed = test::textNodes(*tree, c.elapsed);
        const auto length = test::textNodes(*tree, c.length);
        ASSERT_EQ(elapsed.size(), 1u);
        ASSERT_EQ(length.size(), 1u);
        const std::vector<const ui::LayoutNode*> buttons = nodesOf<ui::Button>(tree->root());
        const QRectF tile = buttons[4]->frame;
        const QRectF next = buttons[7]->frame;
        // 14 high, 8 under the 52-point row, from the tile's leading edge to the last button's trailing one.
        EXPECT_NEAR(elapsed.front()->frame.center().y(), tile.bottom() + 8 + 7, 1);
        EXPECT_NEAR(name.front()->frame.left(), tile.left(), 1e-9);
        EXPECT_LE(name.front()->frame.width(), 80) << "cut to 80 points";
        EXPECT_NEAR(name.front()->frame.center().y(), elapsed.front()->frame.center().y(), 1);
        EXPECT_NEAR(length.front()->frame.right(), next.right(), 1e-9);
        EXPECT_DOUBLE_EQ(tile.height(), 52);
        // Adding the progress row must not push the row above it upwards.
        EXPECT_DOUBLE_EQ(tile.top(), rowTop) << "the row above stays where it was";

        island.platform.scripts.executed.clear();
        // Worked back from the trailing end of the row: the length's own box, one spacing, then
        // half the bar.
        const double barMiddle = length.front()->frame.right() - NotchView::progressTimeWidth - NotchView::progressSpacing - NotchView::progressBarWidth / 2;
        hosted.click(QPointF(barMiddle, tile.bottom() + 8 + 7));
        std::vector<std::string> seeks;
        // Keeps the scripts that set a position and cuts off their common beginning, which leaves
        // the number sent. Others that the click causes are passed over.
        for (const auto& script : island.platform.scripts.executed)
            if (script.starts_with(PlayerScripts::musicSetPosition))
                seeks.push_back(script.substr(PlayerScripts::musicSetPosition.size()));
        // Compares the whole list, so a click that seeks twice fails as well as one that does not
        // seek when it should.
        EXPECT_EQ(seeks, c.seekTo ? std::vector { *c.seekTo } : std::vector<std::string> {});
    }

    // Without a position or a length, no row.
    for (const char* reply : { "", "12.000|0.000|true|" }) {
        OpenIsland island;
        island.platform.scripts.replyText(PlayerScripts::musicProgress, reply);
        island.playing("Song", "Band");
        EXPECT_TRUE(test::textNodes(*island.tree(), "0:12").empty()) << reply;
        EXPECT_TRUE(test::textNodes(*island.tree(), "0:00").empty()) << reply;
    }
}

// The name is long enough to be cut, so the test shows that icon and name share one slot of fixed
// width and the icon does not push the text into the elapsed time.
TEST(ExpandedIsland, ThePlayersIconLeadsItsNameWithinTheNamesSlot)
{
    const char* const longName = "Some Player With A Long Name";
    const struct {
        const char* entry; // the desktop entry the player names
        bool hasIcon;
    } cases[] = {
        { "player", true },
        { "", false },
        { "unknown", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        OpenIsland island;
        // Registered under "player" alone, so the empty entry and "unknown" find no icon. The
        // picture is 24 by 24 and has to be shown at 12 by 12.
        island.platform.registry.entryIcons["player"] = std::make_shared<Image>(Image { 24, 24, std::vector<std::uint32_t>(24 * 24, 0xff3366ccu) });
        island.platform.scripts.replyText(PlayerScripts::musicProgress, "30.000|300.000|true|");
        island.platform.scripts.replyText(PlayerScripts::musicPlayerName, longName);
        island.platform.scripts.replyText(PlayerScripts::musicPlayerEntry, c.entry);
        island.playing("Song", "Band", true, 64, 64);
        const auto tree = island.tree();
        const QRectF tile = nodesOf<ui::Button>(tree->root())[4]->frame;
        const auto name = test::textNodes(*tree, longName);
        const auto elapsed = test::textNodes(*tree, "0:30");
        ASSERT_EQ(name.size(), 1u);
        ASSERT_EQ(elapsed.size(), 1u);
        // The icons of the row: the ones no bigger than it.
        std::vector<QRectF> icons;
        // The album cover is an image too; its tile is taller than the progress row, so the height
        // leaves it out.
        for (const ui::LayoutNode* node : nodesOf<ui::ImageView>(tree->root()))
            if (node->frame.height() <= NotchView::progressRowHeight)
                icons.push_back(node->frame);
        const QRectF text = name.front()->frame;
        if (c.hasIcon) {
            ASSERT_EQ(icons.size(), 1u);
            EXPECT_EQ(icons.front().size(), QSizeF(12, 12));
            EXPECT_NEAR(icons.front().left(), tile.left(), 1e-9) << "at the slot's leading end";
            EXPECT_NEAR(icons.front().center().y(), elapsed.front()->frame.center().y(), 1e-9);
            EXPECT_GE(text.left(), icons.front().right()) << "the name after it";
        } else {
            EXPECT_TRUE(icons.empty());
            // Without an icon no room is kept for one: the name starts at the slot's edge.
            EXPECT_NEAR(text.left(), tile.left(), 1e-9);
        }
        EXPECT_LE(text.right(), tile.left() + NotchView::playerNameWidth + 1e-9) << "both within the 80-point slot";
        EXPECT_LE(text.right(), elapsed.front()->frame.left());
    }
}

// The one bar serves for position and volume. The position is 30 of 300, a fraction of 0.1, and
// the volume starts at 50, so the two cannot be mistaken for each other.
TEST(ExpandedIsland, TheWheelOverTheMusicTabSetsTheVolumeAndTheBarShowsIt)
{
    OpenIsland island;
    island.platform.scripts.replyText(PlayerScripts::musicProgress, "30.000|300.000|true|");
    island.platform.scripts.replyText(PlayerScripts::musicVolume, "50.000");
    island.playing("Song", "Band", true, 64, 64);
    HostedIsland hosted(island);
    // The bar's filled part, as wide as the fraction it shows.
    const auto filled = [&] {
        // Builds a new tree at each call, so the answer follows the model as it is now.
        const auto tree = island.tree();
        const std::vector<const ui::LayoutNode*> shapes = nodesOf<ui::ShapeView>(tree->root());
        double widest = 0;
        // The filled part is a shape 3 high and narrower than the whole bar, which leaves out the
        // track behind it. A bar filled to the end would be left out too, so this works for
        // fractions below 1.
        for (const ui::LayoutNode* shape : shapes)
            if (shape->frame.height() == 3 && shape->frame.width() < NotchView::progressBarWidth)
                widest = std::max(widest, shape->frame.width());
        return widest / NotchView::progressBarWidth;
    };
    EXPECT_NEAR(filled(), 0.1, 1e-9) << "the position";

    island.platform.scripts.executed.clear();
    // Over the title, one notch down.
    QWheelEvent wheel(QPointF(120, 70), hosted.host.mapToGlobal(QPointF(120, 70)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&hosted.host, &wheel);
    // An angle of −120 is one notch of a usual wheel, and it takes 5 off the volume of 50. The
    // list is compared whole: the notch sends this script and no other.
    EXPECT_EQ(island.platform.scripts.executed, std::vector<std::string> { std::string(PlayerScripts::musicSetVolume) + "45.000" });
    EXPECT_NEAR(filled(), 0.45, 1e-9) << "the volume";
    // Moves the test's scheduler on by 1.6 without waiting. By then the bar must have gone back
    // from the volume to the position.
    island.platform.scheduler.advance(1.6);
    EXPECT_NEAR(filled(), 0.1, 1e-9) << "the position again";
}

TEST(ExpandedIsland, AClickOnTheArtworkRaisesThePlayer)
{
    OpenIsland island;
    island.playing("Song", "Band", true, 64, 64);
    HostedIsland hosted(island);
    island.platform.scripts.executed.clear();
    // The middle of the tile, which starts at (12, 58) and is 52 wide and high.
    hosted.click(QPointF(12 + 26, 58 + 26));
    EXPECT_EQ(island.platform.scripts.executed, std::vector<std::string> { std::string(PlayerScripts::musicActivate) });
}

TEST(ExpandedIsland, AClickOnThePlayersNameMovesToTheNextPlayer)
{
    OpenIsland island;
    island.platform.scripts.replyText(PlayerScripts::musicProgress, "30.000|300.000|true|");
    island.platform.scripts.replyText(PlayerScripts::musicPlayerName, "mpv");
    island.playing("Song", "Band", true, 64, 64);
    HostedIsland hosted(island);
    const auto tree = island.tree();
    const auto name = test::textNodes(*tree, "mpv");
    ASSERT_EQ(name.size(), 1u);
    island.platform.scripts.executed.clear();
    hosted.click(name.front()->frame.center());
    const auto& executed = island.platform.scripts.executed;
    ASSERT_FALSE(executed.empty());
    // The order counts: the player is changed first and the status asked for afterwards, or the
    // tab would be filled from the old player.
    EXPECT_EQ(executed.front(), PlayerScripts::musicNextPlayer);
    EXPECT_NE(std::find(executed.begin(), executed.end(), PlayerScripts::musicStatus), executed.end()) << "the tab shows the choice at once";
}

// Checks the layout of the cards and then, apart from any tree, how metricValue takes the label
// off a text.
TEST(ExpandedIsland, SystemCardsShareTheRowEquallyAndShowTheTextsWithoutTheirLabels)
{
    OpenIsland island;
    island.show(IslandTab::system);
    const auto tree = island.tree();
    // The cards are the three flexible frames inside the tab area.
    std::vector<const ui::LayoutNode*> cards = nodesOf<ui::FlexibleFrame>(tree->root());
    // The first flexible frame is the tab area around the cards, so it is dropped.
    cards.erase(cards.begin());
    ASSERT_EQ(cards.size(), 3u);
    for (const ui::LayoutNode* card : cards)
        EXPECT_DOUBLE_EQ(card->frame.width(), (356.0 - 20) / 3);
    EXPECT_DOUBLE_EQ(cards[1]->frame.left() - cards[0]->frame.right(), 10);
    EXPECT_EQ(test::textNodes(*tree, "0%").size(), 1u);
    EXPECT_EQ(test::textNodes(*tree, "25%").size(), 1u);
    EXPECT_EQ(test::textNodes(*tree, "\u2014").size(), 1u) << "no battery";
    EXPECT_TRUE(contains(symbolNames(*tree), "battery.100"));

    const struct {
        const char* text;
        const char* label;
        const char* value;
    } values[] = {
        { "CPU  \u2014", "CPU", "\u2014" },
        { "CPU  37%", "CPU", "37%" },
        { "Battery  80%\u26A1", "Battery", "80%\u26A1" },
        { "CPU 37%", "CPU", "CPU 37%" },
        { "cpu  37%", "CPU", "cpu  37%" },
        { "RAM  1RAM  2", "RAM", "12" },
    };
    for (const auto& v : values)
        EXPECT_EQ(NotchView::metricValue(v.text, v.label), v.value) << v.text;
}

// Six items of 52 with five gaps of 8 take 352 of the 356 points there are, so they fit in one
// row, even with a name too long for its item.
TEST(ExpandedIsland, SixAppsMakeOneRowOf52PointItemsAndAnAppWithoutIconGetsTheGreyTile)
{
    OpenIsland island;
    island.show(IslandTab::apps);
    EXPECT_EQ(test::textNodes(*island.tree(), "No apps").size(), 1u);

    const auto apps = island.running({ "One", "Two", "Three", "Four", "Five", "Six and a very long name" });
    apps[2]->image = nullptr;
    // The icon is taken away after running() returned, so the model has to read the applications
    // again before the tree can show it.
    island.model.refreshUseful();
    const auto tree = island.tree();
    EXPECT_TRUE(test::textNodes(*tree, "No apps").empty());
    std::vector<const ui::LayoutNode*> items = nodesOf<ui::Button>(tree->root());
    // Drops the four pills and leaves the application items.
    items.erase(items.begin(), items.begin() + 4);
    ASSERT_EQ(items.size(), 6u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_DOUBLE_EQ(items[i]->frame.width(), 52) << i;
        EXPECT_DOUBLE_EQ(items[i]->frame.top(), items[0]->frame.top()) << i;
        if (i > 0) {
            EXPECT_DOUBLE_EQ(items[i]->frame.left() - items[i - 1]->frame.right(), 8) << i;
        }
    }
    EXPECT_DOUBLE_EQ(items[0]->frame.left(), 12);
    // Found by its name and not by its place, so the check does not lean on the order of the
    // items.
    const ui::LayoutNode* three = *std::find_if(items.begin(), items.end(), [](const ui::LayoutNode* item) {
        return static_cast<const ui::Text*>(nodesOf<ui::Text>(*item).front()->view)->text() == "Three";
    });
    EXPECT_EQ(nodesOf<ui::ImageView>(*three).size(), 0u);
    // Five of the six still have an image, so the grey tile stands in for the missing icon alone.
    EXPECT_EQ(nodesOf<ui::ImageView>(tree->root()).size(), 5u);
    const QImage picture = tree->render(1);
    const QPointF tile = nodesOf<ui::ShapeView>(*three).front()->frame.center();
    // White at 0.15 over black is about 38. The first shape of the item is its tile, and at ratio
    // 1 its centre is also the pixel to read.
    EXPECT_NEAR(qRed(picture.pixel(tile.toPoint())), 0.15 * 255, 2);
}

TEST(ExpandedIsland, AClickOnAnAppActivatesItWithNoOptionsUnlessItsProcessEnded)
{
    OpenIsland island;
    island.show(IslandTab::apps);
    const auto apps = island.running({ "Editor", "Viewer" });
    HostedIsland hosted(island);
    const auto tree = island.tree();
    std::vector<const ui::LayoutNode*> items = nodesOf<ui::Button>(tree->root());
    // Items 4 and 5 follow the four pills. The positions are copied now and used for both clicks.
    const QPointF viewer = items[5]->frame.center();
    const QPointF editor = items[4]->frame.center();

    hosted.click(viewer);
    // One entry of 0 means one activation with no option bits set.
    EXPECT_EQ(apps[1]->activations, std::vector<unsigned> { 0 });
    EXPECT_TRUE(apps[0]->activations.empty());
    // Activating an application neither closes the island nor leaves the tab, so the second click
    // below meets the same layout.
    EXPECT_TRUE(island.model.expanded());
    EXPECT_EQ(island.model.selectedTab(), IslandTab::apps);

    // The editor quits after the last refresh: its item is still there, and does nothing.
    island.platform.registry.apps.erase(island.platform.registry.apps.begin());
    hosted.click(editor);
    EXPECT_TRUE(apps[0]->activations.empty());
}

TEST(ExpandedIsland, WhenTheMenuClosesHoverFollowsWhereThePointerIs)
{
    // A menu holds the pointer while it is open: the panel hears nothing of where it went
    // until the menu closes and its surface asks the system.
    for (const bool pointerStaysOver : { false, true }) {
        OpenIsland island;
        HostedIsland hosted(island);
        const QPointF inside(190, 80);
        // Puts the pointer over the island first, so that in the case where it has left, the
        // change of state comes from followPointer.
        QMouseEvent move(QEvent::MouseMove, inside, hosted.host.mapToGlobal(inside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&hosted.host, &move);
        ASSERT_TRUE(island.model.expanded());

        // The place outside, y 600, is far below the view's height of 152. The view is sent no
        // move event by hand here; followPointer has to find out where the pointer is.
        QCursor::setPos(pointerStaysOver ? hosted.host.mapToGlobal(inside.toPoint()) : hosted.host.mapToGlobal(QPoint(190, 600)));
        hosted.host.followPointer();
        // Runs what is still queued before the state is read.
        QApplication::processEvents();
        EXPECT_EQ(island.model.expanded(), pointerStaysOver);
    }
}
