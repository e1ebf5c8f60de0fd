/*
 * Drives X11ApplicationRegistry against a live X display and window manager: real clients and
 * windows of helper processes are put up, and the registry's answers are compared, directly and as
 * AppsService::runningApps lists them. The fixture gives a test its own registry and its own
 * folder of desktop entries, while the desktop is shared, so a test starts only once no earlier
 * application is listed. Windows and properties are changed from outside the registry, so a test
 * first waits until the window manager has taken a new window in. Theme icons and _NET_WM_ICON
 * pictures need a further wait, since a worker thread decodes them and the Qt event loop has to
 * run before they are published.
 */
#include "core/services/AppsService.h"
#include "platform/x11/X11ApplicationRegistry.h"
#include "tests/platform/FixtureDirectory.h"
#include "tests/platform/QtTestApplication.h"
#include "tests/platform/ScopedVariable.h"
#include "tests/platform/X11Peers.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

using namespace tovrinel;
using namespace tovrinel::test;

namespace {

using Names = std::vector<std::string>;

// Keeps the order of the list, because the tests compare the order as well as the names.
Names names(const std::vector<AppInfo>& apps)
{
    Names result;
    for (const auto& app : apps)
        result.push_back(app.name);
    return result;
}

// An xterm whose WM_CLASS is instance, windowClass.
std::unique_ptr<ChildProcess> xterm(const std::string& instance, const std::string& windowClass)
{
    // The sleep keeps the window open without a shell; after 600 seconds the client would end by
    // itself. xterm takes what follows -e as the command, so -e has to stay the last option.
    return std::make_unique<ChildProcess>(std::vector<std::string> { "xterm", "-name", instance, "-class", windowClass, "-e", "sleep", "600" });
}

// The flag of WM_HINTS that announces an icon pixmap (ICCCM 4.1.2.4).
constexpr std::uint32_t iconPixmapHint = 1 << 2;

// WM_CLASS is two strings, each closed by a zero byte: "own" and "Own" become 8 bytes. The zeros
// are appended as single characters because a C string would end at the first one.
std::string wmClass(std::string_view instance, std::string_view windowClass)
{
    std::string bytes(instance);
    bytes += '\0';
    bytes += windowClass;
    bytes += '\0';
    return bytes;
}

// The private desktop of the harness, with no application of another test still on it, and
// a registry that reads names from a fixture folder only.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApplication(); // icons are decoded on the worker thread and published on Qt's
        // Asks through AppsService, which leaves out accessory and terminated applications, so a
        // leftover of that kind does not hold the next test up.
        ASSERT_TRUE(eventually([&] { return AppsService::runningApps(registry, 100).empty(); }))
            << "windows of an earlier test are still listed";
    }

    // Searches the full listing instead of asking runningApplication, because the listing also
    // holds entries of ended processes, for which runningApplication answers nullptr. Some callers
    // use the result unchecked, so they must have waited for the window first.
    RunningApplicationPtr listedEntry(std::int32_t pid)
    {
        for (auto& app : registry.runningApplications()) {
            if (app->processIdentifier() == pid)
                return app;
        }
        return nullptr;
    }

    // A theme icon as the island gets it: nothing at the first ask, while the worker thread
    // looks it up and decodes it, then the published answer.
    static ImagePtr publishedIcon(X11ApplicationRegistry& from, pid_t pid)
    {
        // icon() is the call that sets the look-up going, so nullptr is the right first answer
        // here. The entry itself must exist, as it is used unchecked. ADD_FAILURE is used because
        // gtest's ASSERT macros only work in functions that return void.
        if (from.runningApplication(pid)->icon() != nullptr)
            ADD_FAILURE() << "a theme icon was there at the first ask: decoded on the main thread";
        return settledIcon(from, pid);
    }

    // Whatever icon the process's entry has once every icon asked for is published: the
    // windows' own first (their publication makes the entries anew), then the theme's for the
    // entry of that picture.
    static ImagePtr settledIcon(X11ApplicationRegistry& from, pid_t pid)
    {
        RunningApplicationPtr app;
        // The entry is fetched anew in each pass: one that was asked in the first pass may have
        // been replaced when the windows' icons were published, and asking the old one would not
        // start the theme look-up for the new one. If no icon is on its way, the wait has nothing
        // to wait for.
        for (int pass = 0; pass < 2; ++pass) {
            app = from.runningApplication(pid);
            if (app)
                app->icon();
            EXPECT_TRUE(processEventsUntil([&] { return from.iconsDecoded(); }));
        }
        return app ? app->icon() : nullptr;
    }

    // The centre pixel of the icon of the second application of the apps list.
    std::optional<std::uint32_t> secondIconCentre()
    {
        const auto apps = AppsService::runningApps(registry, 6);
        // An empty result also covers a list that does not hold exactly two applications, so a
        // comparison with a colour then fails instead of reading past the end.
        if (apps.size() != 2 || !apps[1].icon)
            return std::nullopt;
        // For even sizes the index is the start of the middle row: 36 × 36 gives 648, which is row
        // 18, column 0. That is enough for pictures filled with one colour.
        const auto& icon = *apps[1].icon;
        return icon.pixels[std::size_t(icon.width * icon.height / 2)];
    }

    // A new window is not in the window manager's list at once, so a test waits here before it
    // asks the registry. The result has to be asserted, or the test would go on without the
    // window.
    bool listed(const std::vector<xcb_window_t>& windows)
    {
        return eventually([&] { return display.manages(windows); });
    }

    // A window that shows the registry no icon of its own: its only one, a WM_HINTS pixmap, is
    // beyond the registry's budget. (A window without any gets openbox's default icon.)
    WindowSpec iconless(std::string_view instance, std::string_view windowClass)
    {
        // The two empty braces are the window types and the states, which come before the hints in
        // WindowSpec; the _NET_WM_ICON words would follow the hints.
        return { wmClass(instance, windowClass), {}, {}, wmHints(iconPixmapHint, oversized, XCB_PIXMAP_NONE) };
    }

    // The order of these members matters, as they are initialised from top to bottom: oversized is
    // made through display, applications through data, and the registry is given applications.
    // Destruction runs the other way, so the registry goes before the folder it reads.
    TestDisplay display;
    const xcb_pixmap_t oversized = display.pixmap(24, 1025, 1, {});
    FixtureDirectory data;
    std::filesystem::path applications = data.folder("applications");
    // 36 is the size in pixels that icons are drawn for. Theme icons come out at 36 × 36, hence
    // the index 18 * 36 + 18 for their middle, while a window's own 16 × 16 picture stays at 16.
    X11ApplicationRegistry registry { 36, { applications } };
};

} // namespace

