// The island through AT-SPI, as a screen-reader user meets it: the desktop's accessibility
// bus launcher and registry (at-spi2-core) on the private session bus, accessibility turned on
// through the bus as a screen reader turns it on, and a real AT-SPI client that reaches the
// island by object navigation from the desktop (the island never takes the focus).
#include "tests/e2e/Desktop.h"
#include "tests/e2e/IslandProcess.h"
#include "tests/e2e/RunFolder.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>


#include <cstdio>
#include <memory>
#include <string>

using namespace tovrinel::test;
namespace D = tovrinel::test::Desktop;

namespace {

const std::string reader = "/usr/bin/python3 " TOVRINEL_SOURCE_DIR "/tests/e2e/screen-reader.py";

// The island's elements, one a line: role|name|description|x,y,w,h|actions|selected.
std::string tree() { return D::run(reader + " tree 2>/dev/null"); }
bool shows(const std::string& part) { return tree().find(part) != std::string::npos; }
// The line of the first element whose line begins so, or empty.
std::string lineOf(const std::string& lines, const std::string& start)
{
    const auto at = lines.find("\n" + start);
    if (at == std::string::npos)
        return lines.rfind(start, 0) == 0 ? lines.substr(0, lines.find('\n')) : std::string();
    return lines.substr(at + 1, lines.find('\n', at + 1) - at - 1);
}
bool endsWith(const std::string& text, const std::string& end) { return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0; }

bool act(const std::string& role, const std::string& name, const std::string& action, int nth = 0)
{
    int status = -1;
    D::run(reader + " do '" + role + "' '" + name + "' " + action + " " + std::to_string(nth) + " 2>/dev/null", &status);
    return status == 0;
}

bool launcherRuns()
{
    return D::run("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
                  "string:org.a11y.Bus")
               .find("boolean true")
        != std::string::npos;
}

// The desktop's accessibility bus, as a session starts it; a screen reader turns it on.
class AccessibilityBus {
public:
    AccessibilityBus() { EXPECT_TRUE(eventually(launcherRuns)) << "no accessibility bus launcher"; }
    ~AccessibilityBus() { launcher_.stop(SIGTERM); }

    static void screenReader(bool on)
    {
        D::run(std::string("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set "
                           "string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:")
            + (on ? "true" : "false"));
    }

private:
    ChildProcess launcher_ { { "/usr/libexec/at-spi-bus-launcher" } };
};

std::string tempDir() { return runFolder("tovrinel-e2e-access"); }

std::string track(const std::string& name, const std::string& title)
{
    const std::string file = tempDir() + "/" + name + ".ogg";
    D::run("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=60 -metadata 'title=" + title
        + "' -metadata 'artist=The Fixtures' " + file);
    return file;
}

std::string playerctl(const std::string& arguments) { return D::run("playerctl -p mpv " + arguments + " 2>/dev/null"); }

// The island, started with the pointer far from it: a screen-reader user has no hover.
struct Island {
    Island()
    {
        D::movePointer(100, 600);
        EXPECT_TRUE(process.nextLine());
        process.window();
    }
    IslandProcess process;
};

bool islandLooksOpen() { return D::isBlack(D::screenshot(), 540, 140); }

} // namespace

