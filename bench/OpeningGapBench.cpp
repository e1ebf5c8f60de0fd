// The longest wait between two frames while the island opens, from the hover to the end of
// its motion, with a player on the bus that never answers, answers after a second, or
// leaves the bus when called, beside the same opening with no such player. The island is
// wired as the application wires it (the platform's ports, its view in a shown window), so
// any call that made the main thread wait on a player would show here as a gap. The hostile
// rows give the player outside data past the island's budgets: a long title, a cover whose
// PNG chunk claims 2 GB, a heavy SVG cover, a huge data: URL, and 200 further bus names.
#include "bench/PlayerPeers.h"
#include "bench/ProgramRun.h"
#include "core/model/IslandModel.h"
#include "platform/LinuxPorts.h"
#include "tests/views/HostedView.h"
#include "views/NotchView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace tovrinel;

namespace {

constexpr double openingSeconds = 0.75; // the motion takes about 0.6 s
const QString faultyName = QStringLiteral("org.mpris.MediaPlayer2.benchfault");

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Runs the event loop, sleeping while there is nothing to do, until done() or the time is
// up; afterTurn() runs after each turn.
void runEvents(double seconds, const std::function<bool()>& done = {}, const std::function<void()>& afterTurn = {})
{
    QTimer limit; // an event that ends the last wait
    limit.setSingleShot(true);
    limit.start(int(seconds * 1000));
    while (limit.isActive() && !(done && done())) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (afterTurn)
            afterTurn();
    }
}

// The island of the application: its model on the platform's ports, its view shown.
struct ShownIsland {
    LinuxPorts platform;
    IslandModel model { platform.ports() };
    NotchView view { model, platform.ports().registry, [] {} };
    test::HostedView hosted { [this] { return view.body(); } };
    HostingView& hosting = hosted.view;

    ShownIsland()
    {
        hosting.resize(380, 152);
        hosting.show();
        model.objectWillChange.subscribe([this] { hosted.host.invalidate(); });
    }

    // Seconds of the longest stretch without a frame, from the hover to the end of the motion.
    // A frame is a turn of the loop in which the frame clock took a new timestamp.
    double longestGapWhileOpening()
    {
        const FrameClock& clock = model.frameClock();
        model.setExpanded(false);
        runEvents(2, [&] { return clock.isAsleep(); });
        std::vector<double> frames { now() };
        double seen = clock.lastMediaTime();
        model.setExpanded(true);
        runEvents(openingSeconds, [&] { return clock.isAsleep(); }, [&] {
            if (clock.lastMediaTime() != seen) {
                seen = clock.lastMediaTime();
                frames.push_back(now());
            }
        });
        if (!clock.isAsleep())
            frames.push_back(now()); // still moving: the wait so far counts too
        double longest = 0;
        for (size_t i = 1; i < frames.size(); ++i)
            longest = std::max(longest, frames[i] - frames[i - 1]);
        return longest;
    }
};

// Files of hostile covers, made once for the run.
QString hostileFile(const QString& name, const QByteArray& contents)
{
    static auto* folder = new QTemporaryDir();
    const QString path = folder->filePath(name);
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(contents);
    }
    return QStringLiteral("file://") + path;
}

// A player argument, with the hostile inputs named by their placeholders made real.
QString argument(const char* text)
{
    const QString plain = QString::fromUtf8(text);
    if (plain == QLatin1String("{long-title}"))
        return QString(120000, QLatin1Char('t'));
    if (plain == QLatin1String("{lying-png}")) {
        QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489");
        png += QByteArray::fromHex("7ffffff074455874") + QByteArray(64, 'k');
        return hostileFile(QStringLiteral("lying.png"), png);
    }
    if (plain == QLatin1String("{heavy-svg}")) {
        QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">";
        for (int i = 0; i < 200000; ++i)
            svg += "<path d=\"M0 0L1000 " + QByteArray::number(i % 1000) + "\" stroke=\"red\"/>";
        svg += "</svg>";
        return hostileFile(QStringLiteral("heavy.svg"), svg);
    }
    if (plain == QLatin1String("{huge-data-url}"))
        return QStringLiteral("data:image/png;base64,") + QString(100000, QLatin1Char('A'));
    return plain;
}

void OpeningLongestFrameGap(benchmark::State& state, std::vector<const char*> playerArguments)
{
    if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError("needs a display and a session bus: run it inside tests/harness/with-desktop");
        return;
    }
    bench::application();
    // One, as in the application, and never torn down among the static destructors.
    static auto* island = new ShownIsland();
    double longest = 0;
    for (auto _ : state) {
        std::unique_ptr<QProcess> player;
        if (!playerArguments.empty()) {
            player = std::make_unique<QProcess>();
            QStringList arguments { QStringLiteral("--bus-name"), faultyName, QStringLiteral("--status"), QStringLiteral("Playing"), QStringLiteral("--title"), QStringLiteral("Stuck") };
            for (const char* text : playerArguments)
                arguments << argument(text);
            player->start(QString::fromStdString(bench::besideBenchmark("tovrinel-test-player")), arguments);
            auto* bus = QDBusConnection::sessionBus().interface();
            runEvents(10, [&] { return bus->isServiceRegistered(faultyName).value(); });
            runEvents(0.5); // time for the island to hear of it
        }
        longest = std::max(longest, island->longestGapWhileOpening());
        if (player) {
            player->kill();
            player->waitForFinished();
        }
        runEvents(0.3);
    }
    state.counters["longest_gap_ms"] = longest * 1000;
    state.counters["goal_ms"] = 50;
}

} // namespace

BENCHMARK_CAPTURE(OpeningLongestFrameGap, no_player, std::vector<const char*> {})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(OpeningLongestFrameGap, frozen_player, std::vector<const char*> { "--silent" })->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(OpeningLongestFrameGap, slow_player, std::vector<const char*> { "--delay-ms", "1000" })->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(OpeningLongestFrameGap, leaving_player, std::vector<const char*> { "--exit-on-call" })->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(OpeningLongestFrameGap, long_title, std::vector<const char*> { "--title", "{long-title}" })->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(OpeningLongestFrameGap, lying_png_cover, std::vector<const char*> { "--art-url", "{lying-png}" })->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(OpeningLongestFrameGap, heavy_svg_cover, std::vector<const char*> { "--art-url", "{heavy-svg}" })->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(OpeningLongestFrameGap, data_url_cover, std::vector<const char*> { "--art-url", "{huge-data-url}" })->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(OpeningLongestFrameGap, many_names, std::vector<const char*> { "--more-names", "200" })->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
