// The island's accessibility tree, read from the view tree as a screen reader is given it:
// the elements each state of the island offers, with their roles, names and actions, and
// their names in the user's language.
#include "core/ports/PlayerScripts.h"
#include "platform/qt/QtTextCatalogue.h"
#include "tests/views/OpenIsland.h"
#include "ui/access/AccessibleSnapshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tovrinel;
using test::OpenIsland;

namespace {

// One element a line: role, name, whether selected, its actions' titles.
std::vector<std::string> elements(const ui::View& body)
{
    // The body is laid out on the test canvas first, and the snapshot is then taken from that
    // tree; its items become lines in the snapshot's own order.
    const ui::ViewTree tree(body, OpenIsland::canvas);
    const ui::AccessibleSnapshot snapshot(tree);
    std::vector<std::string> lines;
    for (const auto& item : snapshot.items()) {
        // The role is written as its number, in the same form as role() below, so expected lines
        // can be put together from that helper. A selected tab reads, after its number, "Music
        // selected [Select]".
        std::string line = std::to_string(int(item.element.role)) + " " + item.element.name.toStdString();
        if (item.element.selected)
            line += " selected";
        for (const auto& action : item.element.actions)
            line += " [" + action.title.toStdString() + "]";
        lines.push_back(line);
    }
    return lines;
}

// The space at the end is part of the match: it stops one role's number from matching as the
// beginning of a longer one when this is used as a prefix.
std::string role(QAccessible::Role role) { return std::to_string(int(role)) + " "; }

// Compares whole lines, so an element with an extra action or an unexpected "selected" doesn't
// count as found.
bool has(const std::vector<std::string>& lines, const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

// Puts the whole tree into a failure message, one element a line.
std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& line : lines)
        all += line + "\n";
    return all;
}

} // namespace

TEST(AccessibilityTree, CollapsedAndWhileFadingOutTheIslandIsOneButtonThatOpensIt)
{
    OpenIsland island;
    island.playing("Night Drive", "The Fixtures");
    // Fully faded out and halfway there: in both cases the comparison is with the complete list,
    // so any element of the open island that still showed would fail the test.
    for (double opacity : { 0.0, 0.5 }) {
        const auto lines = elements(island.view.body({ .expanded = false, .contentOpacity = opacity }));
        EXPECT_EQ(lines, std::vector<std::string> { role(QAccessible::PushButton) + "Tovrinel [Open]" }) << opacity;
    }
    // Taken directly because the lines of elements() carry neither the description nor the menu's
    // title.
    const ui::ViewTree tree(island.view.body({ .expanded = false }), OpenIsland::canvas);
    const ui::AccessibleSnapshot snapshot(tree);
    // An ASSERT, since the checks below index the first item and must not run on an empty list.
    ASSERT_EQ(snapshot.items().size(), 1u);
    EXPECT_EQ(snapshot.items()[0].element.description.toStdString(), "Night Drive by The Fixtures");
    EXPECT_EQ(snapshot.items()[0].element.menuTitle.toStdString(), "Show menu");
}

TEST(AccessibilityTree, EachTabOffersWhatItShows)
{
    OpenIsland island;
    island.playing("Night Drive", "The Fixtures");
    island.running({ "Editor", "Viewer" });
    struct Case {
        IslandTab tab;
        std::vector<std::string> expected;
    };
    // Lines that must be present, not the complete tree: other elements may stand beside them.
    // Each case begins with its own tab marked selected, which shows that the switch of tabs took
    // effect.
    const std::vector<Case> cases = {
        { IslandTab::music,
            { role(QAccessible::PageTab) + "Music selected [Select]", role(QAccessible::StaticText) + "Night Drive",
                role(QAccessible::StaticText) + "The Fixtures", role(QAccessible::Graphic) + "Artwork",
                role(QAccessible::PushButton) + "Previous track [Press]", role(QAccessible::PushButton) + "Pause [Press]",
                role(QAccessible::PushButton) + "Next track [Press]" } },
        { IslandTab::system, { role(QAccessible::PageTab) + "System selected [Select]" } },
        { IslandTab::calendar,
            { role(QAccessible::PageTab) + "Calendar selected [Select]",
                role(QAccessible::StaticText) + "Connect Calendar later for events" } },
        { IslandTab::apps,
            { role(QAccessible::PageTab) + "Apps selected [Select]", role(QAccessible::PushButton) + "Editor [Press]",
                role(QAccessible::PushButton) + "Viewer [Press]" } },
    };
    for (const Case& c : cases) {
        island.show(c.tab);
        island.model.refreshUseful();
        const auto lines = elements(island.view.body());
        EXPECT_TRUE(has(lines, role(QAccessible::Grouping) + "Tovrinel [Close]")) << joined(lines);
        // The bare role with its trailing space is the line of an element that has no name, isn't
        // selected and offers no actions.
        EXPECT_TRUE(has(lines, role(QAccessible::PageTabList))) << joined(lines);
        for (const std::string& line : c.expected)
            EXPECT_TRUE(has(lines, line)) << line << "\n" << joined(lines);
        // rfind with position 0 tests only the start of the line, and each match adds 1. All four
        // tabs must be offered whichever one is open.
        int tabs = 0;
        for (const auto& line : lines)
            tabs += line.rfind(role(QAccessible::PageTab), 0) == 0;
        EXPECT_EQ(tabs, 4) << joined(lines);
    }
    // The system cards read as their title and figure.
    island.show(IslandTab::system);
    // Only the start of each line is checked, as the figure after the title depends on the
    // reading. One CPU line and one RAM line make the 2 expected.
    int cards = 0;
    for (const auto& line : elements(island.view.body()))
        cards += line.rfind(role(QAccessible::StaticText) + "CPU ", 0) == 0 || line.rfind(role(QAccessible::StaticText) + "RAM ", 0) == 0;
    EXPECT_EQ(cards, 2);
}