TEST_F(RegistryTest, ListsEachClientProcessByItsWindowClass)
{
    auto term = xterm("reg-term", "RegTerm");
    ChildProcess logo({ "xlogo", "-name", "reg-logo" }); // sets no _NET_WM_PID
    ChildProcess clock({ "xclock", "-name", "reg-clock" });
    for (auto instance : { "reg-term", "reg-logo", "reg-clock" })
        ASSERT_TRUE(display.waitForClient(instance)) << instance;

    // The option -name changes only the instance, so xlogo and xclock are expected under their
    // built-in classes XLogo and XClock. The xterm was given its class with -class.
    const std::pair<pid_t, const char*> cases[] = { { term->pid(), "RegTerm" }, { logo.pid(), "XLogo" }, { clock.pid(), "XClock" } };
    for (const auto& [pid, name] : cases) {
        SCOPED_TRACE(name);
        const auto app = listedEntry(pid);
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->localizedName(), name);
        EXPECT_EQ(app->activationPolicy(), ActivationPolicy::regular);
        EXPECT_FALSE(app->isTerminated());
        EXPECT_EQ(app->bundleIdentifier(), std::nullopt);
        const auto found = registry.runningApplication(pid);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->processIdentifier(), pid);
    }
    // 0 and -1 are not ids of a client process, so they must find nothing instead of some entry
    // whose process is not known.
    EXPECT_EQ(registry.runningApplication(0), nullptr);
    EXPECT_EQ(registry.runningApplication(-1), nullptr);
    EXPECT_EQ(registry.runningApplication(::getpid()), nullptr) << "the test shows no window of its own";
}

TEST_F(RegistryTest, TheAppsListShowsTheActiveOneFirstThenSixByName)
{
    std::vector<std::unique_ptr<ChildProcess>> clients;
    // Eight clients, two more than the list of six can show, so that the cut is tested together
    // with the order.
    for (auto name : { "Kilo", "alpha", "Bravo", "Zulu", "echo", "Delta", "Mike", "x-ray" }) {
        clients.push_back(xterm(std::string("sort-") + name, name));
        ASSERT_TRUE(display.waitForClient(std::string("sort-") + name)) << name;
    }
    // x-ray is made the active one because it sorts last by name: its place at the head can only
    // come from being active, since by name it would have been cut off.
    const auto last = display.clientNamed("sort-x-ray");
    if (display.activeWindow() != last)
        display.activate(last);
    ASSERT_TRUE(eventually([&] { return display.activeWindow() == last; }));

    const auto apps = AppsService::runningApps(registry, 6);
    // The active application takes one of the six places, which leaves five for the others.
    // Capitals sort before small letters, so Zulu comes before alpha, and alpha and echo drop off
    // the end.
    EXPECT_EQ(names(apps), (Names { "x-ray", "Bravo", "Delta", "Kilo", "Mike", "Zulu" }));
    ASSERT_FALSE(apps.empty());
    EXPECT_EQ(apps.front().id, clients.back()->pid());
    EXPECT_EQ(AppsService::runningApps(registry, 100).size(), 8u);
}

TEST_F(RegistryTest, ActivationRaisesTheApplicationsTopmostWindow)
{
    // Both windows belong to one helper process, whose pid is owner(); the registry has to join
    // them into one entry.
    ForeignWindows multi({ { wmClass("multi-a", "Multi") }, { wmClass("multi-b", "Multi") } });
    ASSERT_TRUE(listed(multi.windows()));
    const auto [first, second] = std::pair(multi.windows()[0], multi.windows()[1]);
    // The first window goes on top of the second, though it is listed before it.
    display.activate(first);
    ASSERT_TRUE(eventually([&] { return display.activeWindow() == first; }));
    auto other = xterm("act-other", "Other");
    const auto otherWindow = display.waitForClient("act-other");
    ASSERT_TRUE(otherWindow);
    if (display.activeWindow() != otherWindow)
        display.activate(otherWindow);
    // Now the other application is on top and active, with the first window of Multi beneath it
    // and above the second.
    ASSERT_TRUE(eventually([&] { return display.activeWindow() == otherWindow; }));

    const auto app = registry.runningApplication(multi.owner());
    ASSERT_NE(app, nullptr);
    const auto apps = registry.runningApplications();
    EXPECT_EQ(std::count_if(apps.begin(), apps.end(), [&](auto& a) { return a->processIdentifier() == multi.owner(); }), 1)
        << "both windows belong to one application";
    EXPECT_FALSE(app->isActive());
    // Other leads because it is active; by name alone Multi would come first.
    EXPECT_EQ(names(AppsService::runningApps(registry, 6)), (Names { "Other", "Multi" }));

    // The entry has to choose by stacking, not by the order of listing: a registry that took the
    // window listed last would raise the second one, and the wait for the first would run out.
    EXPECT_TRUE(app->activate(0));
    ASSERT_TRUE(eventually([&] { return display.activeWindow() == first; })) << "active: " << display.activeWindow();
    // The stacking list runs from the bottom to the top, so its last element is the topmost
    // window.
    const auto stacking = display.stacking();
    EXPECT_EQ(stacking.back(), first);
    // The entry was fetched while Other was active and said false then. The same object now says
    // true, so this state is asked for at each call and not kept from the reading.
    EXPECT_TRUE(app->isActive());
    EXPECT_FALSE(registry.runningApplication(other->pid())->isActive());
    EXPECT_EQ(names(AppsService::runningApps(registry, 6)), (Names { "Multi", "Other" }));
    (void)second;
}

