/*
 * Runs a program with its standard output and error on two pipes, collecting both while the test
 * waits for lines or for the end. The constructor forks and executes; readMore() is the one place
 * that reads the pipes, and it marks an ended output by setting its descriptor to -1. nextLine()
 * and nextErrorLine() take lines out of the collected text, and finish() returns what is left.
 * Reaping happens once, in running() or kill(), and reaped_ keeps the process id from being used
 * afterwards.
 */
#include "tests/support/Program.h"

#include "tests/support/Eventually.h"

#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

extern char** environ;

namespace tovrinel::test {

namespace {

// Changed variables are left out of the inherited ones and then added back only if they have a
// value, so an empty optional unsets one. With A=1 and B=2 inherited, changing B to an empty
// optional leaves just A=1.
std::vector<std::string> environmentWith(const std::map<std::string, std::optional<std::string>>& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (!changes.contains(variable.substr(0, variable.find('='))))
            result.push_back(variable);
    }
    for (const auto& [name, value] : changes) {
        if (value)
            result.push_back(name + "=" + *value);
    }
    return result;
}

// Root keeps its other powers; only the override of file permissions goes, for this
// process and whatever it executes.
void dropPermissionOverride()
{
    constexpr unsigned override = 1u << CAP_DAC_OVERRIDE;
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    // Version 3 of the capability interface uses two 32-bit halves; CAP_DAC_OVERRIDE lies in the
    // first.
    __user_cap_data_struct data[2] {};
    if (syscall(SYS_capget, &header, data) == 0) {
        data[0].effective &= ~override;
        data[0].permitted &= ~override;
        data[0].inheritable &= ~override;
        syscall(SYS_capset, &header, data);
    }
    // When root executes a program, its capabilities are granted anew within the bounding set, so
    // clearing the process's own sets would not last past execve.
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
}

} // namespace

Program::Program(const Invocation& invocation)
{
    int outEnds[2];
    int errEnds[2];
    if (pipe(outEnds) != 0 || pipe(errEnds) != 0)
        return;
    // The strings and pointer arrays are built before the fork, since allocating in the child of a
    // threaded process can deadlock. The pointers borrow from argv and env, which must stay
    // unchanged until execve.
    std::vector<std::string> argv { invocation.program };
    argv.insert(argv.end(), invocation.arguments.begin(), invocation.arguments.end());
    const std::vector<std::string> env = environmentWith(invocation.environment);
    std::vector<char*> argp;
    for (const auto& arg : argv)
        argp.push_back(const_cast<char*>(arg.c_str()));
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& variable : env)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        dup2(outEnds[1], STDOUT_FILENO);
        dup2(errEnds[1], STDERR_FILENO);
        for (int fd : { outEnds[0], outEnds[1], errEnds[0], errEnds[1] })
            close(fd);
        if (invocation.withoutPermissionOverride)
            dropPermissionOverride();
        execve(argp[0], argp.data(), envp.data());
        // Skips exit handlers and stdio buffers copied from the test process, which must not run
        // or be flushed twice.
        _exit(127);
    }
    // With a write end still open here, the pipes would never report their end.
    close(outEnds[1]);
    close(errEnds[1]);
    out_ = outEnds[0];
    err_ = errEnds[0];
}

Program::~Program()
{
    kill();
    for (int fd : { out_, err_ }) {
        if (fd >= 0)
            close(fd);
    }
}

bool Program::readMore(std::chrono::milliseconds margin)
{
    // poll ignores negative descriptors, so an output that has ended no longer takes part.
    pollfd ready[2] = { { out_, POLLIN, 0 }, { err_, POLLIN, 0 } };
    if (out_ < 0 && err_ < 0)
        return false;
    if (poll(ready, 2, int(margin.count())) <= 0)
        return false;
    int* fds[2] = { &out_, &err_ };
    std::string* texts[2] = { &outText_, &errText_ };
    for (int i = 0; i < 2; ++i) {
        // A hang-up counts as readable: remaining data is read first, then a read of 0 closes the
        // descriptor.
        if (*fds[i] < 0 || !(ready[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char chunk[4096];
        const ssize_t read = ::read(*fds[i], chunk, sizeof chunk);
        if (read > 0) {
            texts[i]->append(chunk, std::size_t(read));
        } else {
            close(*fds[i]);
            *fds[i] = -1;
        }
    }
    return true;
}

std::optional<std::string> Program::nextLine(std::chrono::milliseconds margin)
{
    return lineOf(outText_, out_, margin);
}

std::optional<std::string> Program::nextErrorLine(std::chrono::milliseconds margin)
{
    return lineOf(errText_, err_, margin);
}

// Collected text is searched before the time or descriptor is checked, so buffered lines still
// come out after the output ended. From "a\nb" it takes "a"; "b" stays for finish(). The
// descriptor is a reference because readMore() may set it to -1 during the loop.
std::optional<std::string> Program::lineOf(std::string& text, const int& fd, std::chrono::milliseconds margin)
{
    const auto end = std::chrono::steady_clock::now() + margin;
    for (;;) {
        const auto feed = text.find('\n');
        if (feed != std::string::npos) {
            std::string line = text.substr(0, feed);
            text.erase(0, feed + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (fd < 0 || left.count() <= 0 || !readMore(left))
            return std::nullopt;
    }
}

Program::Ended Program::finish(std::chrono::milliseconds margin)
{
    if (pid_ <= 0)
        return {};
    const auto end = std::chrono::steady_clock::now() + margin;
    // Reading while waiting matters: a program that fills a pipe nobody empties would block and
    // not exit.
    while (out_ >= 0 || err_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readMore(left))
            break;
    }
    // Its outputs end as it exits; give it the rest of the margin to be gone.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    eventually([&] { return !running(); }, std::max(left, std::chrono::milliseconds(0)));
    kill();
    return { status_, outText_, errText_ };
}

bool Program::running()
{
    if (pid_ <= 0 || reaped_)
        return false;
    int result = 0;
    if (waitpid(pid_, &result, WNOHANG) != pid_)
        return true;
    reaped_ = true;
    if (WIFEXITED(result))
        status_ = WEXITSTATUS(result);
    return false;
}

// Asking running() first keeps the exit status of a program that has already ended. One killed
// here leaves status_ empty.
void Program::kill()
{
    if (!running())
        return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reaped_ = true;
}

Program::Ended run(const Invocation& invocation)
{
    Program program(invocation);
    return program.finish();
}

} // namespace tovrinel::test
