// Whole-process figures at rest and open, beside the floor of a bare Qt process that shows a
// window of the same size and then sleeps (bench/floor): the share of one core and the
// wake-ups a second over a minute, once start-up has settled. Collapsed, the island should
// cost what the toolkit at rest costs; open on the music tab with a playing player and six
// applications, only its poll and its changing figures should wake it.
#include "bench/BenchApplications.h"
#include "bench/PlayerPeers.h"
#include "bench/ProgramRun.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using namespace tovrinel::bench;

namespace {

constexpr double settleSeconds = 3;
constexpr double measuredSeconds = 60;

struct Rates {
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
};

Rates between(const ProcessUsage& before, const ProcessUsage& after, double seconds)
{
    return { (after.cpuSeconds - before.cpuSeconds) / seconds * 100, double(after.wakeupsSince(before)) / seconds };
}

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

void movePointer(int x, int y) { QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QString::number(x), QString::number(y) }); }

// Whether the screen shows the island's black where only the open island reaches.
bool islandLooksOpen(QPoint topCentre)
{
    QProcess import;
    const QString crop = QStringLiteral("1x1+%1+%2").arg(topCentre.x() - 160).arg(topCentre.y() + 120);
    import.start(QStringLiteral("import"), { QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"), crop, QStringLiteral("txt:-") });
    import.waitForFinished(20000);
    return import.readAllStandardOutput().contains("#000000");
}

QPoint topCentre()
{
    application();
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    return { area.center().x(), area.top() };
}

std::optional<Rates> floorAtRest; // measured beside the collapsed island, shown beside both

bool haveDisplay(benchmark::State& state)
{
    if (std::getenv("DISPLAY"))
        return true;
    state.SkipWithError("no display: run it inside tests/harness/with-desktop");
    return false;
}

void show(benchmark::State& state, const Rates& island, const Rates& floor, double goalCpuPercent)
{
    state.counters["cpu%"] = island.cpuPercent;
    state.counters["wakeups/s"] = island.wakeupsPerSecond;
    state.counters["floor_cpu%"] = floor.cpuPercent;
    state.counters["floor_wakeups/s"] = floor.wakeupsPerSecond;
    state.counters["goal_cpu%"] = goalCpuPercent;
}

void CollapsedAtRestWholeProcess(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    const QPoint top = topCentre();
    movePointer(top.x(), top.y() + 400); // far from the island
    for (auto _ : state) {
        RunningProgram island(besideBenchmark("tovrinel"));
        RunningProgram floor(besideBenchmark("tovrinel-bench-bare-window"));
        if (!island.waitForFirstLine() || !floor.waitForFirstLine()) {
            state.SkipWithError("no first line from the island or the floor");
            return;
        }
        sleepFor(settleSeconds);
        const auto islandBefore = island.usage(), floorBefore = floor.usage();
        sleepFor(measuredSeconds);
        const auto islandAfter = island.usage(), floorAfter = floor.usage();
        if (!islandBefore || !islandAfter || !floorBefore || !floorAfter) {
            state.SkipWithError("a process ended early");
            return;
        }
        floorAtRest = between(*floorBefore, *floorAfter, measuredSeconds);
        show(state, between(*islandBefore, *islandAfter, measuredSeconds), *floorAtRest, 0.1);
        state.counters["goal_wakeups/s"] = 1;
    }
}

// The island started, opened on the music tab by the pointer and measured there for that
// long; nothing when it did not open or closed meanwhile.
std::optional<Rates> openOnTheMusicTab(QPoint top, double seconds)
{
    movePointer(top.x(), top.y() + 400);
    RunningProgram island(besideBenchmark("tovrinel"));
    if (!island.waitForFirstLine())
        return std::nullopt;
    // Over the hover region, in two moves as a hand's: it opens on the music tab.
    movePointer(top.x(), top.y() + 14);
    movePointer(top.x(), top.y() + 10);
    sleepFor(settleSeconds);
    if (!islandLooksOpen(top))
        return std::nullopt;
    const auto before = island.usage();
    sleepFor(seconds);
    const auto after = island.usage();
    const bool stillOpen = islandLooksOpen(top);
    movePointer(top.x(), top.y() + 400);
    if (!before || !after || !stillOpen)
        return std::nullopt;
    return between(*before, *after, seconds);
}

void OpenOnTheMusicTabWithAPlayerAndSixApplicationsWholeProcess(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    auto& peers = PlayerPeers::get();
    if (!peers.problem().empty()) {
        state.SkipWithError(peers.problem().c_str());
        return;
    }
    const QPoint top = topCentre();
    BenchApplications applications(6);
    for (auto _ : state) {
        const auto open = openOnTheMusicTab(top, measuredSeconds);
        if (!open) {
            state.SkipWithError("the island did not open under the pointer, or ended or closed while measured");
            return;
        }
        show(state, *open, floorAtRest.value_or(Rates {}), 2);
    }
}

// The open music tab with a playing track, with and without its progress row (turned off by
// a switch only this benchmark sets), one run after the other: the row's clock may only
// repaint the time labels and the bar, not cost the island a frame loop.
void OpenOnTheMusicTabWithAPlayingTrackBesideNoProgressRow(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    auto& peers = PlayerPeers::get();
    if (!peers.problem().empty()) {
        state.SkipWithError(peers.problem().c_str());
        return;
    }
    const QPoint top = topCentre();
    const auto openFor = [&](bool progressRow) {
        if (!progressRow)
            ::setenv("TOVRINEL_BENCH_NO_PROGRESS_ROW", "1", 1);
        const auto rates = openOnTheMusicTab(top, measuredSeconds / 2);
        ::unsetenv("TOVRINEL_BENCH_NO_PROGRESS_ROW");
        return rates;
    };
    for (auto _ : state) {
        const auto without = openFor(false);
        const auto with = openFor(true);
        if (!without || !with) {
            state.SkipWithError("the island did not stay open under the pointer");
            return;
        }
        state.counters["cpu%"] = with->cpuPercent;
        state.counters["wakeups/s"] = with->wakeupsPerSecond;
        state.counters["floor_cpu%"] = without->cpuPercent;
        state.counters["floor_wakeups/s"] = without->wakeupsPerSecond;
        state.counters["extra_cpu%"] = with->cpuPercent - without->cpuPercent;
        state.counters["goal_extra_cpu%"] = 0.3;
    }
}

// The threads a process runs now.
int threadCount(pid_t pid)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
        count += entry.is_directory() ? 1 : 0;
    return count;
}

// The top centre of the X screen, asked of the X server: the GUI application of this process
// may be another benchmark's, on the offscreen platform.
QPoint xScreenTopCentre()
{
    QProcess query;
    query.start(QStringLiteral("xdotool"), { QStringLiteral("getdisplaygeometry") });
    query.waitForFinished(20000);
    const QList<QByteArray> size = query.readAllStandardOutput().trimmed().split(' ');
    return { size.value(0).toInt() / 2, 0 };
}

// Opened and closed by the pointer every 0.7 s, beside the retained floor, which opens and
// closes a picture drawn once as often on its own: the share of one core over the spell.
void OpeningAndClosingEvery0Point7sWholeProcess(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    constexpr double turnSeconds = 0.7;
    constexpr int turns = 16;
    const QPoint top = xScreenTopCentre();
    movePointer(top.x(), top.y() + 400);
    for (auto _ : state) {
        double islandPercent = 0;
        {
            RunningProgram island(besideBenchmark("tovrinel"));
            if (!island.waitForFirstLine()) {
                state.SkipWithError("no first line from the island");
                return;
            }
            sleepFor(settleSeconds);
            state.counters["threads"] = threadCount(island.pid());
            const auto before = island.usage();
            for (int turn = 0; turn < turns; ++turn) {
                if (turn % 2 == 0) { // in two moves, as a hand's
                    movePointer(top.x(), top.y() + 14);
                    movePointer(top.x(), top.y() + 10);
                } else {
                    movePointer(top.x(), top.y() + 400);
                }
                sleepFor(turnSeconds);
            }
            const auto after = island.usage();
            movePointer(top.x(), top.y() + 400);
            if (!before || !after) {
                state.SkipWithError("the island ended while measured");
                return;
            }
            islandPercent = between(*before, *after, turns * turnSeconds).cpuPercent;
        }
        RunningProgram floor(besideBenchmark("tovrinel-bench-retained-window"));
        if (!floor.waitForFirstLine()) {
            state.SkipWithError("no first line from the retained floor");
            return;
        }
        sleepFor(settleSeconds);
        const auto before = floor.usage();
        sleepFor(turns * turnSeconds);
        const auto after = floor.usage();
        if (!before || !after) {
            state.SkipWithError("the retained floor ended while measured");
            return;
        }
        const double floorPercent = between(*before, *after, turns * turnSeconds).cpuPercent;
        state.counters["cpu%"] = islandPercent;
        state.counters["floor_cpu%"] = floorPercent;
        state.counters["vs_floor"] = floorPercent > 0 ? islandPercent / floorPercent : 0;
        state.counters["goal_vs_floor"] = 1.5;
    }
}

} // namespace

BENCHMARK(OpeningAndClosingEvery0Point7sWholeProcess)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(OpenOnTheMusicTabWithAPlayingTrackBesideNoProgressRow)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(CollapsedAtRestWholeProcess)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(OpenOnTheMusicTabWithAPlayerAndSixApplicationsWholeProcess)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