TEST_F(RegistryTest, AKilledClientIsNoLongerListed)
{
    auto victim = xterm("kill-me", "Victim");
    // The survivor shows that the loss of one client leaves the other's entry in place.
    auto survivor = xterm("keep-me", "Survivor");
    const auto window = display.waitForClient("kill-me");
    ASSERT_TRUE(window);
    ASSERT_TRUE(display.waitForClient("keep-me"));
    const auto pid = victim->pid();
    ASSERT_NE(registry.runningApplication(pid), nullptr);

    // SIGKILL leaves the client no time to close its window; the server destroys it when the
    // connection breaks. The window manager learns of that a little later, hence the wait before
    // the registry is asked.
    victim->stop(SIGKILL);
    ASSERT_TRUE(eventually([&] { return display.clientNamed("kill-me") == 0; }));
    EXPECT_EQ(registry.runningApplication(pid), nullptr);
    EXPECT_EQ(listedEntry(pid), nullptr);
    EXPECT_EQ(names(AppsService::runningApps(registry, 6)), (Names { "Survivor" }));
}

TEST_F(RegistryTest, AnEndedProcessWhoseWindowStaysIsTerminated)
{
    // A reaped process has no id any more, whereas a zombie still has one and still accepts signal
    // 0. A check that merely looks whether the id exists would take the zombie for alive, so both
    // states are tried.
    for (bool reaped : { true, false }) {
        SCOPED_TRACE(reaped ? "reaped" : "a zombie");
        ForeignWindows orphan({ { wmClass("orphan", "Orphan") } });
        ForeignWindows alive({ { wmClass("alive", "Alive") } });
        ASSERT_TRUE(listed(orphan.windows()));
        ASSERT_TRUE(listed(alive.windows()));
        orphan.endOwnerKeepingWindows(reaped);
        ASSERT_TRUE(display.manages({ orphan.windows()[0], alive.windows()[0] })) << "the windows outlive their process";

        // The full listing keeps the entry and marks it terminated, while runningApplication and
        // the apps list leave it out. The second process makes sure that the mark does not spread
        // to a window whose owner still runs.
        const auto app = listedEntry(orphan.owner());
        ASSERT_NE(app, nullptr);
        EXPECT_TRUE(app->isTerminated());
        EXPECT_FALSE(listedEntry(alive.owner())->isTerminated());
        EXPECT_EQ(registry.runningApplication(orphan.owner()), nullptr);
        EXPECT_EQ(names(AppsService::runningApps(registry, 6)), (Names { "Alive" }));
    }
}

