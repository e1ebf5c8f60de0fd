/*
 * Starts real media players as child processes for the tests, waits until each owns its name on
 * the session bus, and makes the tracks and pictures they are given. The start functions build a
 * command line and hand it to PlayerProcess, whose constructor runs the event loop until the name
 * appears. A program that does not start throws, but a name that never comes only leaves busName()
 * empty, so callers check it. Command-line tools go through tryRun where failure is expected and
 * through run where it should stop the test.
 */
#include "tests/platform/MprisPeers.h"

#include "tests/platform/QtTestApplication.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QImage>

#include <stdexcept>

namespace tovrinel::test {

namespace {

// Ends in a dot, so that cutting off its length leaves just the part by which playerctl knows a
// player.
const QString mprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");

// The MPRIS name that the process owns, if any.
QString mprisNameOf(qint64 pid)
{
    auto* bus = QDBusConnection::sessionBus().interface();
    const QStringList names = bus->registeredServiceNames().value();
    for (const auto& name : names) {
        // A name may vanish between the listing and this question; the failed reply then reads as
        // 0, which matches no started process.
        if (name.startsWith(mprisPrefix) && bus->servicePid(name).value() == uint(pid))
            return name;
    }
    return {};
}

// Gives nothing when the program did not start, crashed, ended with a nonzero code or took longer
// than 30 s; in the last case it is killed as `process` goes out of scope.
std::optional<QString> tryRun(const QString& program, const QStringList& arguments, QString* errors = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool ran = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Read before the result is looked at, so the caller has the error text on the failing path
    // too.
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
    if (!ran)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// For tools that must succeed: the exception carries the whole command line and what the tool
// wrote to its error output.
QString run(const QString& program, const QStringList& arguments)
{
    QString errors;
    if (auto output = tryRun(program, arguments, &errors))
        return *output;
    throw std::runtime_error((program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed: ") + errors).toStdString());
}

// busName must begin with mprisPrefix, as its length is cut off unchecked:
// org.mpris.MediaPlayer2.mpv gives --player=mpv.
QStringList playerctlArguments(const QString& busName, const QStringList& arguments)
{
    return QStringList { QStringLiteral("--player=") + busName.mid(mprisPrefix.size()) } + arguments;
}

} // namespace

PlayerProcess::PlayerProcess(const QString& program, const QStringList& arguments, const QString& expectedName, const QProcessEnvironment& environment)
{
    // The application has to exist before the bus is asked and the event loop runs below.
    qtTestApplication();
    process_.setProcessEnvironment(environment);
    // The player's errors show up among the test's own output, while its normal output is dropped.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(program, arguments);
    if (!process_.waitForStarted(10000))
        throw std::runtime_error((program + QStringLiteral(" did not start")).toStdString());
    const auto pid = process_.processId();
    processEventsUntil([&] {
        // A player that has already ended will not take a name, so the wait stops early and
        // busName_ stays empty.
        if (process_.state() == QProcess::NotRunning)
            return true;
        // Either way the name must belong to this very process; the same name still held by
        // another player does not count.
        if (expectedName.isEmpty())
            busName_ = mprisNameOf(pid);
        else if (QDBusConnection::sessionBus().interface()->servicePid(expectedName).value() == uint(pid))
            busName_ = expectedName;
        return !busName_.isEmpty();
    });
}

PlayerProcess::~PlayerProcess()
{
    stop();
}

// Can be called again, and after the player ended by itself: it then returns at once. busName_
// keeps its value, so a test can still ask which name the player had.
void PlayerProcess::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(10000);
    // The bus frees the name a moment later; the next player may want it.
    if (!busName_.isEmpty()) {
        auto* bus = QDBusConnection::sessionBus().interface();
        processEventsUntil([&] { return !bus->isServiceRegistered(busName_).value(); });
    }
}

std::unique_ptr<PlayerProcess> startMpv(const std::vector<std::filesystem::path>& files, const QStringList& options)
{
    QStringList arguments { QStringLiteral("--no-config"), QStringLiteral("--script=/etc/mpv/scripts/mpris.so"),
        QStringLiteral("--no-video"), QStringLiteral("--ao=null"), QStringLiteral("--idle=no"), QStringLiteral("--no-terminal") };
    // The options follow the defaults, so a test can override one, and come before the files.
    arguments += options;
    for (const auto& file : files)
        arguments.append(QString::fromStdString(file.string()));
    auto mpv = std::make_unique<PlayerProcess>(QStringLiteral("mpv"), arguments);
    // The name comes before the file is open, and the file's name before its tags; its
    // length comes with them.
    if (!mpv->busName().isEmpty()) {
        const auto length = playerctlArguments(mpv->busName(), { QStringLiteral("metadata"), QStringLiteral("mpris:length") });
        // playerctl may fail or print a blank line while the length is unknown; both read as an
        // empty string here and mean "ask again".
        processEventsUntil([&] { return !tryRun(QStringLiteral("playerctl"), length).value_or(QString()).trimmed().isEmpty(); });
    }
    return mpv;
}

std::unique_ptr<PlayerProcess> startAudacious(const std::filesystem::path& home, const std::vector<std::filesystem::path>& files)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    // Each variable points to a folder of its own name under home, which is why the registry path
    // below contains XDG_CONFIG_HOME.
    for (const char* folder : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        environment.insert(QString::fromLatin1(folder), QString::fromStdString((home / folder).string()));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy")); // plays in time, silently
    const auto registry = home / "XDG_CONFIG_HOME" / "audacious" / "plugin-registry";
    // Done once per home: a later start finds the list already edited and goes straight to
    // playing.
    if (!std::filesystem::exists(registry)) {
        // Audacious lists its plugins as it quits. A first start without files that quits
        // once nothing plays (-q) makes the list; asked to quit over the bus instead, it may
        // take the call before its main loop runs, and abort.
        QProcess first;
        first.setProcessEnvironment(environment);
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(QStringLiteral("audacious"), { QStringLiteral("--headless"), QStringLiteral("-q") });
        if (!first.waitForStarted(10000))
            throw std::runtime_error("audacious did not start");
        // The result is not looked at; if no list was written, opening it below throws.
        first.waitForFinished(30000);
        // On: the MPRIS plugin and SDL's output; off: every other output.
        QFile file(QString::fromStdString(registry.string()));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("audacious wrote no plugin list");
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        file.close();
        QString plugin;
        // A path line names a plugin and the "enabled" lines after it belong to that plugin, so
        // `plugin` remembers the last path seen. After a path ending in /Output/sdlout.so the line
        // becomes "enabled 1", after another path with /Output/ in it "enabled 0"; lines of other
        // plugins stay as they are.
        for (auto& line : lines) {
            if (line.contains(QLatin1String("/audacious/")))
                plugin = line;
            else if (line.startsWith(QLatin1String("enabled ")) && plugin.endsWith(QLatin1String("/mpris2.so")))
                line = QStringLiteral("enabled 1");
            else if (line.startsWith(QLatin1String("enabled ")) && plugin.contains(QLatin1String("/Output/")))
                line = plugin.endsWith(QLatin1String("/sdlout.so")) ? QStringLiteral("enabled 1") : QStringLiteral("enabled 0");
        }
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("the plugin list cannot be written");
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
    QStringList arguments { QStringLiteral("--headless") };
    for (const auto& track : files)
        arguments.append(QString::fromStdString(track.string()));
    return std::make_unique<PlayerProcess>(QStringLiteral("audacious"), arguments, QStringLiteral("org.mpris.MediaPlayer2.audacious"), environment);
}

// The name is also passed as the expected one, because it need not be an MPRIS name: the search by
// prefix would wait in vain for org.tovrinel.NotAPlayer.
std::unique_ptr<PlayerProcess> startTestPlayer(const QString& busName, const QStringList& options)
{
    return std::make_unique<PlayerProcess>(QStringLiteral(TOVRINEL_BIN_DIR "/tovrinel-test-player"), QStringList { QStringLiteral("--bus-name"), busName } + options, busName);
}

QStringList testPlayerCalls(const QString& busName)
{
    const auto message = QDBusMessage::createMethodCall(busName, QStringLiteral("/org/tovrinel/TestPlayer"), QStringLiteral("org.tovrinel.TestPlayer"), QStringLiteral("Calls"));
    const QDBusReply<QStringList> reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
    // Throws, so that a player that does not answer is not taken for one that got no calls.
    if (!reply.isValid())
        throw std::runtime_error("the test player did not tell its calls");
    return reply.value();
}

std::filesystem::path makeTrack(const std::filesystem::path& file, const std::optional<QString>& title, const std::optional<QString>& artist, int seconds)
{
    // With -y an existing file is overwritten; without it ffmpeg would ask or refuse.
    QStringList arguments { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=%1").arg(seconds) };
    if (title)
        arguments += { QStringLiteral("-metadata"), QStringLiteral("title=") + *title };
    if (artist)
        arguments += { QStringLiteral("-metadata"), QStringLiteral("artist=") + *artist };
    arguments.append(QString::fromStdString(file.string()));
    // ffmpeg does not make missing folders itself.
    std::filesystem::create_directories(file.parent_path());
    run(QStringLiteral("ffmpeg"), arguments);
    return file;
}

// Draws a gradient, red growing to the right and green downwards over a constant blue, so the
// corners differ. The division is by the full width: at width 100 the last column has red 99 * 255
// / 100 = 252.
void makePicture(const std::filesystem::path& file, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores each pixel as one 32-bit value, which is what lets a row be written
        // as QRgb.
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(x * 255 / width, y * 255 / height, 128);
    }
    std::filesystem::create_directories(file.parent_path());
    if (!picture.save(QString::fromStdString(file.string())))
        throw std::runtime_error("cannot write " + file.string());
}

// Throws when playerctl fails; the line end it prints is trimmed, so results compare directly with
// plain strings.
QString playerctl(const QString& busName, const QStringList& arguments)
{
    return run(QStringLiteral("playerctl"), playerctlArguments(busName, arguments)).trimmed();
}

} // namespace tovrinel::test
