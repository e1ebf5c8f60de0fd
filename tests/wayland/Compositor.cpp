/*
 * Gives the tests one interface for pointer, focus and screenshots on sway, KWin and mutter.
 * Compositor::current() chooses the implementation from the environment on its first call and
 * keeps it for the rest of the process. Sway and KWin share a Wayland virtual pointer, while
 * mutter is driven by commands against its host X display. Screenshots come back as a QImage, null
 * on failure, which isBlack() and isLight() then sample.
 */
#include "tests/wayland/Compositor.h"

#include "plasma-window-management-client.h"
#include "platform/wayland/PlasmaWindows.h"
#include "tests/wayland/Sway.h"

#include <QColor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tovrinel::test {

// Blocks until the command closes its output. The exit status is dropped, so a command that fails
// and one that prints nothing both give an empty array. The text is run by a shell, so callers
// must quote their arguments.
QByteArray shellOutput(const std::string& shell)
{
    QByteArray out;
    if (FILE* pipe = ::popen(shell.c_str(), "r")) {
        char chunk[65536];
        std::size_t read;
        // Appends by count and not as a C string, so the zero bytes in a PNG survive.
        while ((read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            out.append(chunk, qsizetype(read));
        ::pclose(pipe);
    }
    return out;
}

namespace {

// The virtual pointer's compositors.
class NativeCompositor : public Compositor {
public:
    bool pointerReady() const override { return pointer_.isReady(); }
    void moveTo(int x, int y) override { pointer_.moveTo(x, y); }
    void click(int x, int y, VirtualPointer::Button button) override { pointer_.click(x, y, button); }
    void setLayout(int width, int height) override { pointer_.setLayout(width, height); }

private:
    // The layout size assumed until setLayout() is called. Absolute positions are sent relative to
    // it, so it has to match the real layout.
    VirtualPointer pointer_ { 1440, 900 };
};

class SwayCompositor : public NativeCompositor {
public:
    std::vector<std::string> lightWindow(const std::string& appId) const override
    {
        // The background f0f0f0 is 240 in each channel, above the 200 that isLight() asks for.
        return { "foot", "--app-id=" + appId, "-o", "colors.background=f0f0f0" };
    }
    std::string name() const override { return "sway"; }
    QImage screenshot() override { return Sway::screenshot(); }
    std::string focusedAppId() override { return Sway::focusedAppId(); }
    bool focus(const std::string& appId) override
    {
        // An empty tree means that swaymsg gave no usable answer, so no command is tried. The app
        // id stands inside a quoted sway criterion and must not hold a double quote.
        return !Sway::tree().isEmpty() && Sway::command("[app_id=\"" + appId + "\"] focus");
    }
    void beginCase(const std::string& name) override { Sway::command("workspace " + name); }
};

// KWin tells its windows, and takes activations, through its window list (which the harness
// lets the tests read), and draws pictures of the screen through its screenshot service.
class KWinCompositor : public NativeCompositor {
public:
    KWinCompositor()
    {
        display_ = wl_display_connect(nullptr);
        if (!display_)
            return;
        // Static because libwayland keeps the pointer to the listener rather than a copy.
        static constexpr wl_registry_listener listener {
            [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
                // The data pointer is the address of manager_, filled in when the global is
                // announced. The version is capped at 16, and at what the compositor offers, since
                // binding above that is a protocol error.
                if (std::strcmp(interface, org_kde_plasma_window_management_interface.name) == 0)
                    *static_cast<org_kde_plasma_window_management**>(data) = static_cast<org_kde_plasma_window_management*>(
                        wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface, std::min(version, 16u)));
            },
            [](void*, wl_registry*, std::uint32_t) {},
        };
        wl_registry* registry = wl_display_get_registry(display_);
        wl_registry_add_listener(registry, &listener, &manager_);
        // Globals arrive as events, so manager_ is set only once this round trip has dispatched
        // them.
        wl_display_roundtrip(display_);
        wl_registry_destroy(registry);
        windows_ = std::make_unique<PlasmaWindows>(manager_);
    }
    ~KWinCompositor() override
    {
        // The window list goes first and the connection last, because the proxies belong to the
        // connection. Left to the member's own destructor, windows_ would be destroyed after the
        // disconnect.
        windows_.reset();
        if (manager_)
            org_kde_plasma_window_management_destroy(manager_);
        if (display_)
            wl_display_disconnect(display_);
    }

    std::string name() const override { return "kwin"; }

    std::string focusedAppId() override
    {
        update();
        for (const auto* window : windows_->toplevels()) {
            if (window->activated)
                return window->appId;
        }
        return {};
    }

    bool focus(const std::string& appId) override
    {
        if (focusedAppId() == appId)
            return true;
        // The activation is only a request. The focusedAppId() call below makes its round trips
        // first, so the result tells whether the window really became active.
        if (!windows_->activate(appId))
            return false;
        return focusedAppId() == appId;
    }

    QImage screenshot() override
    {
        int fds[2];
        // Close-on-exec keeps child processes from inheriting the write end, which would hold the
        // pipe open and keep the read loop from seeing its end.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        QDBusReply<QVariantMap> reply;
        {
            // The message holds a copy of the pipe's end until it goes; only then can the
            // picture's end be read.
            QDBusMessage call = QDBusMessage::createMethodCall(
                "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace");
            // QDBusUnixFileDescriptor duplicates the descriptor, so this process's own write end
            // can be closed at once.
            call << QVariantMap { { "native-resolution", true } } << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
            ::close(fds[1]);
            reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        }
        QByteArray data;
        char chunk[65536];
        ssize_t read;
        // Reads until every write end is closed. After a failed call the loop is skipped.
        while (reply.isValid() && (read = ::read(fds[0], chunk, sizeof chunk)) > 0)
            data.append(chunk, qsizetype(read));
        ::close(fds[0]);
        if (!reply.isValid())
            return {};
        const QVariantMap results = reply.value();
        const int width = results.value("width").toInt(), height = results.value("height").toInt();
        const int stride = results.value("stride").toInt();
        const auto format = QImage::Format(results.value("format").toInt());
        // Guards the QImage below, which reads stride × height bytes from the buffer: 5760 × 900 =
        // 5,184,000 for 1440 × 900 at four bytes a pixel. The product is taken as qsizetype so
        // that it cannot overflow an int.
        if (width <= 0 || height <= 0 || stride <= 0 || data.size() < qsizetype(stride) * height)
            return {};
        return QImage(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, format).convertToFormat(QImage::Format_RGB32);
    }

private:
    // Two round trips: windows announced in the first are described in the second.
    void update()
    {
        if (display_) {
            wl_display_roundtrip(display_);
            wl_display_roundtrip(display_);
        }
    }

    wl_display* display_ = nullptr;
    org_kde_plasma_window_management* manager_ = nullptr;
    std::unique_ptr<PlasmaWindows> windows_;
};

// Mutter nested in an Xvfb: its pointer is that X server's, moved through XTest, and what it
// shows is the picture of that server's screen. Mutter tells no client its windows, so the
// pictures that follow wait for them instead.
class MutterCompositor : public Compositor {
public:
    // A std::string cannot be made from a null pointer, so an unset variable becomes an empty
    // string, which pointerReady() reports as no pointer.
    MutterCompositor()
        : host_(std::getenv("TOVRINEL_HOST_DISPLAY") ? std::getenv("TOVRINEL_HOST_DISPLAY") : "")
    {
    }
    std::string name() const override { return "mutter"; }
    bool pointerReady() const override { return !host_.empty(); }
    void moveTo(int x, int y) override { xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)); }
    void click(int x, int y, VirtualPointer::Button button) override
    {
        // Moving and clicking in one xdotool run keeps them in order. X numbers the left button 1
        // and the right 3; any button other than left is sent as 3.
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " + (button == VirtualPointer::left ? "1" : "3"));
    }
    QImage screenshot() override
    {
        return QImage::fromData(shellOutput("import -display " + host_ + " -window root png:- 2>/dev/null"), "PNG");
    }
    std::string focusedAppId() override { return {}; }
    bool focus(const std::string&) override { return true; }

private:
    void xdotool(const std::string& arguments) { shellOutput("DISPLAY=" + host_ + " xdotool " + arguments + " 2>/dev/null"); }

    std::string host_;
};

} // namespace