TEST_F(RegistryTest, WindowsCountAsATaskbarWouldShowThem)
{
    using P = ActivationPolicy;
    struct Case {
        const char* what;
        std::vector<WindowSpec> windows;
        P expected;
    };
    const auto normal = "_NET_WM_WINDOW_TYPE_NORMAL";
    // A window may name several types in order of preference, and the first one known decides. The
    // KDE type is passed over, so the normal type after it makes the window regular; a utility
    // type before normal makes it an accessory. With no known type at all a window counts as
    // regular, and one regular window is enough for its whole process, as the last case shows.
    const Case cases[] = {
        { "no type", { { wmClass("t1", "NoType") } }, P::regular },
        { "normal", { { wmClass("t2", "Normal"), { normal } } }, P::regular },
        { "a type of its own before normal", { { wmClass("t3", "Custom"), { "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", normal } } }, P::regular },
        { "only a type nobody knows", { { wmClass("t4", "Unknown"), { "_X_TYPE_OF_ITS_OWN" } } }, P::regular },
        { "a dialog", { { wmClass("t5", "Dialog"), { "_NET_WM_WINDOW_TYPE_DIALOG" } } }, P::accessory },
        { "a utility window", { { wmClass("t6", "Utility"), { "_NET_WM_WINDOW_TYPE_UTILITY", normal } } }, P::accessory },
        { "a splash screen", { { wmClass("t7", "Splash"), { "_NET_WM_WINDOW_TYPE_SPLASH" } } }, P::accessory },
        { "kept off the taskbar", { { wmClass("t8", "Skipped"), { normal }, { "_NET_WM_STATE_SKIP_TASKBAR" } } }, P::accessory },
        { "off the pager only", { { wmClass("t9", "Pagerless"), {}, { "_NET_WM_STATE_SKIP_PAGER" } } }, P::regular },
        { "a utility beside a normal window",
            { { wmClass("t10", "Mixed"), { "_NET_WM_WINDOW_TYPE_UTILITY" } }, { wmClass("t10b", "Mixed") } }, P::regular },
    };
    // The windows of every case stay up together until the end, because the last check compares
    // one list with all of them.
    std::vector<std::unique_ptr<ForeignWindows>> owners;
    for (const auto& c : cases) {
        owners.push_back(std::make_unique<ForeignWindows>(c.windows));
        ASSERT_TRUE(listed(owners.back()->windows())) << c.what;
    }
    // The active application leads the list, so one is chosen by hand; otherwise the head would
    // depend on which window got the focus last.
    const auto noType = owners.front()->windows().front();
    display.activate(noType);
    ASSERT_TRUE(eventually([&] { return display.activeWindow() == noType; }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const auto app = listedEntry(owners[i]->owner());
        ASSERT_NE(app, nullptr);
        // Compared as int so that a failure prints plain numbers.
        EXPECT_EQ(int(app->activationPolicy()), int(cases[i].expected));
    }
    // Six of the ten cases are left: Dialog, Utility, Splash and Skipped are accessories and
    // missing here. After the active NoType the others follow by name.
    EXPECT_EQ(names(AppsService::runningApps(registry, 100)), (Names { "NoType", "Custom", "Mixed", "Normal", "Pagerless", "Unknown" }));
}

TEST_F(RegistryTest, OurOwnWindowsAreNeverRegular)
{
    // Made on the test's own connection and not by a helper process, so that the server records
    // the test itself as the owner.
    const auto window = xcb_generate_id(display.xcb());
    xcb_create_window(display.xcb(), XCB_COPY_FROM_PARENT, window, display.root(), 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        XCB_COPY_FROM_PARENT, 0, nullptr);
    const auto bytes = wmClass("own", "Own");
    xcb_change_property(display.xcb(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, std::uint32_t(bytes.size()), bytes.data());
    xcb_map_window(display.xcb(), window);
    xcb_flush(display.xcb());
    // The window carries no _NET_WM_PID, so the look-up by our own pid below has to rest on the
    // server's record.
    ASSERT_TRUE(listed({ window }));

    const auto own = listedEntry(::getpid());
    ASSERT_NE(own, nullptr) << "the server knows the window is ours";
    EXPECT_EQ(own->localizedName(), "Own");
    // A window without a type is regular when another process owns it, so here it is the owner
    // alone that makes the difference.
    EXPECT_EQ(int(own->activationPolicy()), int(ActivationPolicy::accessory));
    EXPECT_TRUE(AppsService::runningApps(registry, 6).empty());
    // No object owns this window, so the test destroys it itself; the flush sends the request,
    // which would otherwise wait in the buffer.
    xcb_destroy_window(display.xcb(), window);
    xcb_flush(display.xcb());
}

TEST_F(RegistryTest, NamesAreValidTextOrMissing)
{
    // 0xc3 opens a sequence of two bytes, but the bracket cannot continue it. So this one byte
    // becomes U+FFFD and the bracket stays.
    ForeignWindows badName({ { wmClass("bad\xff", "Caf\xc3(") } });
    ForeignWindows noClass({ WindowSpec {} });
    // The focus goes to a window off the taskbar, so that only the names order the list.
    ForeignWindows focus({ { wmClass("focus", "Focus"), {}, { "_NET_WM_STATE_SKIP_TASKBAR" } } });
    ASSERT_TRUE(listed({ badName.windows()[0], noClass.windows()[0], focus.windows()[0] }));
    display.activate(focus.windows()[0]);
    ASSERT_TRUE(eventually([&] { return display.activeWindow() == focus.windows()[0]; }));

    EXPECT_EQ(listedEntry(badName.owner())->localizedName(), "Caf\uFFFD(");
    EXPECT_EQ(listedEntry(noClass.owner())->localizedName(), std::nullopt);
    // The registry reports a window without WM_CLASS as having no name, and the list shows "App"
    // in its place, sorted like any other name. Focus is active but an accessory, so it takes no
    // place.
    EXPECT_EQ(names(AppsService::runningApps(registry, 6)), (Names { "App", "Caf\uFFFD(" }));
}

TEST_F(RegistryTest, NamesAndIconsComeFromTheMatchingDesktopEntry)
{
    const auto iconFile = applications / "editor.png";
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    ASSERT_TRUE(picture.save(QString::fromStdString(iconFile.string())));
    // StartupWMClass ties this entry to the window; the file name has nothing in common with its
    // class. The icon is given as a full path, so no icon theme is needed to find it.
    data.write("applications/org.example.Editor.desktop",
        "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\nName[de_AT]=Texteditor (AT)\n"
        "StartupWMClass=RegEditor\nIcon="
            + iconFile.string() + "\n");
    ForeignWindows editor({ iconless("reg-editor", "RegEditor") });
    ASSERT_TRUE(listed(editor.windows()));

    struct Case {
        const char *all, *messages, *lang, *expected;
    };
    // The first variable that is set decides, in the order LC_ALL, LC_MESSAGES, LANG. de_AT has a
    // name of its own, de_DE falls back to Name[de], and French, which the entry does not offer,
    // ends at the plain Name, as does having no locale at all.
    const Case cases[] = {
        { nullptr, nullptr, "de_AT.UTF-8", "Texteditor (AT)" },
        { nullptr, "de_DE.UTF-8", "de_AT.UTF-8", "Texteditor" },
        { "fr_FR.UTF-8", "de_DE.UTF-8", "de_AT.UTF-8", "Text Editor" },
        { nullptr, nullptr, nullptr, "Text Editor" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // A nullptr unsets the variable for the length of one case. The same registry is asked
        // each time, so the language has to be taken from the environment at the listing and not
        // once when the registry is made.
        ScopedVariable all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_EQ(names(AppsService::runningApps(registry, 6)), (Names { c.expected }));
    }

    // An entry that comes later is found on the next reading.
    ForeignWindows viewer({ iconless("reg-viewer", "RegViewer") });
    ASSERT_TRUE(listed(viewer.windows()));
    EXPECT_EQ(listedEntry(viewer.owner())->localizedName(), "RegViewer");
    // This entry has no StartupWMClass; it matches by its file name, which equals the window's
    // instance, reg-viewer. No property of the window changes, so the new name can only come from
    // reading the folder again.
    data.write("applications/reg-viewer.desktop", "[Desktop Entry]\nType=Application\nName=Picture Viewer\n");
    EXPECT_EQ(listedEntry(viewer.owner())->localizedName(), "Picture Viewer");

    const auto icon = publishedIcon(registry, editor.owner());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 36);
    EXPECT_EQ(icon->height, 36);
    // Pixels are ARGB words, so this is opaque blue: the 64 × 64 file was scaled down to 36 × 36.
    EXPECT_EQ(icon->pixels[18 * 36 + 18], 0xff0000ffu);
    EXPECT_EQ(listedEntry(viewer.owner())->icon(), nullptr) << "its entry names no icon";
}

TEST_F(RegistryTest, IconsComeFromTheWindowNearestTheDrawnSize)
{
    std::vector<std::uint32_t> sizes;
    // A _NET_WM_ICON holds its pictures one after the other, each as width, height and then the
    // pixels. The side is also written into the colour, so a pixel tells which picture was taken.
    for (std::uint32_t side : { 16u, 32u, 48u }) {
        sizes.insert(sizes.end(), { side, side });
        sizes.insert(sizes.end(), side * side, 0x80000000u | side); // half-transparent blue of the side
    }
    ForeignWindows plain({ iconless("icon-none", "IconNone") });
    WindowSpec withSizes { wmClass("icon-sizes", "IconSizes") };
    withSizes.icon = sizes;
    ForeignWindows sized({ withSizes });
    ASSERT_TRUE(listed({ plain.windows()[0], sized.windows()[0] }));

    // The nearest side wins, whether larger or smaller: 36 is 4 away from 32 and 12 from 48, 20 is
    // 4 away from 16, and for 72 the largest one on offer is the closest. The picture keeps its
    // own size.
    const std::pair<int, std::uint32_t> cases[] = { { 36, 32 }, { 72, 48 }, { 20, 16 } };
    for (const auto& [pixelSize, side] : cases) {
        SCOPED_TRACE(pixelSize);
        X11ApplicationRegistry scaled(pixelSize, { applications });
        const auto icon = settledIcon(scaled, sized.owner());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->width, int(side));
        EXPECT_EQ(icon->height, int(side));
        // The property has plain colours, the result has them multiplied by alpha. For side 32 the
        // blue becomes (32 * 128 + 127) / 255 = 16, so the pixel is 0x80000010.
        EXPECT_EQ(icon->pixels.front(), 0x80000000u | ((side * 0x80 + 127) / 255));
        EXPECT_EQ(scaled.runningApplication(plain.owner())->icon(), nullptr);
    }

    // Without a size of its own, the registry draws for 36 points at the screen's scale.
    const double scale = qtTestApplication().primaryScreen()->devicePixelRatio();
    // 40 lies half way between the pictures of 32 and 48. At scale 1 the 36 pixels fall below it
    // and take 32; at scale 2 the 72 pixels take 48.
    const int expected = 36 * scale < 40 ? 32 : 48;
    X11ApplicationRegistry standard;
    const auto icon = settledIcon(standard, sized.owner());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, expected) << "scale " << scale;
}

