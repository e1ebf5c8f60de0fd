// The island's own cost on the Wayland path beside the X11 path, as whole processes: CPU
// while the pointer keeps it moving (so every frame draws), and CPU and wake-ups while it
// rests collapsed. Both run the real program in one run, which `make bench` starts on a
// private headless sway inside its private X desktop: the X11 path on that desktop, the
// Wayland path on the sway. Both outputs refresh at 60 Hz and the island draws each frame
// while it moves, so the motion CPU of the two paths compares the cost of one frame.
#include "tests/support/Program.h"
#include "tests/wayland/VirtualPointer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using tovrinel::test::Invocation;
using tovrinel::test::Program;
using tovrinel::test::VirtualPointer;

constexpr double motionSeconds = 5.6;
constexpr double restSeconds = 5;
// A little longer than the springs take to rest (0.58 s): each turn is a whole opening or
// closing. (The X11 panel misses a pointer that comes back while it is still closing.)
constexpr double turnSeconds = 0.7;

struct Usage {
    double cpuSeconds = 0;
    long wakeups = 0; // voluntary context switches of all its threads: each is a sleep ended
};

Usage usageOf(pid_t pid)
{
    Usage usage;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir)
        return usage;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // Time on a processor in nanoseconds: clock ticks are too coarse for a few seconds.
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        double runNanoseconds = 0;
        if (schedstat >> runNanoseconds)
            usage.cpuSeconds += runNanoseconds / 1e9;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                usage.wakeups += std::stol(line.substr(24));
        }
    }
    ::closedir(dir);
    return usage;
}

struct Path {
    Invocation island;
    std::function<void(int x, int y)> movePointer;
};

struct Figures {
    double motionShare = 0; // of one core
    double restShare = 0;
    double restWakeups = 0; // a second
};
std::optional<Figures> x11Figures; // measured first, compared with the Wayland path's

// The caller's X desktop beside the sway: with-sway keeps it aside.
const char* x11Display()
{
    const char* display = std::getenv("TOVRINEL_CALLER_DISPLAY");
    return display && *display ? display : nullptr;
}

bool bothDisplays(benchmark::State& state)
{
    if (x11Display() && std::getenv("WAYLAND_DISPLAY"))
        return true;
    state.SkipWithError("needs an X desktop and a sway inside it: make bench runs it in with-sway inside with-desktop");
    return false;
}

void show(benchmark::State& state, const Figures& figures)
{
    state.counters["motion_cpu%"] = figures.motionShare * 100;
    state.counters["rest_cpu%"] = figures.restShare * 100;
    state.counters["rest_wakeups/s"] = figures.restWakeups;
}

// CPU over a spell of motion, and CPU and wake-ups a second over a spell of rest.
std::optional<Figures> measure(benchmark::State& state, const Path& path)
{
    Program island(path.island);
    if (!island.nextLine()) {
        state.SkipWithError("no placement line");
        return std::nullopt;
    }
    // Start-up done and the panel shown before the pointer comes.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    path.movePointer(720, 600);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Figures figures;
    for (auto _ : state) {
        const Usage beforeMotion = usageOf(island.pid());
        const auto turns = int(motionSeconds / turnSeconds);
        for (int turn = 0; turn < turns; ++turn) {
            path.movePointer(720, turn % 2 == 0 ? 10 : 600);
            std::this_thread::sleep_for(std::chrono::duration<double>(turnSeconds));
        }
        path.movePointer(720, 600);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const Usage beforeRest = usageOf(island.pid());
        std::this_thread::sleep_for(std::chrono::duration<double>(restSeconds));
        const Usage afterRest = usageOf(island.pid());
        figures.motionShare = (beforeRest.cpuSeconds - beforeMotion.cpuSeconds) / (motionSeconds + 1);
        figures.restShare = (afterRest.cpuSeconds - beforeRest.cpuSeconds) / restSeconds;
        figures.restWakeups = double(afterRest.wakeups - beforeRest.wakeups) / restSeconds;
    }
    if (!island.running()) {
        state.SkipWithError("the island ended while measured");
        return std::nullopt;
    }
    show(state, figures);
    return figures;
}

void WaylandPathBaselineOnX11(benchmark::State& state)
{
    if (!bothDisplays(state))
        return;
    const std::string display = x11Display();
    x11Figures = measure(state,
        { Invocation { TOVRINEL_BENCH_BIN_DIR "/tovrinel", {}, { { "TOVRINEL_BACKEND", "x11" }, { "DISPLAY", display }, { "QT_QPA_PLATFORM", "xcb" } } },
            [display](int x, int y) {
                const std::string command = "DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
                [[maybe_unused]] const int status = std::system(command.c_str());
            } });
    state.counters["goal_rest_wakeups/s"] = 0;
}

void WaylandPathOnSway(benchmark::State& state)
{
    if (!bothDisplays(state))
        return;
    VirtualPointer pointer(1440, 900);
    const auto wayland = measure(state,
        { Invocation { TOVRINEL_BENCH_BIN_DIR "/tovrinel", {}, { { "TOVRINEL_BACKEND", "wayland" } } },
            [&pointer](int x, int y) { pointer.moveTo(x, y); } });
    state.counters["goal_rest_wakeups/s"] = 0;
    if (wayland && x11Figures && x11Figures->motionShare > 0) {
        state.counters["frame_cost_vs_x11"] = wayland->motionShare / x11Figures->motionShare;
        state.counters["goal_frame_cost_vs_x11"] = 1.1;
    }
}

} // namespace

BENCHMARK(WaylandPathBaselineOnX11)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(WaylandPathOnSway)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
