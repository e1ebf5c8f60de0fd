#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tovrinel::test {

// How a test starts a program.
struct Invocation {
    std::string program; // a path
    std::vector<std::string> arguments;
    // Variables set for it; nothing unsets one.
    std::map<std::string, std::optional<std::string>> environment;
    // Without the capability that lets root write anywhere, so a read-only folder is
    // read-only to it even when the tests run as root.
    bool withoutPermissionOverride = false;
};

// A program the test started, its standard output and error read apart. Killed and reaped
// with the object if it is still running.
class Program {
public:
    explicit Program(const Invocation& invocation);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    // Whether it has not ended yet.
    bool running();

    // The next line on standard output, without its line feed; nothing if the output ends
    // or no line comes within the margin.
    std::optional<std::string> nextLine(std::chrono::milliseconds margin = std::chrono::seconds(20));
    // The same of standard error.
    std::optional<std::string> nextErrorLine(std::chrono::milliseconds margin = std::chrono::seconds(20));

    struct Ended {
        std::optional<int> status; // nothing when killed by a signal, or still running after the margin
        std::string out;           // all it wrote that nextLine did not take
        std::string err;
    };
    // Waits for it to end on its own (killing it after the margin).
    Ended finish(std::chrono::milliseconds margin = std::chrono::seconds(20));
    // Ends it with SIGKILL and waits until it is reaped.
    void kill();

private:
    // Reads what is there within the margin; false once both outputs ended or nothing came.
    bool readMore(std::chrono::milliseconds margin);
    std::optional<std::string> lineOf(std::string& text, const int& fd, std::chrono::milliseconds margin);

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    std::optional<int> status_;
    bool reaped_ = false;
};

// Runs a program to its end.
Program::Ended run(const Invocation& invocation);

} // namespace tovrinel::test
