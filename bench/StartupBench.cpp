// Start-up to the placement line: the real program from exec until it has written the line
// for its first placement, beside the floor of a bare Qt process that makes, places and
// announces a window of the same kind. Both run on the benchmark's desktop.
#include <benchmark/benchmark.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A program beside this benchmark's own binary.
std::string besideBenchmark(const char* name)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? size_t(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Starts the program and waits for its first line; false if it never writes one.
bool runUntilFirstLine(const std::string& program)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ends[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(ends[0]);
        close(ends[1]);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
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
    close(ends[0]);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return gotLine;
}

void startUntilFirstLine(benchmark::State& state, const char* program)
{
    const std::string path = besideBenchmark(program);
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run it inside tests/harness/with-desktop");
        return;
    }
    for (auto _ : state) {
        if (!runUntilFirstLine(path)) {
            state.SkipWithError(("no first line from " + path).c_str());
            return;
        }
    }
}

void StartupToPlacementLine(benchmark::State& state)
{
    startUntilFirstLine(state, "tovrinel");
}

void StartupToPlacementLineFloorBareQtWindow(benchmark::State& state)
{
    startUntilFirstLine(state, "tovrinel-bench-bare-window");
}

} // namespace

BENCHMARK(StartupToPlacementLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(StartupToPlacementLineFloorBareQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
