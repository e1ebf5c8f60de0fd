#include "bench/ProgramRun.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tovrinel::bench {

std::string besideBenchmark(const char* name)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? size_t(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

std::optional<double> runUntilFirstLine(const std::string& program, const char* argument, double thenSeconds)
{
    int ends[2];
    if (pipe(ends) != 0)
        return std::nullopt;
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
    if (gotLine && thenSeconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(thenSeconds));
    kill(pid, SIGKILL);
    rusage usage {};
    wait4(pid, nullptr, 0, &usage);
    close(ends[0]);
    if (!gotLine)
        return std::nullopt;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace tovrinel::bench
