// Process entry and the application delegate.
#include "app/CommandLine.h"
#include "app/NotchPanelController.h"
#include "app/PanelBackend.h"
#include "app/wayland/WaylandSurface.h"
#include "app/x11/X11Surface.h"
#include "core/model/DisplayTexts.h"
#include "platform/a11y/QtAccessibilitySwitch.h"
#include "platform/fontconfig/WebFonts.h"
#include "platform/linux/FreedMemory.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandDisplayClaim.h"
#include "platform/x11/X11ScreenClaim.h"
#include "platform/xdg/AutostartEntry.h"
#include "platform/xdg/DesktopEntryIndex.h"

#include <QApplication>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace tovrinel {

// Makes the one panel controller once launching has finished and keeps it for the run.
class AppDelegate {
public:
    AppDelegate(std::unique_ptr<WaylandConnection> wayland, LinuxPorts::HeadStart start)
        : wayland_(std::move(wayland))
        , start_(std::move(start))
    {
    }

    void applicationDidFinishLaunching()
    {
        panelController_ = std::make_unique<NotchPanelController>(std::move(start_), [this](LinuxPorts& platform) -> std::unique_ptr<PanelSurface> {
            if (wayland_)
                return std::make_unique<WaylandSurface>(std::move(wayland_), platform);
            return std::make_unique<X11Surface>(platform);
        });
        panelController_->show();
        // Qt first asks fontconfig as it lays out the first frame's text, on a later turn:
        // the configuration it then finds is read here, after the placement line.
        WebFonts::leaveAside();
    }

    // Closing windows never ends the process; only the island's quit item does.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

private:
    std::unique_ptr<WaylandConnection> wayland_; // the Wayland surface's, until it is made
    LinuxPorts::HeadStart start_;                 // the platform's, until it is made
    std::unique_ptr<NotchPanelController> panelController_;
};

// Writes or removes the user's autostart entry for this very program file.
int switchAutostart(bool on)
{
    const AutostartEntry entry(TOVRINEL_APP_ID);
    std::optional<std::string> failed;
    if (on) {
        char program[PATH_MAX] = {};
        const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
        // A program file replaced while it runs reads as "PATH (deleted)": no entry for that.
        if (length > 0 && ::access(program, X_OK) == 0)
            failed = entry.write(program);
        else
            failed = "cannot find the file of this program";
    } else {
        failed = entry.remove();
    }
    if (failed) {
        std::fprintf(stderr, "tovrinel: %s\n", failed->c_str());
        return 1;
    }
    return 0;
}

// What start-up waits for from other processes, and what the first refresh would read for
// the first time, made on a thread of its own while Qt starts.
struct SideStart {
    std::optional<X11ScreenClaim> claim;               // on X11: one island per screen
    std::shared_ptr<DesktopEntryIndex> applications;   // on X11: read once already
};

SideStart startOnTheSide(bool onX11)
{
    SideStart started;
    if (onX11)
        started.claim = X11ScreenClaim::claim("TOVRINEL");
    // ICU reads its locale and zone data the first time a date is formatted.
    DisplayTexts::DateFormatter(DisplayTexts::calendarDate).format(std::chrono::system_clock::now());
    if (onX11) {
        started.applications = std::make_shared<DesktopEntryIndex>(DesktopEntryIndex::standardFolders());
        started.applications->refreshIfChanged();
    }
    return started;
}

// Qt ends the process with an abort, and a core dump, when it cannot open the display; an
// island with no display to show on says so and exits with status 1 instead. Everything else
// goes to Qt's own output.
QtMessageHandler qtOutput = nullptr;

void exitWhenQtCannotStart(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        qtOutput(type, context, message);
        return;
    }
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        std::fprintf(stderr, "tovrinel: cannot open the X display \"%s\"\n", display);
    else
        std::fprintf(stderr, "tovrinel: no display to show the island on: neither WAYLAND_DISPLAY nor DISPLAY is set\n");
    std::_Exit(1);
}

// Qt's Wayland plugin ends the process when its connection to the compositor breaks, after
// this warning: the island says why first, as it does when its own connection notices.
void sayWhyQtEnds(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The Wayland connection")))
        WaylandSurface::sayConnectionLost();
    qtOutput(type, context, message);
}

} // namespace tovrinel