TEST(Accessibility, TurnedOnWhileRunningTheIslandOpensReadsItsTabsAndClosesThroughItsActions)
{
    AccessibilityBus bus;
    Island island;
    AccessibilityBus::screenReader(true);

    // Collapsed: one button, over the island's hover area on the screen.
    ASSERT_TRUE(eventually([] { return shows("push button|Tovrinel|No media playing|659,0,122,34|Press,ShowMenu|"); })) << tree();

    ASSERT_TRUE(act("push button", "Tovrinel", "Press"));
    EXPECT_TRUE(eventually(islandLooksOpen)) << "the island did not open";
    EXPECT_TRUE(eventually([] { return endsWith(lineOf(tree(), "page tab|Music|"), "|Press|selected"); })) << tree();
    EXPECT_TRUE(shows("page tab list|")) << tree();

    // Each tab, selected through its action: selected, and its content there to read.
    struct Case {
        const char* tab;
        const char* content;
    };
    const Case cases[] = {
        { "System", "label|CPU " },
        { "Calendar", "label|Connect Calendar later for events|" },
        { "Apps", "label|No apps|" },
        { "Music", "image|Artwork|" },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(act("page tab", c.tab, "Press")) << c.tab;
        EXPECT_TRUE(eventually([&] {
            const std::string now = tree();
            return endsWith(lineOf(now, std::string("page tab|") + c.tab + "|"), "|selected") && now.find(c.content) != std::string::npos;
        })) << c.tab << "\n" << tree();
        // One tab is selected at a time.
        const std::string now = tree();
        int selected = 0;
        for (const char* tab : { "Music", "System", "Calendar", "Apps" })
            selected += endsWith(lineOf(now, std::string("page tab|") + tab + "|"), "|selected");
        EXPECT_EQ(selected, 1) << now;
    }
    // With no pointer to leave it, the island stays open until it is closed.
    EXPECT_TRUE(islandLooksOpen());
    ASSERT_TRUE(act("panel", "Tovrinel", "Press"));
    EXPECT_TRUE(eventually([] { return !islandLooksOpen(); })) << "the island did not close";
    EXPECT_TRUE(eventually([] { return shows("push button|Tovrinel|"); })) << tree();

    // Its menu, opened through the action, quits it through the item's.
    int status = -1;
    D::run(reader + " menu 'push button' Tovrinel 'Quit Tovrinel' 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << "the menu's item was not there to use";
    EXPECT_EQ(island.process.exitStatus(), 0);
}

TEST(Accessibility, ATrackChangeIsAnnouncedAndTheTransportButtonsDriveThePlayer)
{
    ChildProcess mpv({ "mpv", "--no-config", "--script=/etc/mpv/scripts/mpris.so", "--no-video", "--ao=null", "--idle=no", "--no-terminal",
        track("first", "Accessible Tune"), track("second", "Announced Song") });
    ASSERT_TRUE(eventually([] { return playerctl("metadata title").find("Accessible Tune") != std::string::npos; }));
    AccessibilityBus bus;
    AccessibilityBus::screenReader(true);
    Island island;

    ASSERT_TRUE(eventually([] { return shows("push button|Tovrinel|"); })) << tree();
    ASSERT_TRUE(act("push button", "Tovrinel", "Press"));
    ASSERT_TRUE(eventually([] { return shows("label|Accessible Tune|") && shows("label|The Fixtures|") && shows("push button|Pause|"); }))
        << tree();
    // The island tells what it shows.
    EXPECT_TRUE(shows("panel|Tovrinel|Accessible Tune by The Fixtures|")) << tree();

    // A screen reader listening hears the new title when the track changes.
    const std::string listenerErrors = tempDir() + "/listener-errors";
    std::unique_ptr<FILE, int (*)(FILE*)> listener(popen((reader + " listen-name 'Announced Song' 2>" + listenerErrors + "; echo ended $? >>" + listenerErrors).c_str(), "r"), pclose);
    const auto errors = [&] { return D::run("cat " + listenerErrors); };
    char heard[256] = {};
    ASSERT_TRUE(std::fgets(heard, sizeof heard, listener.get())) << errors();
    ASSERT_STREQ(heard, "listening\n");
    ASSERT_TRUE(act("push button", "Next track", "Press"));
    EXPECT_TRUE(eventually([] { return playerctl("metadata title").find("Announced Song") != std::string::npos; }));
    ASSERT_TRUE(std::fgets(heard, sizeof heard, listener.get())) << errors() << tree();
    EXPECT_STREQ(heard, "announced Announced Song\n");

    // Pause, play and previous, each through its button's action.
    ASSERT_TRUE(act("push button", "Pause", "Press"));
    EXPECT_TRUE(eventually([] { return playerctl("status") == "Paused\n"; })) << playerctl("status");
    EXPECT_TRUE(eventually([] { return shows("push button|Play|"); })) << tree();
    ASSERT_TRUE(act("push button", "Play", "Press"));
    EXPECT_TRUE(eventually([] { return playerctl("status") == "Playing\n"; })) << playerctl("status");
    ASSERT_TRUE(act("push button", "Previous track", "Press"));
    EXPECT_TRUE(eventually([] { return playerctl("metadata title").find("Accessible Tune") != std::string::npos; }));
}

TEST(Accessibility, AnAppsActionMakesItsWindowActive)
{
    XTerm editor("Editor Window", "60x20+40+300", "white");
    XTerm viewer("Viewer Window", "60x20+700+300", "white");
    AccessibilityBus bus;
    AccessibilityBus::screenReader(true);
    Island island;
    ASSERT_TRUE(eventually([] { return shows("push button|Tovrinel|"); })) << tree();
    ASSERT_TRUE(act("push button", "Tovrinel", "Press"));
    ASSERT_TRUE(act("page tab", "Apps", "Press"));
    ASSERT_TRUE(eventually([] { return lineOf(tree(), "push button|XTerm|") != "" && !shows("label|No apps|"); })) << tree();

    // Each terminal's item brings its own window to the front.
    const auto terminal = [&](D::Window window) { return window == editor.window() || window == viewer.window(); };
    ASSERT_TRUE(act("push button", "XTerm", "Press", 0));
    D::Window first = 0;
    ASSERT_TRUE(eventually([&] {
        first = D::activeWindow().value_or(0);
        return terminal(first);
    })) << "no terminal became active";
    ASSERT_TRUE(act("push button", "XTerm", "Press", 1));
    EXPECT_TRUE(eventually([&] {
        const D::Window now = D::activeWindow().value_or(0);
        return terminal(now) && now != first;
    })) << "the other terminal did not become active";
}

TEST(Accessibility, ASilentAccessibilityBusDelaysNothing)
{
    ChildProcess silent({ "/usr/bin/python3", TOVRINEL_SOURCE_DIR "/tests/e2e/silent-launcher.py" });
    ASSERT_TRUE(eventually(launcherRuns));
    Island island;
    // The island answers the pointer as it always does: its menu opens and quits it.
    island.process.quitFromTheMenu(720, 12);
    EXPECT_EQ(island.process.exitStatus(), 0);
}
