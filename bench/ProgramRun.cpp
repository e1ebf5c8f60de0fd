#include "bench/ProgramRun.h"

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
#include <thread>
#include <unistd.h>

namespace tovrinel::bench {

namespace {

// The number after "key:" in a /proc status file, or 0.
long statusField(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return 0;
}

} // namespace

std::string besideBenchmark(const char* name)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? size_t(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

RunningProgram::RunningProgram(const std::string& path, const std::vector<std::string>& arguments)
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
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

std::optional<double> runUntilFirstLine(const std::string& program, const char* argument, double thenSeconds)
{
    RunningProgram run(program, argument ? std::vector<std::string> { argument } : std::vector<std::string> {});
    if (!run.waitForFirstLine())
        return std::nullopt;
    if (thenSeconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(thenSeconds));
    return run.stop();
}

} // namespace tovrinel::bench
