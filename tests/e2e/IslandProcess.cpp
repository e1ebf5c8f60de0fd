/*
 * Starts the island as a child process and lets a test read its output, find its windows and wait
 * for its end. Standard output comes through a pipe into buffered_, from which nextLine() and
 * terminateAndReadRest() take text; standard error goes to an in-memory file that can be read at
 * any time. status_ records that the child has been reaped, and every later wait or kill depends
 * on it.
 */
#include "tests/e2e/IslandProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tovrinel::test {

IslandProcess::IslandProcess()
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return;
    // A memory file never fills up as an unread pipe would, so the island cannot block on its
    // error output. The copy made by dup2 does not inherit close-on-exec and survives the execl.
    errors_ = memfd_create("island-errors", MFD_CLOEXEC);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(errors_ >= 0 ? errors_ : open("/dev/null", O_WRONLY), STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(TOVRINEL_BIN_DIR "/tovrinel", "tovrinel", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its writing end, or reading would never see the end of the output after
    // the island exits.
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
}

IslandProcess::~IslandProcess()
{
    // A reaped pid may already belong to another process, so the kill is only for a child not yet
    // waited for.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0)
        close(output_);
    if (errors_ >= 0)
        close(errors_);
}

std::string IslandProcess::errorOutput() const
{
    struct stat file {};
    if (errors_ < 0 || fstat(errors_, &file) != 0)
        return {};
    // Keeps the last 16384 bytes: a file of 20000 bytes is read from offset 3616. pread leaves the
    // file offset alone, which the island shares for its writing.
    const off_t from = std::max<off_t>(0, file.st_size - 16384);
    std::string text(std::size_t(file.st_size - from), '\0');
    const auto read = pread(errors_, text.data(), text.size(), from);
    text.resize(read > 0 ? std::size_t(read) : 0);
    return text;
}

// False means either that the margin passed or that the output ended; only the latter sets ended_.
bool IslandProcess::readMore(std::chrono::milliseconds margin)
{
    if (ended_)
        return false;
    pollfd ready { output_, POLLIN, 0 };
    if (poll(&ready, 1, int(margin.count())) <= 0)
        return false;
    char chunk[4096];
    const ssize_t read = ::read(output_, chunk, sizeof chunk);
    if (read <= 0) {
        ended_ = true;
        return false;
    }
    buffered_.append(chunk, size_t(read));
    return true;
}

std::optional<std::string> IslandProcess::nextLine(std::chrono::milliseconds margin)
{
    // One deadline covers all reads, so output trickling in without a newline cannot extend the
    // wait. An unfinished line stays in buffered_ for the next call.
    const auto end = std::chrono::steady_clock::now() + margin;
    for (;;) {
        const auto feed = buffered_.find('\n');
        if (feed != std::string::npos) {
            std::string line = buffered_.substr(0, feed);
            buffered_.erase(0, feed + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readMore(left))
            return std::nullopt;
    }
}

Desktop::Window IslandProcess::window()
{
    Desktop::Window found = 0;
    eventually([&] {
        const auto windows = Desktop::windowsOf(pid_);
        found = windows.empty() ? 0 : windows.front();
        return found != 0;
    });
    return found;
}

std::optional<int> IslandProcess::exitStatus(std::chrono::milliseconds margin)
{
    // A child can be waited for only once, so later calls answer from status_.
    if (status_)
        return status_;
    int result = 0;
    const bool ended = eventually([&] { return waitpid(pid_, &result, WNOHANG) == pid_; }, margin);
    if (!ended)
        return std::nullopt;
    status_ = WIFEXITED(result) ? std::optional<int>(WEXITSTATUS(result)) : std::optional<int>(-1);
    howItEnded_ = WIFEXITED(result) ? "exit status " + std::to_string(WEXITSTATUS(result)) : "signal " + std::to_string(WTERMSIG(result));
    return WIFEXITED(result) ? status_ : std::nullopt;
}

std::string IslandProcess::terminateAndReadRest()
{
    if (!status_) {
        kill(pid_, SIGTERM);
        int result = 0;
        waitpid(pid_, &result, 0);
        // Marks the child as reaped, so the destructor does not signal it; the real result is not
        // kept.
        status_ = -1;
    }
    // Drains what is still in the pipe, until its end or a second without output.
    while (readMore(std::chrono::milliseconds(1000))) {
    }
    std::string rest;
    rest.swap(buffered_);
    return rest;
}

void IslandProcess::quitFromTheMenu(int x, int y)
{
    namespace D = Desktop;
    // Noted before the click, as the menu is recognised as the process's visible window that is
    // not this one.
    const D::Window panel = window();
    D::click(x, y, 3);
    D::Window menu = 0;
    // A failed ASSERT_TRUE returns from this function only; the calling test goes on.
    ASSERT_TRUE(eventually([&] {
        for (D::Window w : D::windowsOf(pid())) {
            if (w != panel)
                menu = w;
        }
        return menu != 0;
    })) << "no menu opened";
    const D::Geometry item = D::geometry(menu); // one item: the middle of the menu is on it
    D::click(item.x + item.width / 2, item.y + item.height / 2);
}

} // namespace tovrinel::test