TEST_F(RegistryTest, EachWindowsIconIsKeptAtTheDrawnSizeHoweverLargeItCame)
{
    // Six windows of 1000 × 1000 icons (4 MB each), more than the worker takes at once: each
    // kept at 36 × 36 pixels.
    std::vector<WindowSpec> specs;
    for (int i = 0; i < 6; ++i) {
        WindowSpec spec { wmClass("icon-huge-" + std::to_string(i), "IconHuge") };
        // The first two words are the width and the height; the million pixels are appended behind
        // them.
        spec.icon = { 1000, 1000 };
        spec.icon.insert(spec.icon.end(), 1000 * 1000, 0xff00ff00u);
        specs.push_back(std::move(spec));
    }
    ForeignWindows huge(specs);
    ASSERT_TRUE(listed(huge.windows()));
    // Hides the registry of the fixture: this one has not read the windows yet, so its first
    // listing meets all six large icons.
    X11ApplicationRegistry registry(36, { applications });
    const auto icon = settledIcon(registry, huge.owner());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 36);
    EXPECT_EQ(icon->height, 36);
    EXPECT_EQ(icon->pixels[18 * 36 + 18], 0xff00ff00u);
}

TEST_F(RegistryTest, IconsComeFromNetWmIconThenTheWmHintsPixmapThenTheDesktopEntry)
{
    const auto themeIcon = applications / "yellow.png";
    QImage yellow(64, 64, QImage::Format_ARGB32);
    yellow.fill(QColor(255, 255, 0));
    ASSERT_TRUE(yellow.save(QString::fromStdString(themeIcon.string())));
    constexpr std::uint16_t side = 16;
    // The pixmap has 24 bits and no alpha; its red 0xff0000 is expected back as the opaque
    // 0xffff0000.
    const auto red = wmHints(iconPixmapHint, display.pixmap(24, side, side, { { { 0, 0, side, side }, 0xff0000 } }), XCB_PIXMAP_NONE);
    std::vector<std::uint32_t> green { side, side };
    green.insert(green.end(), side * side, 0xff00ff00u);

    // Every source has its own colour, so the pixel tells which one was used. In the second row
    // the property announces 64 × 64, which needs 4096 pixels, but holds a single one, so it is
    // passed over and the red pixmap is taken. The last row has a pixmap beyond the budget, which
    // leaves only the entry's yellow icon, drawn at 36.
    const struct {
        const char* what;
        std::vector<std::uint32_t> hints, netWmIcon;
        bool inTheEntry; // its desktop entry names the yellow icon
        int side;
        std::uint32_t pixel;
    } cases[] = {
        { "_NET_WM_ICON comes first", red, green, true, side, 0xff00ff00u },
        { "a _NET_WM_ICON with no whole picture gives way", red, { 64, 64, 0xffffffff }, false, side, 0xffff0000u },
        { "the WM_HINTS pixmap comes before the desktop entry", red, {}, true, side, 0xffff0000u },
        { "the desktop entry comes last", wmHints(iconPixmapHint, oversized, XCB_PIXMAP_NONE), {}, true, 36, 0xffffff00u },
    };
    std::vector<std::unique_ptr<ForeignWindows>> owners;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto windowClass = "Order" + std::to_string(i);
        // The file name equals the window's class, Order0 for the first row, and that is what
        // joins the two; the instance is the same for all rows and could not tell them apart.
        if (cases[i].inTheEntry) {
            data.write("applications/" + windowClass + ".desktop",
                "[Desktop Entry]\nType=Application\nName=" + windowClass + "\nIcon=" + themeIcon.string() + "\n");
        }
        owners.push_back(std::make_unique<ForeignWindows>(std::vector<WindowSpec> { { wmClass("order", windowClass), {}, {}, cases[i].hints, cases[i].netWmIcon } }));
        ASSERT_TRUE(listed(owners.back()->windows())) << cases[i].what;
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const auto icon = settledIcon(registry, owners[i]->owner());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->width, cases[i].side);
        EXPECT_EQ(icon->pixels[std::size_t(icon->width * icon->height / 2)], cases[i].pixel);
    }

    // xeyes gives only a bitmap and its mask: eyes drawn in white and black, clear around them.
    ChildProcess eyes({ "xeyes", "-name", "order-xeyes" });
    ASSERT_TRUE(display.waitForClient("order-xeyes"));
    // Asked for without a wait: this picture is there at the first ask, unlike a theme icon, which
    // the worker has to decode.
    const auto icon = listedEntry(eyes.pid())->icon();
    ASSERT_NE(icon, nullptr);
    // Exactly three values may occur: 0 where the mask is clear, and opaque black and white
    // elsewhere. A mixed shade or a coloured clear pixel would show as a further element.
    EXPECT_EQ(std::set<std::uint32_t>(icon->pixels.begin(), icon->pixels.end()), (std::set<std::uint32_t> { 0, 0xff000000u, 0xffffffffu }));
}

