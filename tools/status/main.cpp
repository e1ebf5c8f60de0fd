// tovrinel-status: one reading of everything the island shows, through the island's own code
// paths, printed as one JSON object. For when the island shows something unexpected. Without
// an X display it leaves the applications out, says so on standard error and prints the rest.
// Neither a silent session bus nor a silent player holds it up.
#include "core/services/BatteryService.h"
#include "core/model/DisplayTexts.h"
#include "core/model/IslandModel.h"
#include "core/services/SystemMetricsService.h"
#include "platform/LinuxPorts.h"
#include "tools/status/JsonWriter.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <variant>

using namespace tovrinel;

namespace {

// The processor is measured over this long, as the island measures it between two refreshes.
constexpr int cpuIntervalMilliseconds = 500;
// The longest the desktop is given to tell what it has (the bus answering, players answering
// their first reading); a silent bus or player is then left out rather than waited for. The
// processor's half second lies within it, and a player that answers at all does so well
// within it.
constexpr int settleMilliseconds = 1000;

// Exit statuses, as the man page states them: a reading printed is a success, with or
// without a display.
constexpr int success = 0;
constexpr int notWritten = 1;
constexpr int wrongUsage = 2;

const char* const usage = "Usage: tovrinel-status [--help | --version]\n"
                          "Prints what the Tovrinel island would show now as one JSON object: what is\n"
                          "playing, processor and memory load, the battery, the running applications\n"
                          "and the display texts.\n"
                          "\n"
                          "  -h, --help  show this help and exit\n"
                          "  --version   show the version and exit\n"
                          "\n"
                          "See tovrinel-status(1) for more.\n";

enum class Request {
    reading,
    help,
    version,
};

// What the command line asks for, or what is wrong with it.
std::variant<Request, QString> request(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({ help, version });
    if (!parser.parse(arguments))
        return parser.errorText();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
    if (parser.optionNames().size() > 1)
        return QStringLiteral("too many arguments");
    if (parser.isSet(help))
        return Request::help;
    return parser.isSet(version) ? Request::version : Request::reading;
}

// Runs the event loop for at least minimum and until done() holds or maximum has passed.
template <class Done>
void runEventsFor(int minimum, int maximum, Done done)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (clock.elapsed() >= maximum || (clock.elapsed() >= minimum && done()))
            loop.quit();
    });
    tick.start(10);
    loop.exec();
}

// Qt 6.4 looks for a Flatpak marker in the runtime folder as its GUI starts (later versions
// look at /.flatpak-info) and, when XDG_RUNTIME_DIR is not set, says on standard error which
// folder it uses instead. The tool keeps nothing in a runtime folder, so that note is about
// no part of its reading; every other message of the toolkit goes out as ever.
QtMessageHandler toolkitOutput = nullptr;

void withoutTheRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    toolkitOutput(type, context, message);
}

bool displayReachable()
{
    if (!std::getenv("DISPLAY"))
        return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return reachable;
}

void writeMedia(JsonWriter& json, const MediaSnapshot& media)
{
    json.beginObject();
    json.key("hasSession");
    json.value(media.hasSession);
    json.key("title");
    json.value(media.title);
    json.key("artist");
    json.value(media.artist);
    json.key("isPlaying");
    json.value(media.isPlaying);
    json.key("artwork");
    if (media.artwork) {
        json.beginObject();
        json.key("width");
        json.value(media.artwork->width);
        json.key("height");
        json.value(media.artwork->height);
        json.endObject();
    } else {
        json.null();
    }
    json.endObject();
}

void writeBattery(JsonWriter& json, const BatterySnapshot& battery)
{
    json.beginObject();
    json.key("percent");
    if (battery.percent)
        json.value(static_cast<long long>(*battery.percent));
    else
        json.null();
    json.key("isCharging");
    json.value(battery.isCharging);
    json.endObject();
}

void writeApps(JsonWriter& json, const std::vector<AppInfo>& apps)
{
    json.beginArray();
    for (const auto& app : apps) {
        json.beginObject();
        json.key("id");
        json.value(app.id);
        json.key("name");
        json.value(app.name);
        json.key("hasIcon");
        json.value(app.icon != nullptr);
        json.endObject();
    }
    json.endArray();
}

} // namespace

int main(int argc, char** argv)
{
    const auto asked = request(argc, argv);
    if (const auto* problem = std::get_if<QString>(&asked)) {
        std::fprintf(stderr, "tovrinel-status: %s\n%s", qPrintable(*problem), usage);
        return wrongUsage;
    }
    if (std::get<Request>(asked) == Request::help) {
        std::fputs(usage, stdout);
        return success;
    }
    if (std::get<Request>(asked) == Request::version) {
        std::printf("tovrinel-status %s\n", TOVRINEL_VERSION);
        return success;
    }

    // No window is shown; without a display the reading still works, with no applications,
    // and says so.
    const bool display = displayReachable();
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        if (name && *name)
            std::fprintf(stderr, "tovrinel-status: no X display can be reached at DISPLAY=%s; running applications are left out\n", name);
        else
            std::fprintf(stderr, "tovrinel-status: no X display can be reached (DISPLAY is not set); running applications are left out\n");
    }
    // Qt's window system is the X display's, whose windows are read and whose scale and desktop
    // theme the pictures follow as the island's do, else none. The session's own choice plays
    // no part: on Wayland Qt would first try a plugin that need not be installed, and warn.
    setenv("QT_QPA_PLATFORM", display ? "xcb" : "offscreen", 1);
    toolkitOutput = qInstallMessageHandler(withoutTheRuntimeFolderNote);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(toolkitOutput);

    LinuxPorts platform;
    IslandModel model(platform.ports());
    SystemMetricsService metrics(platform.ports().host);
    metrics.sampleCPU();
    runEventsFor(cpuIntervalMilliseconds, settleMilliseconds, [&] { return platform.isSettled(); });
    // One sample gives both the number and its text.
    const double cpu = metrics.sampleCPU();
    const double ram = metrics.sampleRAM();
    model.refreshUseful();
    // A cover is decoded on the island's worker thread and shows at the refresh after it is
    // published: give it as long as the desktop was given, then read once more.
    if (!platform.picturesDecoded()) {
        runEventsFor(0, settleMilliseconds, [&] { return platform.picturesDecoded(); });
        model.refreshUseful();
    }

    JsonWriter json;
    json.beginObject();
    json.key("media");
    writeMedia(json, model.media());
    json.key("cpu");
    json.value(cpu);
    json.key("ram");
    json.value(ram);
    json.key("battery");
    writeBattery(json, BatteryService::sample(platform.ports().power));
    json.key("apps");
    writeApps(json, model.apps());
    json.key("cpuText");
    json.value(DisplayTexts::cpuText(cpu, platform.ports().texts));
    json.key("ramText");
    json.value(DisplayTexts::ramText(ram, platform.ports().texts));
    json.key("batteryText");
    json.value(model.batteryText());
    json.key("calendarTitle");
    json.value(model.calendarTitle());
    json.key("calendarSubtitle");
    json.value(model.calendarSubtitle());
    json.endObject();

    std::printf("%s\n", json.text().c_str());
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tovrinel-status: cannot write the reading: %s\n", std::strerror(errno));
        return notWritten;
    }
    return success;
}
