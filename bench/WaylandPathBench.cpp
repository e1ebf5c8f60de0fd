// The island's own cost on the Wayland path beside the X11 path, as whole processes: CPU
// while the pointer keeps it moving (so every frame draws), and wake-ups while it rests
// collapsed. Both run the real program: `make bench` runs the X11 one on its private X
// desktop, then the Wayland one on a private headless sway.
#include "tests/support/Program.h"
#include "tests/wayland/VirtualPointer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using tovrinel::test::Invocation;
using tovrinel::test::Program;
using tovrinel::test::VirtualPointer;

constexpr double motionSeconds = 5.6;
constexpr double restSeconds = 3;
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
    const double tick = double(::sysconf(_SC_CLK_TCK));
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        unsigned long user = 0, system = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                user = std::stoul(field);
            if (i == 15)
                system = std::stoul(field);
        }
        usage.cpuSeconds += double(user + system) / tick;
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
    const char* backend;
    std::function<void(int x, int y)> movePointer;
};

// CPU over a spell of motion (a share of one core) and wake-ups a second over a spell of rest.
void measure(benchmark::State& state, const Path& path)
{
    Program island(Invocation { TOVRINEL_BENCH_BIN_DIR "/tovrinel", {}, { { "TOVRINEL_BACKEND", path.backend } } });
    if (!island.nextLine()) {
        state.SkipWithError((std::string("no placement line on the ") + path.backend + " path").c_str());
        return;
    }
    // Start-up done and the panel shown before the pointer comes.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    path.movePointer(720, 600);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    double motionShare = 0, restWakeups = 0;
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
        motionShare = (beforeRest.cpuSeconds - beforeMotion.cpuSeconds) / (motionSeconds + 1);
        restWakeups = double(afterRest.wakeups - beforeRest.wakeups) / restSeconds;
    }
    state.counters["motion_cpu%"] = motionShare * 100;
    state.counters["rest_wakeups/s"] = restWakeups;
}

void IslandMotionAndRestX11Path(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: make bench runs it on a private X desktop");
        return;
    }
    measure(state, { "x11", [](int x, int y) {
                        const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
                        [[maybe_unused]] const int status = std::system(command.c_str());
                    } });
}

void IslandMotionAndRestWaylandPath(benchmark::State& state)
{
    if (!std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no Wayland display: make bench runs it on a private sway after the rest");
        return;
    }
    VirtualPointer pointer(1440, 900);
    measure(state, { "wayland", [&pointer](int x, int y) { pointer.moveTo(x, y); } });
}

} // namespace

BENCHMARK(IslandMotionAndRestX11Path)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(IslandMotionAndRestWaylandPath)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
