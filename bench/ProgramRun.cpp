/*
 * Runs programs as child processes, waits for their first output line through a pipe and reads
 * their use of the machine from /proc. The constructor forks and execs, waitForFirstLine() and
 * usage() watch the live child, and stop(), which the destructor also calls, kills and reaps it.
 * They share pid_: above 0 it is a child still to be reaped, -1 means there is nothing to end.
 * showTimesToFirstLine() starts a fresh process for each timing.
 */
#include "bench/ProgramRun.h"

#include "bench/OwnUsage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovrinel::bench {

std::string besideBenchmark(const char* name)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? size_t(length) : 0);
    // Keeps the folder with its slash: "/a/bin/bench" gives "/a/bin/". When the link cannot be
    // read, the path is empty, npos + 1 wraps to 0 and the bare name comes back.
    return path.substr(0, path.rfind('/') + 1) + name;
}

RunningProgram::RunningProgram(const std::string& path, const std::vector<std::string>& arguments)
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
    // Built before fork(), so that the child has only system calls to make until execv. The
    // pointers borrow from path and arguments.
    std::vector<char*> argv { const_cast<char*>(path.c_str()) };
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(ends[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(ends[0]);
        close(ends[1]);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    // If the parent kept this write end open, the pipe would never report its end, and a child
    // that died without a line would cost the whole margin.
    close(ends[1]);
    output_ = ends[0];
}

RunningProgram::~RunningProgram()
{
    stop();
}

bool RunningProgram::waitForFirstLine(double marginSeconds)
{
    char chunk[256];
    pollfd ready { output_, POLLIN, 0 };
    while (poll(&ready, 1, int(marginSeconds * 1000)) > 0) {
        const ssize_t read = ::read(output_, chunk, sizeof chunk);
        if (read <= 0)
            return false;
        if (std::memchr(chunk, '\n', size_t(read)))
            return true;
    }
    return false;
}

std::optional<ProcessUsage> RunningProgram::usage() const
{
    const std::string proc = "/proc/" + std::to_string(pid_);
    std::ifstream stat(proc + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The name in parentheses may itself hold spaces or ')', so the fields are counted from behind
    // the last one; + 2 skips ") " to the state.
    const auto afterName = text.rfind(')');
    if (afterName == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(afterName + 2));
    std::string field;
    ProcessUsage usage;
    // state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15)
            usage.cpuSeconds += double(std::stoll(field)) / double(sysconf(_SC_CLK_TCK));
    }
    if (DIR* tasks = opendir((proc + "/task").c_str())) {
        while (const dirent* task = readdir(tasks)) {
            if (task->d_name[0] == '.')
                continue;
            const std::string status = proc + "/task/" + task->d_name + "/status";
            usage.wakeupsByThread[std::strtol(task->d_name, nullptr, 10)]
                = statusField(status, "voluntary_ctxt_switches") + statusField(status, "nonvoluntary_ctxt_switches");
        }
        closedir(tasks);
    }
    usage.residentKiB = statusField(proc + "/status", "VmRSS");
    return usage;
}

// With 5 for thread 10 earlier, and now 9 for it and 3 for a new thread 11, the sum is 4 + 3 = 7.
long ProcessUsage::wakeupsSince(const ProcessUsage& earlier) const
{
    long sum = 0;
    for (const auto& [thread, count] : wakeupsByThread) {
        const auto before = earlier.wakeupsByThread.find(thread);
        sum += count - (before == earlier.wakeupsByThread.end() ? 0 : before->second);
    }
    return sum;
}

double RunningProgram::stop()
{
    // kill() with -1 would signal every process this user may signal, so a child that never
    // started or was already ended must not get there.
    if (pid_ <= 0)
        return 0;
    kill(pid_, SIGKILL);
    rusage usage {};
    wait4(pid_, nullptr, 0, &usage);
    close(output_);
    pid_ = -1;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void showTimesToFirstLine(benchmark::State& state, const std::string& name, const Command& program, const Command& floor, int runs, double goalRatio)
{
    auto milliseconds = [](const Command& command) -> std::optional<double> {
        const auto start = std::chrono::steady_clock::now();
        RunningProgram run(command.path, command.arguments);
        if (!run.waitForFirstLine())
            return std::nullopt;
        // Taken before the destructor of run kills and reaps the program, so ending it is not
        // counted.
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        // Needs at least one value; of an even count it takes the upper middle, the 21st of 40.
        return values[values.size() / 2];
    };
    std::vector<double> programTimes, floorTimes;
    for (int i = 0; i < runs; ++i) {
        const auto programTime = milliseconds(program);
        const auto floorTime = milliseconds(floor);
        if (!programTime || !floorTime) {
            state.SkipWithError(("no first line from " + name + " or its floor").c_str());
            return;
        }
        programTimes.push_back(*programTime);
        floorTimes.push_back(*floorTime);
    }
    state.counters[name + "_ms"] = median(programTimes);
    state.counters["floor_ms"] = median(floorTimes);
    state.counters["ratio"] = median(programTimes) / median(floorTimes);
    state.counters["goal_ratio"] = goalRatio;
}

} // namespace tovrinel::bench
