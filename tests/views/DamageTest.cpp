// A change of what the open island shows repaints only where the picture changes: the host
// compares the tree built after the change with the one before and reports that region, and
// the kept picture of the expanded body is drawn again only there. Painted through that
// damage, a picture that held the island before the change shows what a whole paint of the
// new tree shows, at device pixel ratios 1, 1.5 and 2.
#include "core/ports/PlayerScripts.h"
#include "core/model/DisplayTexts.h"
#include "tests/views/OpenIsland.h"
#include "tests/views/PixelDifference.h"
#include "ui/host/BufferedPainting.h"
#include "ui/host/ViewHost.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

using namespace tovrinel;

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The node whose first child is `child`: the box a text is placed in.
const ui::LayoutNode* boxOf(const ui::LayoutNode& root, const ui::LayoutNode* child)
{
    return test::findNode(root, [child](const ui::LayoutNode& node) { return !node.children.empty() && &node.children.front() == child; });
}

QRect outwards(const QRectF& frame) { return frame.toAlignedRect(); }

// The trees before and after a change, and the calendar's time line in each.
struct Seen {
    const ui::ViewTree& before;
    const ui::ViewTree& after;
    QString timeBefore, timeAfter;
};

// One change of what the island shows, where it may be painted again and where it must be.
struct Change {
    const char* name;
    std::function<void(test::OpenIsland&)> before, change;
    std::function<QRegion(const Seen&)> within, covers;
};

QRegion textFrame(const ui::ViewTree& tree, const QString& text)
{
    QRegion region;
    for (const ui::LayoutNode* node : test::textNodes(tree, text))
        region += outwards(node->frame);
    return region;
}

QString elapsed(double seconds) { return qt(DisplayTexts::trackTime(seconds)); }

void progress(test::OpenIsland& island, double elapsedSeconds)
{
    island.platform.scripts.replyText(PlayerScripts::musicProgress, std::to_string(elapsedSeconds) + "|300.000|true|");
    island.model.refreshUseful();
}

// The elapsed time's box and the bar's, in the progress row.
QRegion timeAndBar(const ui::ViewTree& tree)
{
    QRegion region;
    for (const ui::LayoutNode* node : test::textNodes(tree, elapsed(150)))
        region += outwards(boxOf(tree.root(), node)->frame);
    const ui::LayoutNode* bar = test::findNode(tree.root(), [](const ui::LayoutNode& node) {
        return node.frame.width() == NotchView::progressBarWidth && node.frame.height() == NotchView::progressRowHeight;
    });
    return region + outwards(bar->frame);
}

// A tab's pill in the tab bar: the smallest box around its title wider than it by the pill's
// padding.
QRegion tabPill(const ui::ViewTree& tree, const QString& title)
{
    const QRectF text = test::textNodes(tree, title).at(0)->frame;
    QRectF pill(0, 0, 1e9, 1e9);
    test::findNode(tree.root(), [&](const ui::LayoutNode& node) {
        if (node.frame.contains(text) && node.frame.width() >= text.width() + 20 && node.frame.width() < pill.width())
            pill = node.frame;
        return false;
    });
    return outwards(pill);
}

const QString newTitle = QStringLiteral("A much longer title of another song");

const Change changes[] = {
    {
        "only the elapsed time",
        [](test::OpenIsland&) {},
        [](test::OpenIsland& island) { progress(island, 151); },
        [](const Seen& seen) { return timeAndBar(seen.before); },
        [](const Seen& seen) { return textFrame(seen.after, elapsed(151)) + textFrame(seen.before, elapsed(150)); },
    },
    {
        // The same digits in another order: a text as wide as before.
        "the elapsed time, as wide as before",
        [](test::OpenIsland&) {},
        [](test::OpenIsland& island) { progress(island, 123); },
        [](const Seen& seen) { return timeAndBar(seen.before); },
        [](const Seen& seen) { return textFrame(seen.after, elapsed(123)); },
    },
    {
        "a new title",
        [](test::OpenIsland&) {},
        [](test::OpenIsland& island) { island.playing(newTitle.toStdString(), "Band"); },
        // The text column's first line, between the tile and the buttons.
        [](const Seen& seen) { return textFrame(seen.before, QStringLiteral("Song")) + textFrame(seen.after, newTitle); },
        [](const Seen& seen) { return textFrame(seen.before, QStringLiteral("Song")) + textFrame(seen.after, newTitle); },
    },
    {
        "another tab",
        [](test::OpenIsland&) {},
        [](test::OpenIsland& island) { island.model.setSelectedTab(IslandTab::calendar); },
        // Below the glyph's strip, and not the pills of the other two tabs.
        [](const Seen& seen) {
            return QRegion(0, 26, 380, 126) - tabPill(seen.before, QStringLiteral("System")) - tabPill(seen.before, QStringLiteral("Apps"));
        },
        // Both pills, the music tab's content and the calendar's.
        [](const Seen& seen) {
            return tabPill(seen.before, QStringLiteral("Music")) + tabPill(seen.after, QStringLiteral("Calendar")) + textFrame(seen.before, QStringLiteral("Song"))
                + textFrame(seen.after, seen.timeAfter);
        },
    },
    {
        "the calendar's time a minute later",
        [](test::OpenIsland& island) {
            island.model.setSelectedTab(IslandTab::calendar);
            island.platform.clock.fixed = std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000 + 9));
            island.model.refreshUseful();
        },
        [](test::OpenIsland& island) {
            island.platform.clock.fixed += std::chrono::minutes(1);
            island.model.refreshUseful();
        },
        [](const Seen& seen) { return textFrame(seen.before, seen.timeBefore) + textFrame(seen.after, seen.timeAfter); },
        [](const Seen& seen) { return textFrame(seen.after, seen.timeAfter); },
    },
};