TEST_F(RegistryTest, AnEntryWhoseWindowsWentAwayAnswersNeutrally)
{
    // Both are declared outside the block because they outlive the windows: the entry is
    // questioned after its owner is gone, and the pid is copied as the helper object no longer
    // exists by then.
    RunningApplicationPtr stale;
    pid_t owner = 0;
    {
        ForeignWindows gone({ { wmClass("gone", "Gone") } });
        ASSERT_TRUE(listed(gone.windows()));
        owner = gone.owner();
        stale = registry.runningApplication(owner);
        ASSERT_NE(stale, nullptr);
    }
    ASSERT_TRUE(eventually([&] { return display.clientNamed("gone") == 0; })); // its windows are destroyed
    // What its windows said of themselves (name, icon) stays as it was read; the rest is
    // asked anew.
    EXPECT_EQ(stale->localizedName(), "Gone");
    EXPECT_FALSE(stale->isActive());
    EXPECT_TRUE(stale->isTerminated());
    // With no window left to raise, the call has to report false rather than claim success.
    EXPECT_FALSE(stale->activate(0));
    EXPECT_EQ(stale->processIdentifier(), owner);

    // The errors of those requests leave the connection fit for the next reading.
    auto next = xterm("after-gone", "After");
    ASSERT_TRUE(display.waitForClient("after-gone"));
    EXPECT_EQ(names(AppsService::runningApps(registry, 6)), (Names { "After" }));
}

// A plain TEST, because the fixture opens a display of its own and this case is about having none.
TEST(X11ApplicationRegistry, WithoutADisplayThereAreNoApplications)
{
    // Three ways to have no display: the variable unset, a display number where no server is
    // expected, and a text that is no display name. The cast gives the list a single element type,
    // which a bare nullptr would prevent.
    for (const char* display : { static_cast<const char*>(nullptr), ":4242", "no display at all" }) {
        SCOPED_TRACE(display ? display : "unset");
        ScopedVariable variable("DISPLAY", display);
        // Constructed inside the loop, after DISPLAY has been changed, so that it meets the
        // setting under test.
        X11ApplicationRegistry registry;
        EXPECT_TRUE(registry.runningApplications().empty());
        EXPECT_EQ(registry.runningApplication(::getpid()), nullptr);
        EXPECT_TRUE(AppsService::runningApps(registry, 6).empty());
    }
}

