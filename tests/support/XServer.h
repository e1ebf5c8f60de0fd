#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

namespace tovrinel::test {

// A bare X server (Xvfb) of the test's own, beside the harness's desktop, with the screens
// given as "WxH". It picks a free display number itself, among all the servers of the
// machine (a number the test chose could be another's). Stopped with the object.
class XServer {
public:
    explicit XServer(const std::vector<std::string>& screens);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }
    // Sends the signal and waits until the server has ended and is reaped.
    void stop(int signal = SIGTERM);

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace tovrinel::test