// How a surface shows the damage: the X11 widget's update region, or buffers of a Wayland
// surface that repaint it on whole pixels.
enum class Surface { updateRegion, buffer };

// An open island playing a track, in a host fed by the model as the panel feeds its own.
struct Hosted {
    Hosted()
    {
        island.model.contentWillChange.subscribe([this] { host.invalidate(); });
        island.model.motionWillChange.subscribe([this] { host.motionChanged(); });
        island.playing("Song", "Band");
        progress(island, 150);
    }

    QImage paintAll(double ratio)
    {
        QImage image((test::OpenIsland::canvas * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red); // nothing the island draws
        ui::BufferedPainting::paint(host, image, ratio, image.rect());
        return image;
    }

    void paintDamage(QImage& shown, double ratio, Surface surface)
    {
        if (surface == Surface::buffer) {
            ui::BufferedPainting::paint(host, shown, ratio, ui::BufferedPainting::frameDamage(host, shown.size(), ratio, false));
            return;
        }
        shown.setDevicePixelRatio(ratio);
        QPainter painter(&shown);
        painter.setClipRegion(host.damage());
        host.paint(painter);
    }

    test::OpenIsland island;
    ui::ViewHost host { [this] { return island.view.body(); }, test::OpenIsland::canvas, {} };
};

class Damage : public ::testing::TestWithParam<double> { };

} // namespace

TEST(Damage, AChangeDamagesWhereThePictureChangesAndNoMore)
{
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        Hosted hosted;
        c.before(hosted.island);
        hosted.paintAll(1);
        const auto before = hosted.island.tree();
        const QString timeBefore = qt(hosted.island.model.calendarSubtitle());
        c.change(hosted.island);
        const auto after = hosted.island.tree();
        const Seen seen { *before, *after, timeBefore, qt(hosted.island.model.calendarSubtitle()) };
        const QRegion damage = hosted.host.damage();
        EXPECT_FALSE(damage.isEmpty());
        EXPECT_TRUE((damage - c.within(seen)).isEmpty());
        EXPECT_TRUE((c.covers(seen) - damage).isEmpty());
    }
}

TEST_P(Damage, PaintedThroughTheDamageThePictureIsTheWholePaintOfTheNewTree)
{
    const double ratio = GetParam();
    for (const Surface surface : { Surface::updateRegion, Surface::buffer }) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(c.name) + (surface == Surface::buffer ? " in a buffer" : " through the update region"));
            Hosted hosted;
            c.before(hosted.island);
            QImage shown = hosted.paintAll(ratio);
            const QImage before = shown.copy();
            c.change(hosted.island);
            hosted.paintDamage(shown, ratio, surface);
            EXPECT_LE(test::difference(shown, hosted.island.render(ratio)).largest, 1);
            EXPECT_GT(test::difference(shown, before).largest, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, Damage, ::testing::Values(1.0, 1.5, 2.0));

TEST(Damage, AKeptPictureIsDrawnAgainOnlyWhereItIsStale)
{
    // The square's fade is read as it paints and changes here without the host being told, as
    // no motion would: a picture drawn again whole would show it; the kept one shows the square
    // as it was, and the new text.
    double fade = 1;
    QString label = QStringLiteral("one");
    ui::ViewHost host(
        [&] {
            return ui::layeredStack(ui::Alignment::topLeading,
                { ui::color(Qt::white).frame(20, 20).opacity([&] { return fade; }), ui::text(label).padding(ui::EdgeInsets { .top = 30 }) })
                .frame(100, 60, ui::Alignment::topLeading)
                .retained();
        },
        QSizeF(100, 60), {});
    QImage shown(100, 60, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&](const QRegion& clip) {
        QPainter painter(&shown);
        painter.setClipRegion(clip);
        host.paint(painter);
    };
    paint(QRect(0, 0, 100, 60));
    const QImage before = shown.copy();
    fade = 0.5;
    label = QStringLiteral("two");
    host.invalidate();
    const QRegion damage = host.damage();
    EXPECT_FALSE(damage.intersects(QRect(0, 0, 20, 20)));
    paint(QRect(0, 0, 100, 60)); // all of the canvas, from the kept picture
    EXPECT_EQ(shown.pixel(10, 10), before.pixel(10, 10));
    EXPECT_GT(test::difference(shown.copy(0, 30, 100, 30), before.copy(0, 30, 100, 30)).largest, 0);
}

TEST_P(Damage, AKeptPictureUnderAScaleIsDamagedWhereItShowsScaled)
{
    // The change inside the picture is damaged where the scale puts it on the canvas, and as
    // far as its resampled pixels blend into those beside.
    const double ratio = GetParam();
    QColor fill = Qt::red;
    const auto body = [&] {
        return ui::color(fill)
            .frame(30, 20)
            .padding(ui::EdgeInsets { .top = 10, .leading = 30 })
            .frame(100, 60, ui::Alignment::topLeading)
            .retained()
            .scaleEffect(1.3, 1.4, ui::UnitPoint::top);
    };
    ui::ViewHost host(body, QSizeF(100, 60), {});
    QImage shown((QSizeF(100, 60) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    ui::BufferedPainting::paint(host, shown, ratio, shown.rect());
    fill = Qt::green;
    host.invalidate();
    ui::BufferedPainting::paint(host, shown, ratio, ui::BufferedPainting::frameDamage(host, shown.size(), ratio, false));
    EXPECT_LE(test::difference(shown, ui::ViewTree(body(), QSizeF(100, 60)).render(ratio)).largest, 1);
}
