#pragma once

#include "tests/e2e/Desktop.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

namespace tovrinel::test {

// The real tovrinel program, started on the harness's desktop with its standard output
// read line by line. Killed with the object if it is still running.
class IslandProcess {
public:
    IslandProcess();
    ~IslandProcess();
    IslandProcess(const IslandProcess&) = delete;
    IslandProcess& operator=(const IslandProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The next line it writes, without its line feed; nothing if it writes none within the
    // margin or its output ends.
    std::optional<std::string> nextLine(std::chrono::milliseconds margin = std::chrono::seconds(20));
    // The island's window, once it is shown.
    Desktop::Window window();

    // Its exit status once it has ended on its own; nothing if it is still running after
    // the margin, or was killed by a signal.
    std::optional<int> exitStatus(std::chrono::milliseconds margin = std::chrono::seconds(20));
    // How it ended, once exitStatus saw it end ("exit status 1", "signal 11"); empty before.
    const std::string& howItEnded() const { return howItEnded_; }
    // The last 16 KiB it wrote on its standard error.
    std::string errorOutput() const;
    // Opens the context menu with a secondary click at (x, y), on the island, and clicks its
    // one item.
    void quitFromTheMenu(int x, int y);
    // Ends it (SIGTERM) and returns all it wrote that was not read yet.
    std::string terminateAndReadRest();

    static constexpr const char* placementOnHarnessScreen
        = "[Tovrinel] centered panel=(530.0, 748.0, 380.0, 152.0) screenMidX=720.0";

private:
    bool readMore(std::chrono::milliseconds margin);

    pid_t pid_ = -1;
    int output_ = -1;
    int errors_ = -1; // a file in memory that its standard error goes to
    std::string buffered_;
    bool ended_ = false;
    std::optional<int> status_;
    std::string howItEnded_;
};

} // namespace tovrinel::test