TEST(AccessibilityTree, NamesAndActionsAreInTheUsersLanguage)
{
    // Declared before the island, which is given a pointer to it, so that it is destroyed after
    // the island.
    QtTextCatalogue german({ "de" }, QtTextCatalogue::standardFolder());
    OpenIsland island(&german);
    // With false as the last argument the middle button is expected under its name for starting
    // playback, where the test of the tabs above, without that argument, expects "Pause".
    island.playing("Night Drive", "The Fixtures", false);
    const auto lines = elements(island.view.body());
    for (const std::string& line : { role(QAccessible::Grouping) + "Tovrinel [Schließen]", role(QAccessible::PushButton) + "Vorheriger Titel [Drücken]",
             role(QAccessible::PushButton) + "Wiedergabe [Drücken]", role(QAccessible::Graphic) + "Albumcover" })
        EXPECT_TRUE(has(lines, line)) << line << "\n" << joined(lines);
}

TEST(AccessibilityTree, TheMusicTabsElementsKeepTheirPlacesWhenTheTrackLengthComesAndGoes)
{
    // A player may tell a new track's title before its length (mpv does): the progress row
    // goes and shows again a moment later. The elements above it stay at their places in the
    // tree, so the island announces the title's name changing, which a screen reader says,
    // rather than a new element.
    const auto places = [](OpenIsland& island) {
        // Gives two views of one tree: the identities without the progress row, which can then be
        // compared whether or not the row is there, and all the names, which show what track the
        // tree was built for.
        const ui::ViewTree tree(island.view.body(), OpenIsland::canvas);
        const ui::AccessibleSnapshot snapshot(tree);
        std::vector<std::uint64_t> identities;
        std::string names;
        for (const auto& item : snapshot.items()) {
            names += item.element.name.toStdString() + "\n";
            // The row is recognised by the player's name, set to "mpv" below, so no title or
            // artist in this test may be that same text.
            if (item.element.name != QStringLiteral("mpv")) // the progress row's, if it has one
                identities.push_back(item.identity);
        }
        return std::make_pair(identities, names);
    };
    OpenIsland island;
    // The script replies are put in place before playing() is called, here and for each later
    // track.
    island.platform.scripts.replyText(PlayerScripts::musicPlayerName, "mpv");
    island.platform.scripts.replyText(PlayerScripts::musicProgress, "30.000|300.000|true|");
    island.playing("Accessible Tune", "The Fixtures");
    const auto withLength = places(island);
    // Makes sure the new title has reached the tree. Without it the comparisons of identities
    // could pass on a tree that never changed.
    ASSERT_NE(withLength.second.find("Accessible Tune\n"), std::string::npos) << withLength.second;

    island.platform.scripts.replyText(PlayerScripts::musicProgress, "");
    island.playing("second.ogg", "");
    const auto withoutLength = places(island);
    ASSERT_NE(withoutLength.second.find("second.ogg\n"), std::string::npos) << withoutLength.second;
    // Compares the identities and their order, so an element that was replaced, added, lost or
    // moved above or below another fails here.
    EXPECT_EQ(withoutLength.first, withLength.first) << withLength.second << "--\n" << withoutLength.second;

    island.platform.scripts.replyText(PlayerScripts::musicProgress, "0.000|60.000|true|");
    island.playing("Announced Song", "The Fixtures");
    const auto lengthAgain = places(island);
    ASSERT_NE(lengthAgain.second.find("Announced Song\n"), std::string::npos) << lengthAgain.second;
    // Compared with the first tree and not with the one before, so the return of the progress row
    // must restore the very same identities.
    EXPECT_EQ(lengthAgain.first, withLength.first) << withLength.second << "--\n" << lengthAgain.second;
}
