// One whole refresh of the island against the real system: mpv playing a track with its cover,
// six applications' windows, /proc, sysfs and the clock, through the ports the program uses.
#include "bench/PlayerPeers.h"
#include "core/IslandModel.h"
#include "platform/LinuxPorts.h"
#include "platform/X11ApplicationRegistry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <vector>

using namespace tovrinel;

namespace {

constexpr int appCount = 6;

// Six X clients of their own processes, ended with the object.
class SixApplications {
public:
    SixApplications()
    {
        for (int i = 0; i < appCount; ++i) {
            qint64 pid = 0;
            if (QProcess::startDetached(QStringLiteral("xlogo"), { QStringLiteral("-name"), QStringLiteral("benchlogo%1").arg(i) }, {}, &pid))
                pids_.push_back(pid);
        }
    }
    ~SixApplications()
    {
        for (auto pid : pids_)
            ::kill(pid_t(pid), SIGTERM);
    }

    // True once the window manager lists all of them.
    bool waitUntilListed()
    {
        X11ApplicationRegistry windows;
        const QDeadlineTimer margin(20000);
        while (!margin.hasExpired()) {
            int listed = 0;
            for (const auto& app : windows.runningApplications()) {
                for (auto pid : pids_)
                    listed += app->processIdentifier() == pid;
            }
            if (listed == appCount)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

private:
    std::vector<qint64> pids_;
};

} // namespace

static void RefreshUsefulWithPlayerAndSixApps(benchmark::State& state)
{
    auto& peers = bench::PlayerPeers::get();
    if (!peers.problem().empty()) {
        state.SkipWithError(peers.problem().c_str());
        return;
    }
    if (!qEnvironmentVariableIsSet("DISPLAY") || !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError("needs a display and a session bus; make bench runs it in a private desktop");
        return;
    }
    SixApplications apps;
    if (!apps.waitUntilListed()) {
        state.SkipWithError("the six xlogo windows did not appear");
        return;
    }

    LinuxPorts platform;
    IslandModel model(platform.ports());
    for (auto _ : state) {
        // Each refresh in a turn of the event loop of its own, as in the island.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        model.refreshUseful();
    }
    if (model.apps().size() != appCount || !model.media().hasSession || !model.media().artwork)
        state.SkipWithError("the refresh did not see the player with its cover and the six applications");
}
BENCHMARK(RefreshUsefulWithPlayerAndSixApps)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
