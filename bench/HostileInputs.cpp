#include "bench/HostileInputs.h"

#include "bench/ProgramRun.h"
#include "bench/ShownIsland.h"
#include "tests/support/XConnection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <string_view>

namespace tovrinel::bench {

namespace {

const QString faultyName = QStringLiteral("org.mpris.MediaPlayer2.benchfault");
const QString loopingTheme = QStringLiteral("tovrinel-bench-loop");

QTemporaryDir& folder()
{
    static auto* made = new QTemporaryDir(); // made once for the run, never torn down
    return *made;
}

// A file of the run's folder, written on first use. The large ones are written in pieces: the
// bench hosts the island, and a file's contents held whole here would count in the row's peak.
QString hostileFile(const QString& name, const std::function<void(QFile&)>& write)
{
    const QString path = folder().filePath(name);
    if (!QFile::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        write(file);
    }
    return path;
}

QString hostileFile(const QString& name, const QByteArray& contents)
{
    return hostileFile(name, [&](QFile& file) { file.write(contents); });
}

// An SVG of that many bytes or a little more, every element a path to draw.
std::function<void(QFile&)> heavySvg(qsizetype bytes)
{
    return [bytes](QFile& file) {
        qint64 written = file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">");
        for (int i = 0; written < bytes; ++i)
            written += file.write("<path d=\"M0 0L1000 " + QByteArray::number(i % 1000) + "\" stroke=\"red\"/>");
        file.write("</svg>");
    };
}

// A player argument, with the hostile inputs named by their placeholders made real.
QStringList argument(const char* text)
{
    const QString plain = QString::fromUtf8(text);
    if (plain == QLatin1String("{long-title}"))
        return { QString(120000, QLatin1Char('t')) };
    if (plain == QLatin1String("{megabyte-title}")) {
        // Beyond what one command-line argument may hold: the player reads it from a file.
        QByteArray title;
        while (title.size() < 1000000)
            title += "A title of a megabyte ";
        return { QStringLiteral("--title-file"), hostileFile(QStringLiteral("megabyte-title.txt"), title) };
    }
    if (plain == QLatin1String("{lying-png}")) {
        QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489");
        png += QByteArray::fromHex("7ffffff074455874") + QByteArray(64, 'k');
        return { QStringLiteral("file://") + hostileFile(QStringLiteral("lying.png"), png) };
    }
    if (plain == QLatin1String("{heavy-svg}")) {
        // About 200 000 paths.
        return { QStringLiteral("file://") + hostileFile(QStringLiteral("heavy.svg"), heavySvg(8700000)) };
    }
    if (plain == QLatin1String("{many-blocks-title}")) {
        QString text;
        for (char32_t c = 0x101; text.size() < 600 && c < 0x30000; c += 0x80) {
            if ((c < 0xD800 || c >= 0xE000) && QChar::category(c) != QChar::Other_NotAssigned)
                text += QString::fromUcs4(&c, 1);
        }
        return { text };
    }
    if (plain == QLatin1String("{mixed-scripts-title}")) {
        const char32_t starts[] = { 0x41, 0x3b1, 0x430, 0x5d0, 0x627, 0x915, 0x995, 0xe01, 0x10d0, 0x3042, 0x4e00, 0xac00, 0x1200, 0xb95, 0xc15 };
        QString text;
        for (int i = 0; text.size() < 3000; ++i) {
            const char32_t c = starts[i % 15] + char32_t((i / 15) % 20);
            text += QString::fromUcs4(&c, 1);
        }
        return { text };
    }
    if (plain == QLatin1String("{huge-data-url}")) {
        // 40 MB, beyond what one command-line argument may hold: the player reads it from a file.
        return { QStringLiteral("--art-url-file"), hostileFile(QStringLiteral("huge-data-url.txt"), [](QFile& file) {
                    file.write("data:image/png;base64,");
                    const QByteArray megabyte(1000000, 'A');
                    for (int i = 0; i < 40; ++i)
                        file.write(megabyte);
                }) };
    }
    return { plain };
}

// Processes the bench started, killed and reaped with the object.
class Processes : public AppliedInput {
public:
    ~Processes() override { Processes::end(); }
    void end() override
    {
        for (auto& process : processes_) {
            process->kill();
            process->waitForFinished();
        }
        processes_.clear();
    }

protected:
    std::vector<std::unique_ptr<QProcess>> processes_;
};

class RunningPlayer : public Processes {
public:
    bool start(const std::vector<const char*>& playerArguments)
    {
        QStringList arguments { QStringLiteral("--bus-name"), faultyName, QStringLiteral("--status"), QStringLiteral("Playing"), QStringLiteral("--title"), QStringLiteral("Stuck") };
        for (const char* text : playerArguments)
            arguments << argument(text);
        auto& player = *processes_.emplace_back(std::make_unique<QProcess>());
        player.start(QString::fromStdString(besideBenchmark("tovrinel-test-player")), arguments);
        auto* bus = QDBusConnection::sessionBus().interface();
        runEvents(10, [&] { return bus->isServiceRegistered(faultyName).value(); });
        // Whether it came, asked now: a player that leaves when called may be gone soon after.
        const bool came = bus->isServiceRegistered(faultyName).value();
        runEvents(0.5); // time for the island to hear of it
        return came;
    }
    std::optional<double> readerPeakMiB() override
    {
        QProcess reader;
        reader.start(QString::fromStdString(besideBenchmark("tovrinel-bench-bus-reader")), { faultyName });
        // Waited for with the loop running, so that the island takes its signals meanwhile.
        runEvents(10, [&] { return reader.state() == QProcess::NotRunning; });
        if (reader.state() != QProcess::NotRunning || reader.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        bool read = false;
        const double kib = reader.readAllStandardOutput().trimmed().toDouble(&read);
        return read ? std::optional(kib / 1024) : std::nullopt;
    }
};

// How many windows the window manager lists whose WM_CLASS instance is that name.
int listedWindowsOf(const test::XConnection& x, std::string_view instance)
{
    auto* list = xcb_get_property_reply(x, xcb_get_property(x, 0, x.root(), x.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1 << 16), nullptr);
    if (!list)
        return 0;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
    const int count = xcb_get_property_value_length(list) / 4;
    std::vector<xcb_get_property_cookie_t> asked;
    for (int i = 0; i < count; ++i)
        asked.push_back(xcb_get_property(x, 0, windows[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64));
    std::free(list);
    int found = 0;
    for (const auto cookie : asked) {
        if (auto* wmClass = xcb_get_property_reply(x, cookie, nullptr)) {
            const std::string_view value(static_cast<const char*>(xcb_get_property_value(wmClass)), size_t(xcb_get_property_value_length(wmClass)));
            found += value.substr(0, value.find('\0')) == instance;
            std::free(wmClass);
        }
    }
    return found;
}

// The event loop run until done(), which is asked at least every 20 ms: for what the bench
// waits on without an event of its own.
void runEventsAsking(double seconds, const std::function<bool()>& done)
{
    QTimer ask;
    ask.start(20);
    runEvents(seconds, done);
}

class RunningWindows : public Processes {
public:
    explicit RunningWindows(std::string windowClass) : class_(std::move(windowClass)) { }

    bool start(int processes, int windowsEach, int iconSide)
    {
        for (int i = 0; i < processes; ++i) {
            auto& process = *processes_.emplace_back(std::make_unique<QProcess>());
            process.start(QString::fromStdString(besideBenchmark("tovrinel-test-x-windows")),
                { QString::fromStdString(class_), QStringLiteral("--windows"), QString::number(windowsEach), QStringLiteral("--icon-side"), QString::number(iconSide) });
        }
        const auto allReady = [&] {
            return std::all_of(processes_.begin(), processes_.end(), [](const auto& p) { return p->canReadLine(); });
        };
        runEvents(60, allReady);
        // Then taken on by the window manager, which lists them.
        runEventsAsking(30, [&] { return listedWindowsOf(x_, class_) >= processes * windowsEach; });
        runEvents(0.5); // time for the island to hear of them
        return allReady() && listedWindowsOf(x_, class_) >= processes * windowsEach;
    }

    void end() override
    {
        Processes::end();
        runEventsAsking(30, [&] { return listedWindowsOf(x_, class_) == 0; });
    }

private:
    std::string class_;
    test::XConnection x_;
};

class ScreenBursts : public AppliedInput {
public:
    ~ScreenBursts() override { ScreenBursts::end(); }

    bool start()
    {
        // A second mode for the screen, as the e2e tests add it; already there after the first run.
        QProcess::execute(QStringLiteral("sh"), { QStringLiteral("-c"),
            QStringLiteral("xrandr --newmode 1024x768_bench 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync 2>/dev/null; "
                           "xrandr --addmode screen 1024x768_bench 2>/dev/null") });
        burst_.start(QStringLiteral("sh"), { QStringLiteral("-c"),
            QStringLiteral("for i in $(seq 20); do xrandr --output screen --mode 1024x768_bench; sleep 0.025; "
                           "xrandr --output screen --mode 1440x900; sleep 0.025; done; "
                           "for i in $(seq 20); do xrandr --setmonitor '*M1' 800/200x600/150+600+200 none; sleep 0.025; "
                           "xrandr --delmonitor M1; sleep 0.025; done") });
        return burst_.waitForStarted();
    }

    void end() override
    {
        if (burst_.state() != QProcess::NotRunning)
            runEvents(60, [&] { return burst_.state() == QProcess::NotRunning; });
    }

private:
    QProcess burst_;
};

template <typename Applied>
std::unique_ptr<AppliedInput> startedOrNull(std::unique_ptr<Applied> input, bool started, std::string& problem, const char* why)
{
    if (started)
        return input;
    problem = why;
    return nullptr;
}

} // namespace

Input player(std::vector<const char*> arguments)
{
    return [arguments](std::string& problem) {
        auto input = std::make_unique<RunningPlayer>();
        const bool started = input->start(arguments);
        return startedOrNull(std::move(input), started, problem, "the test player did not come on the bus");
    };
}

Input windows(const char* windowClass, int processes, int windowsEach, int iconSide)
{
    return [=](std::string& problem) {
        auto input = std::make_unique<RunningWindows>(windowClass);
        const bool started = input->start(processes, windowsEach, iconSide);
        return startedOrNull(std::move(input), started, problem, "the test windows did not all come to the window manager's list");
    };
}

Input screenBursts()
{
    return [](std::string& problem) {
        auto input = std::make_unique<ScreenBursts>();
        const bool started = input->start();
        return startedOrNull(std::move(input), started, problem, "cannot run xrandr's bursts");
    };
}

BenchDataScope::BenchDataScope()
{
    // A theme that inherits itself and one that it and itself inherit: each lookup of a name
    // found nowhere walks into both loops.
    const QByteArray index = "[Icon Theme]\nName=Loop\nInherits=%1\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Threshold\n";
    hostileFile(QStringLiteral("data/icons/") + loopingTheme + QStringLiteral("/index.theme"),
        QByteArray(index).replace("%1", "tovrinel-bench-loop,tovrinel-bench-cycle,tovrinel-bench-loop"));
    hostileFile(QStringLiteral("data/icons/tovrinel-bench-cycle/index.theme"), QByteArray(index).replace("%1", "tovrinel-bench-loop,tovrinel-bench-cycle"));
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Bench\nExec=true\nIcon=%1\n";
    hostileFile(QStringLiteral("data/applications/%1.desktop").arg(QLatin1String(loopingThemeEntry)), QByteArray(entry).replace("%1", "tovrinel-bench-nowhere"));
    // Under the icon files' budget of 4 MiB, so that it is read and drawn.
    const QString svg = hostileFile(QStringLiteral("heavy-icon.svg"), heavySvg(3900000));
    hostileFile(QStringLiteral("data/applications/%1.desktop").arg(QLatin1String(heavySvgIconEntry)), QByteArray(entry).replace("%1", svg.toUtf8()));

    const char* dirs = std::getenv("XDG_DATA_DIRS");
    hadDataDirs_ = dirs != nullptr;
    dataDirs_ = dirs ? dirs : "";
    const std::string ours = folder().filePath(QStringLiteral("data")).toStdString() + ":" + (dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
    ::setenv("XDG_DATA_DIRS", ours.c_str(), 1);
    themeName_ = QIcon::themeName().toStdString();
    QIcon::setThemeName(loopingTheme);
}

BenchDataScope::~BenchDataScope()
{
    if (hadDataDirs_)
        ::setenv("XDG_DATA_DIRS", dataDirs_.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_DIRS");
    QIcon::setThemeName(QString::fromStdString(themeName_));
}

} // namespace tovrinel::bench
