// CPU the island takes while it rests collapsed, beside the floor of a bare Qt process that
// runs a frame timer at the same rate and does nothing else. The figure is the share of one
// core over a quiet spell after start-up: the process's CPU time over a long run minus that
// over a short one, so start-up itself cancels out.
#include <benchmark/benchmark.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr double shortRunSeconds = 1.0;
constexpr double longRunSeconds = 6.0;

std::string besideBenchmark(const char* name)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? size_t(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Runs the program for that long after its first line; its CPU seconds over its whole life,
// or a negative number when it never wrote a line.
double cpuSecondsOfRun(const std::string& program, const char* argument, double seconds)
{
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ends[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(ends[0]);
        close(ends[1]);
        execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    bool gotLine = false;
    char chunk[256];
    pollfd ready { ends[0], POLLIN, 0 };
    while (!gotLine && poll(&ready, 1, 20000) > 0) {
        const ssize_t read = ::read(ends[0], chunk, sizeof chunk);
        if (read <= 0)
            break;
        gotLine = std::memchr(chunk, '\n', size_t(read)) != nullptr;
    }
    if (gotLine)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    kill(pid, SIGKILL);
    rusage usage {};
    wait4(pid, nullptr, 0, &usage);
    close(ends[0]);
    if (!gotLine)
        return -1;
    auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

void idleCpu(benchmark::State& state, const char* program, const char* argument)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run it inside tests/harness/with-desktop");
        return;
    }
    const std::string path = besideBenchmark(program);
    double share = 0;
    for (auto _ : state) {
        const double shortRun = cpuSecondsOfRun(path, argument, shortRunSeconds);
        const double longRun = cpuSecondsOfRun(path, argument, longRunSeconds);
        if (shortRun < 0 || longRun < 0) {
            state.SkipWithError(("no first line from " + path).c_str());
            return;
        }
        share = (longRun - shortRun) / (longRunSeconds - shortRunSeconds);
    }
    state.counters["cpu%"] = share * 100;
}

void IdleCollapsedCpu(benchmark::State& state) { idleCpu(state, "tovrinel", nullptr); }
void IdleCpuFloorBareQtFrameTimer(benchmark::State& state) { idleCpu(state, "tovrinel-bench-bare-window", "--frame-timer"); }

} // namespace

BENCHMARK(IdleCollapsedCpu)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(IdleCpuFloorBareQtFrameTimer)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