int main(int argc, char** argv)
{
    using tovrinel::CommandLine;
    const CommandLine command = CommandLine::parse(argc, argv);
    switch (command.action) {
    case CommandLine::Action::usageError:
        std::fprintf(stderr, "tovrinel: %s\n%s", command.problem.c_str(), CommandLine::usage().c_str());
        return 2;
    case CommandLine::Action::showHelp:
        std::fputs(CommandLine::usage().c_str(), stdout);
        return 0;
    case CommandLine::Action::showVersion:
        std::printf("tovrinel %s\n", TOVRINEL_VERSION);
        return 0;
    case CommandLine::Action::autostartOn:
    case CommandLine::Action::autostartOff:
        return tovrinel::switchAutostart(command.action == CommandLine::Action::autostartOn);
    case CommandLine::Action::runIsland:
        break;
    }
    tovrinel::FreedMemory::shareOneArena(); // before the first thread

    auto backend = tovrinel::PanelBackend::choose(std::getenv("TOVRINEL_BACKEND"), std::getenv("WAYLAND_DISPLAY"));
    if (!backend.problem.empty()) {
        std::fprintf(stderr, "tovrinel: %s\n", backend.problem.c_str());
        return 1;
    }
    // One island per display whatever the backend: wherever there is a Wayland display, the
    // island takes its lock, on the layer surface or on the X server through XWayland alike;
    // on X it claims its X screen as well (below).
    std::optional<tovrinel::WaylandDisplayClaim> waylandClaim;
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    if (backend.wayland || (waylandDisplay && *waylandDisplay)) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string display = waylandDisplay && *waylandDisplay ? waylandDisplay : "wayland-0";
        waylandClaim.emplace(tovrinel::WaylandDisplayClaim::claim(runtime ? runtime : "", display));
        if (waylandClaim->result() == tovrinel::WaylandDisplayClaim::Result::heldByAnother) {
            std::fprintf(stderr, "tovrinel: an island already runs on Wayland display %s", display.c_str());
            if (waylandClaim->holder())
                std::fprintf(stderr, " (process %u)", unsigned(*waylandClaim->holder()));
            std::fprintf(stderr, "; not starting another\n");
            return 0;
        }
    }
    // The Wayland panel paints with Qt but shows no Qt window: Qt runs on its Wayland plugin
    // only for the accessibility bridge that plugin has, on a connection of its own, and
    // without that plugin offscreen, with no screen reader served. The X11 panel is an X
    // window, which Qt, wherever WAYLAND_DISPLAY is set, would otherwise make on its Wayland
    // plugin.
    qputenv("QT_QPA_PLATFORM", backend.wayland ? "wayland;offscreen" : "xcb");

    // Made while Qt starts: the answers of the X server and the bus, and what the first
    // refresh would otherwise read for the first time.
    auto side = std::async(std::launch::async, tovrinel::startOnTheSide, backend.wayland == nullptr);

    // Qt is given no options to read: the ones above are the program's, and the island takes none.
    int qtArgc = 1;
    char name[] = "tovrinel";
    char* qtArgv[] = { name, nullptr };
    tovrinel::qtOutput = qInstallMessageHandler(tovrinel::exitWhenQtCannotStart);
    QApplication app(qtArgc, qtArgv);
    qInstallMessageHandler(backend.wayland ? tovrinel::sayWhyQtEnds : tovrinel::qtOutput);
    // Qt's painter splits large fills over its thread pool, a thread a core by default; the
    // island's fills are small, and one helper thread is all it keeps, and only while it
    // draws: the island rests far longer than it moves.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(2000);
    tovrinel::SideStart started = side.get();
    // Qt's own accessibility bridge would wait on a silent bus: the island's serves instead.
    tovrinel::QtAccessibilitySwitch::keepQtBridgeOffTheBus();
    const std::optional<tovrinel::X11ScreenClaim>& claim = started.claim;
    if (claim && claim->result() == tovrinel::X11ScreenClaim::Result::heldByAnother) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "tovrinel: an island already runs on display %s", display ? display : "");
        if (claim->holder())
            std::fprintf(stderr, " (process %u)", unsigned(*claim->holder()));
        std::fprintf(stderr, "; not starting another\n");
        return 0;
    }

    // No taskbar or pager entry comes from the panel's own window hints.
    tovrinel::AppDelegate delegate(std::move(backend.wayland), { claim ? claim->connection() : nullptr, std::move(started.applications) });
    app.setQuitOnLastWindowClosed(tovrinel::AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    // Launching has finished once the event loop runs.
    QTimer::singleShot(0, &app, [&delegate] { delegate.applicationDidFinishLaunching(); });
    // 0 once quit; 1 when the Wayland compositor went away.
    return app.exec();
}
