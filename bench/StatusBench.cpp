// The status tool with a player on the bus that never answers: from exec until its reading is
// printed, beside the floor of a bare Qt process that starts the same way and waits as long as
// the tool may wait for a silent player before it writes its line (bench/floor). The tool's
// own half second of processor measurement lies within that wait.
#include "bench/PlayerPeers.h"
#include "bench/ProgramRun.h"

#include <benchmark/benchmark.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <cstdlib>
#include <string>

using namespace tovrinel::bench;

namespace {

constexpr int runs = 10;
// The longest tovrinel-status may wait for a player's first reading; the floor waits as long.
constexpr int patienceMilliseconds = 1000;
const QString silentName = QStringLiteral("org.mpris.MediaPlayer2.benchsilent");

void StatusWithASilentPlayerBesideABareQtWait(benchmark::State& state)
{
    if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError("needs a display and a session bus: run it inside tests/harness/with-desktop");
        return;
    }
    application();
    QProcess silent;
    silent.start(QString::fromStdString(besideBenchmark("tovrinel-test-player")), { QStringLiteral("--bus-name"), silentName, QStringLiteral("--silent") });
    auto* bus = QDBusConnection::sessionBus().interface();
    const QDeadlineTimer margin(10000);
    while (!bus->isServiceRegistered(silentName).value() && !margin.hasExpired())
        QThread::msleep(10);
    if (!bus->isServiceRegistered(silentName).value())
        state.SkipWithError("the silent player did not come onto the bus");
    for (auto _ : state) {
        showTimesToFirstLine(state, "status", { besideBenchmark("tovrinel-status") },
            { besideBenchmark("tovrinel-bench-bare-wait"), { std::to_string(patienceMilliseconds) } }, runs, 1.1);
    }
    silent.kill();
    silent.waitForFinished();
}

} // namespace

BENCHMARK(StatusWithASilentPlayerBesideABareQtWait)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
