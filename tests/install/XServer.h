#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tovrinel::test {

// A bare X server (Xvfb) of the test's own, beside the harness's desktop, with the screens
// given as "WxH". Stopped with the object.
class XServer {
public:
    explicit XServer(const std::vector<std::string>& screens);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace tovrinel::test