std::vector<std::string> Compositor::lightWindow(const std::string& appId) const
{
    return { TOVRINEL_BIN_DIR "/tovrinel-test-window", appId };
}

Compositor& Compositor::current()
{
    // Qt's bus connection wants an application object.
    static int argc = 1;
    // Qt keeps references to argc and argv for as long as the application lives, so they are
    // static, and writable because it takes a char**.
    static char name[] = "wayland_tests";
    static char* argv[] = { name, nullptr };
    // Made only when the test program has no application yet. It is never deleted, so it is still
    // there when the static compositor is destroyed at exit.
    static QCoreApplication* application = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
    static const std::unique_ptr<Compositor> compositor = [] () -> std::unique_ptr<Compositor> {
        const char* named = std::getenv("TOVRINEL_COMPOSITOR");
        // Unset, or any name other than the two below, means sway.
        const std::string which = named ? named : "sway";
        if (which == "kwin")
            return std::make_unique<KWinCompositor>();
        if (which == "mutter")
            return std::make_unique<MutterCompositor>();
        return std::make_unique<SwayCompositor>();
    }();
    return *compositor;
}

// A point outside the picture is neither black nor light, so a failed screenshot satisfies neither
// check.
bool isBlack(const QImage& shot, int x, int y)
{
    if (!shot.valid(x, y))
        return false;
    const QColor c = shot.pixelColor(x, y);
    return c.red() < 12 && c.green() < 12 && c.blue() < 12;
}

bool isLight(const QImage& shot, int x, int y)
{
    if (!shot.valid(x, y))
        return false;
    const QColor c = shot.pixelColor(x, y);
    // Every channel must pass, so a strong single colour such as pure red is not light.
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

} // namespace tovrinel::test
