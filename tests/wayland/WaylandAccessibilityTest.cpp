// The layer surface through AT-SPI, as on X11: the accessibility bus launcher and registry on
// the harness's private session bus, accessibility turned on through the bus as a screen
// reader turns it on, and a real AT-SPI client reaching the island from the desktop.
#include "tests/support/ChildProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/Program.h"
#include "tests/wayland/Compositor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace tovrinel::test;

namespace {

const std::string reader = "/usr/bin/python3 " TOVRINEL_SOURCE_DIR "/tests/e2e/screen-reader.py";

std::string run(const std::string& command) { return shellOutput(command + " 2>/dev/null").toStdString(); }
std::string tree() { return run(reader + " tree"); }
bool shows(const std::string& part) { return tree().find(part) != std::string::npos; }
bool act(const std::string& role, const std::string& name)
{
    return ::system((reader + " do '" + role + "' '" + name + "' Press >/dev/null 2>&1").c_str()) == 0;
}

bool launcherRuns()
{
    return run("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus")
               .find("boolean true")
        != std::string::npos;
}

void screenReader(bool on)
{
    run(std::string("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set "
                    "string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:")
        + (on ? "true" : "false"));
}

// The panel's middle column below the tab's content: black only while the island is open.
bool looksOpen() { return isBlack(Compositor::current().screenshot(), 720, 125); }

// The desktop's accessibility bus launcher, or one that never answers; stopped as a session ends.
struct Launcher {
    explicit Launcher(const std::string& program)
        : process({ program })
    {
        EXPECT_TRUE(eventually(launcherRuns)) << "no accessibility bus launcher";
    }
    ~Launcher() { process.stop(SIGTERM); }
    ChildProcess process;
};

class WaylandAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Compositor::current().name() != "sway")
            GTEST_SKIP() << "not on " << Compositor::current().name();
        ::setenv("SHELL", "/bin/sh", 1);
        Compositor::current().beginCase(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(Compositor::current().pointerReady());
        // A screen-reader user has no hover.
        Compositor::current().moveTo(720, 600);
        below = std::make_unique<ChildProcess>(Compositor::current().lightWindow("below"));
        ASSERT_TRUE(eventually([] { return Compositor::current().focus("below"); })) << "the window beneath did not show";
    }

    std::unique_ptr<ChildProcess> below;
};

} // namespace

TEST_F(WaylandAccessibilityTest, TurnedOnWhileRunningTheLayerSurfaceOpensReadsItsTabsAndQuitsThroughItsActions)
{
    const Launcher bus("/usr/libexec/at-spi-bus-launcher");
    Program island(Invocation { TOVRINEL_BIN_DIR "/tovrinel", {}, {} });
    ASSERT_TRUE(island.nextLine());
    screenReader(true);

    // The button over the island's hover area, at the top centre of the 1440-wide output.
    ASSERT_TRUE(eventually([] { return shows("push button|Tovrinel|No media playing|659,0,122,34|Press,ShowMenu|"); })) << tree();
    ASSERT_TRUE(act("push button", "Tovrinel"));
    EXPECT_TRUE(eventually(looksOpen)) << "the island did not open";

    for (const char* tab : { "System", "Calendar", "Apps", "Music" }) {
        ASSERT_TRUE(act("page tab", tab)) << tab;
        EXPECT_TRUE(eventually([&] { return shows(std::string("page tab|") + tab + "|"); })) << tab;
        EXPECT_TRUE(eventually([&] {
            const std::string now = tree();
            const auto at = now.find(std::string("page tab|") + tab + "|");
            return at != std::string::npos && now.substr(at, now.find('\n', at) - at).ends_with("|selected");
        })) << tab << "\n" << tree();
    }
    EXPECT_TRUE(shows("image|Artwork|")) << tree();
    EXPECT_TRUE(looksOpen());

    ASSERT_TRUE(act("panel", "Tovrinel"));
    EXPECT_TRUE(eventually([] { return !looksOpen(); })) << "the island did not close";

    // Its menu, drawn on the layer surface, shows to the reader, and its item quits the island.
    EXPECT_EQ(::system((reader + " menu 'push button' Tovrinel 'Quit Tovrinel' >/dev/null 2>&1").c_str()), 0) << "the menu's item was not there to use";
    EXPECT_EQ(island.finish().status, 0);
}

TEST_F(WaylandAccessibilityTest, ASilentAccessibilityBusDelaysNothing)
{
    const Launcher silent(TOVRINEL_SOURCE_DIR "/tests/e2e/silent-launcher.py");
    Program island(Invocation { TOVRINEL_BIN_DIR "/tovrinel", {}, {} });
    ASSERT_TRUE(island.nextLine());
    // Hovering opens it at once, as always.
    Compositor::current().moveTo(720, 10);
    EXPECT_TRUE(eventually(looksOpen));
}
