/*
 * Starts a program through posix_spawnp with its output sent to /dev/null, and later signals and
 * reaps it. A positive pid_ means the child still has to be waited for; stop() resets it to -1, so
 * the destructor does nothing after an explicit stop().
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace tovrinel::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int error = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The destructor does not run for a constructor that throws, so no stop() follows a failed
    // start.
    if (error != 0)
        throw std::runtime_error("cannot start " + argv.front());
}

ChildProcess::~ChildProcess() { stop(); }

void ChildProcess::stop(int signal)
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, signal);
    // A signal handled by the test can interrupt the wait with EINTR; without the retry the child
    // would be left unreaped.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

} // namespace tovrinel::test