TEST_F(RegistryTest, AChangeShowsAtTheNextListingAndNoChangeAsksTheServerNothing)
{
    // The icon of the second is a WM_HINTS pixmap.
    const auto filled = [&](std::uint32_t pixel) { return display.pixmap(24, 16, 16, { { { 0, 0, 16, 16 }, pixel } }); };
    // Two processes and not one, so that the list has two entries whose order can change with the
    // focus.
    ForeignWindows first({ { wmClass("live-a", "LiveA") } });
    ForeignWindows second({ { wmClass("live-b", "LiveB"), {}, {}, wmHints(iconPixmapHint, filled(0xff0000), XCB_PIXMAP_NONE) } });
    const auto a = first.windows()[0];
    const auto b = second.windows()[0];
    ASSERT_TRUE(listed({ a, b }));
    // The window manager gives the focus to the window mapped last, perhaps a moment later;
    // only then the first is activated.
    ASSERT_TRUE(eventually([&] { return display.activeWindow() == b; }));
    display.activate(a);
    ASSERT_TRUE(eventually([&] { return display.activeWindow() == a; }));
    EXPECT_EQ(names(AppsService::runningApps(registry, 6)), (Names { "LiveA", "LiveB" }));

    // Nothing changed: the listings read memory only.
    const auto asked = registry.repliesAwaited();
    for (int refresh = 0; refresh < 3; ++refresh)
        EXPECT_EQ(names(AppsService::runningApps(registry, 6)), (Names { "LiveA", "LiveB" }));
    // An unchanged count after three listings means that none of them waited for an answer from
    // the server. A listing that asked again would give the same names, so only this count can
    // tell.
    EXPECT_EQ(registry.repliesAwaited(), asked);

    // Its class, which names it, changes.
    const auto renamed = wmClass("live-b", "Renamed");
    xcb_change_property(display.xcb(), XCB_PROP_MODE_REPLACE, b, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, std::uint32_t(renamed.size()), renamed.data());
    // The change goes out on the test's connection, not the registry's. Without the sync it might
    // still lie in the buffer when the listing below runs, and the old name would be right.
    display.sync();
    EXPECT_EQ(names(AppsService::runningApps(registry, 6)), (Names { "LiveA", "Renamed" }));

    // Its icon changes: another WM_HINTS pixmap, then a _NET_WM_ICON, which comes first, then
    // none again.
    std::vector<std::uint32_t> green { 36, 36 };
    green.insert(green.end(), 36 * 36, 0xff00ff00u);
    // The steps build on one another. The first changes nothing and sees the red pixmap from the
    // start; the last takes the green _NET_WM_ICON away, so the blue pixmap of the second step
    // shows again.
    const std::pair<std::function<void()>, std::uint32_t> steps[] = {
        { [] {}, 0xffff0000u },
        { [&] { display.setHints(b, wmHints(iconPixmapHint, filled(0x0000ff), XCB_PIXMAP_NONE)); }, 0xff0000ffu },
        { [&] { display.setIcon(b, green); }, 0xff00ff00u },
        { [&] { display.setIcon(b, {}); }, 0xff0000ffu },
    };
    for (const auto& [change, pixel] : steps) {
        change();
        // The listing is needed for its effect: it makes the registry notice the change and ask
        // for the new icon. Without it the wait below could end at once with nothing under way.
        AppsService::runningApps(registry, 6);
        ASSERT_TRUE(processEventsUntil([&] { return registry.iconsDecoded(); }));
        // LiveA is still active and takes the first place, so the changed window is the second in
        // the list.
        EXPECT_EQ(secondIconCentre(), pixel);
    }

    // The other one becomes active.
    display.activate(b);
    ASSERT_TRUE(eventually([&] { return display.activeWindow() == b; }));
    EXPECT_EQ(names(AppsService::runningApps(registry, 6)), (Names { "Renamed", "LiveA" }));
}

TEST_F(RegistryTest, NetWmIconsDecodeOffTheMainThreadAndTheLastPropertyWins)
{
    // The window's WM_HINTS picture is red: what it shows while its _NET_WM_ICON decodes.
    const auto red = display.pixmap(24, 16, 16, { { { 0, 0, 16, 16 }, 0xff0000 } });
    // Builds a property of one 36 × 36 picture in a single colour: two words for the size and 1296
    // for the pixels.
    const auto square = [](std::uint32_t argb) {
        std::vector<std::uint32_t> words { 36, 36 };
        words.insert(words.end(), 36 * 36, argb);
        return words;
    };
    const auto centre = [](const ImagePtr& icon) { return icon ? std::optional(icon->pixels[std::size_t(icon->width * icon->height / 2)]) : std::nullopt; };
    ForeignWindows window({ { wmClass("net-icon", "NetIcon"), {}, {}, wmHints(iconPixmapHint, red, XCB_PIXMAP_NONE), square(0xff00ff00u) } });
    const auto w = window.windows()[0];
    ASSERT_TRUE(listed({ w }));
    // Called mainly for its effect: a listing is when the registry reads a changed property and
    // passes its picture on for decoding.
    const auto listing = [&] { return AppsService::runningApps(registry, 6).size(); };
    ASSERT_EQ(listing(), 1u);

    // Each step changes the property (and lists the windows, so that it is read) without
    // letting the main loop run: a picture decoded on the worker can only come after it.
    struct Step {
        const char* what;
        std::vector<std::vector<std::uint32_t>> icons; // set in turn, each read by a listing
        std::uint32_t settled;                         // the centre once all is published
    };
    // The first step sets nothing, because the window came with its green icon. In the fourth a
    // white icon is taken away while it may still be decoding; the result must be the red of the
    // hints, so the late white picture has to be dropped.
    const Step steps[] = {
        { "the first reading", {}, 0xff00ff00u },
        { "a changed icon", { square(0xff0000ffu) }, 0xff0000ffu },
        { "a fast succession ends with the last", { square(0xff111111u), square(0xff222222u), square(0xff333333u), square(0xff444444u) }, 0xff444444u },
        { "an icon taken away while the one before decodes", { square(0xffffffffu), {} }, 0xffff0000u },
        { "an icon again", { square(0xff00ffffu) }, 0xff00ffffu },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        for (const auto& icon : step.icons) {
            display.setIcon(w, icon);
            listing();
        }
        const auto apps = AppsService::runningApps(registry, 6);
        ASSERT_EQ(apps.size(), 1u);
        // Red is the colour of the hints, so neither the new picture nor the one settled in the
        // step before is shown: a change of the property puts the old picture aside at once.
        EXPECT_EQ(centre(apps[0].icon), 0xffff0000u) << "the main thread had the picture of the property";
        ASSERT_TRUE(processEventsUntil([&] { return registry.iconsDecoded(); }));
        const auto settled = AppsService::runningApps(registry, 6);
        ASSERT_EQ(settled.size(), 1u);
        EXPECT_EQ(centre(settled[0].icon), step.settled);
    }

    // A window that goes while its icon decodes leaves nothing on its way.
    {
        ForeignWindows going({ { wmClass("net-going", "NetGoing"), {}, {}, {}, square(0xff00ff00u) } });
        ASSERT_TRUE(listed(going.windows()));
        ASSERT_EQ(listing(), 2u);
        // Makes sure that the picture is still on its way when the block ends and the window goes;
        // otherwise the last check of the test would prove nothing.
        EXPECT_FALSE(registry.iconsDecoded());
    }
    ASSERT_TRUE(eventually([&] { return display.clientNamed("net-going") == 0; }));
    // The listing has to come before the check, since that is when the registry notices that the
    // window went and gives its icon up.
    ASSERT_EQ(listing(), 1u);
    EXPECT_TRUE(registry.iconsDecoded()) << "the icon of a window that went was still awaited";
}

