#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

namespace tovrinel::test {

// A program the test started (found on PATH, output discarded), ended and reaped when the
// object goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Sends the signal and waits until the process has ended and is reaped.
    void stop(int signal = SIGKILL);

private:
    pid_t pid_ = -1;
};

} // namespace tovrinel::test
