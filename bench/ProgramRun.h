#pragma once

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace benchmark {
class State;
}

namespace tovrinel::bench {

// A program beside this benchmark's own binary.
std::string besideBenchmark(const char* name);

// What a running process has used so far, read from /proc.
struct ProcessUsage {
    double cpuSeconds = 0; // user and system time of all its threads
    std::map<long, long> wakeupsByThread; // times each live thread slept and was woken
    long residentKiB = 0;

    // Wake-ups since an earlier reading: threads that started since count from none.
    long wakeupsSince(const ProcessUsage& earlier) const;
};

// A program started with its standard output read by us and its errors dropped; ended
// (SIGKILL) with the object unless it was stopped before.
class RunningProgram {
public:
    explicit RunningProgram(const std::string& path, const std::vector<std::string>& arguments = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return pid_; }
    // Waits up to the margin for its first line.
    bool waitForFirstLine(double marginSeconds = 20);
    std::optional<ProcessUsage> usage() const;
    // Ends it; its CPU seconds over its whole life.
    double stop();

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

// A program beside the benchmark and what it is started with.
struct Command {
    std::string path;
    std::vector<std::string> arguments = {};
};

// The medians of the milliseconds from exec to the first line on standard output, of a
// program and of its floor, each run that many times, in turn, so that a busy spell of the
// machine weighs on both; each run is ended once its line came. Shown as the counters
// NAME_ms and floor_ms, their ratio and the goal for it; an error when a run wrote no line.
void showTimesToFirstLine(benchmark::State& state, const std::string& name, const Command& program, const Command& floor, int runs, double goalRatio);

} // namespace tovrinel::bench