TEST_F(RegistryTest, ThemeIconsComeAsSvgOrPngFromTheIconThemeAndNeverFromAFifo)
{
    // A private data folder with a theme that holds one icon only as SVG and one only as PNG.
    data.write("share/icons/hicolor/index.theme",
        "[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps,48x48/apps\n\n"
        "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    data.write("share/icons/hicolor/scalable/apps/tovrinel-vector.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><rect width=\"16\" height=\"16\" fill=\"#ff0000\"/></svg>\n");
    QImage green(48, 48, QImage::Format_ARGB32);
    green.fill(QColor(0, 255, 0));
    ASSERT_TRUE(green.save(QString::fromStdString((data.folder("share/icons/hicolor/48x48/apps") / "tovrinel-bitmap.png").string())));
    // Opening a FIFO for reading waits until someone writes to it, and here nobody does, so a
    // decoder that simply opened it would hang. One is reached by its full path and one by its
    // name in the theme, as the two are found in different ways.
    const auto fifoInTheme = data.path() / "share/icons/hicolor/48x48/apps/tovrinel-fifo.png";
    const auto fifoPath = data.path() / "fifo.png";
    ASSERT_EQ(::mkfifo(fifoInTheme.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(fifoPath.c_str(), 0600), 0);
    // With XDG_DATA_HOME unset the user's data folder is derived from HOME, which also points into
    // the fixture, so icons installed for the real user do not get in.
    ScopedVariable dirs("XDG_DATA_DIRS", (data.path() / "share").c_str()), home("HOME", data.path().c_str()), dataHome("XDG_DATA_HOME", nullptr);

    const struct {
        const char* windowClass;
        std::string icon;
        std::optional<std::uint32_t> centre; // nothing: no icon
    } cases[] = {
        { "VectorApp", "tovrinel-vector", 0xffff0000u },
        { "BitmapApp", "tovrinel-bitmap", 0xff00ff00u },
        { "FifoPath", fifoPath.string(), std::nullopt },
        { "FifoInTheme", "tovrinel-fifo", std::nullopt },
        { "Missing", "tovrinel-nowhere", std::nullopt },
    };
    std::vector<std::unique_ptr<ForeignWindows>> clients;
    for (const auto& c : cases) {
        data.write("applications/" + std::string(c.windowClass) + ".desktop",
            "[Desktop Entry]\nType=Application\nName=" + std::string(c.windowClass) + "\nStartupWMClass=" + c.windowClass + "\nIcon=" + c.icon + "\n");
        clients.push_back(std::make_unique<ForeignWindows>(std::vector<WindowSpec> { iconless(std::string("icon-") + c.windowClass, c.windowClass) }));
        ASSERT_TRUE(listed(clients.back()->windows())) << c.windowClass;
    }
    // Made after the variables were changed; the registry of the fixture was constructed before
    // that, under the earlier environment.
    X11ApplicationRegistry themed(36, { applications });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].windowClass);
        ASSERT_NE(themed.runningApplication(clients[i]->owner()), nullptr);
        const auto icon = publishedIcon(themed, clients[i]->owner());
        // Checks presence first: the FIFO and missing cases must end without an icon, and for them
        // the checks of size and colour are skipped.
        ASSERT_EQ(icon != nullptr, cases[i].centre.has_value());
        if (!icon)
            continue;
        EXPECT_EQ(icon->width, 36);
        EXPECT_EQ(icon->height, 36);
        EXPECT_EQ(icon->pixels[18 * 36 + 18], *cases[i].centre);
    }
}

TEST_F(RegistryTest, AWindowManagerThatRestartsIsFollowed)
{
    ForeignWindows app({ { wmClass("restart-a", "Restarting") } });
    ASSERT_TRUE(listed(app.windows()));
    ASSERT_EQ(names(AppsService::runningApps(registry, 6)), (Names { "Restarting" }));
    // openbox runs itself anew in place: it drops its list and writes it again.
    ASSERT_EQ(QProcess::execute(QStringLiteral("openbox"), { QStringLiteral("--restart") }), 0);
    // The old list may still be standing when this is asked, so it does not prove that the restart
    // is over. The next wait therefore lists again and again until the registry has the
    // application.
    ASSERT_TRUE(eventually([&] { return display.manages(app.windows()); }));
    ASSERT_TRUE(eventually([&] { return names(AppsService::runningApps(registry, 6)) == Names { "Restarting" }; }));
    // A window that comes after the restart is followed as well.
    ForeignWindows later({ { wmClass("restart-b", "Later") } });
    ASSERT_TRUE(listed(later.windows()));
    // A registry that had stopped watching when the list was dropped would stay at one application
    // here, even though the first is still shown.
    EXPECT_TRUE(eventually([&] { return AppsService::runningApps(registry, 6).size() == 2; }));
}
