/*
 * Starts an Xvfb server on a display number it picks itself and ends it again. The constructor
 * passes the server a pipe and waits for the number to arrive there; only a complete line sets
 * display_. stop() signals and reaps the process, then clears pid_ so that a second call does
 * nothing.
 */
#include "tests/support/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tovrinel::test {

XServer::XServer(const std::vector<std::string>& screens)
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
    std::vector<std::string> argv { "Xvfb", "-displayfd", std::to_string(ends[1]), "-nolisten", "tcp" };
    // A screen given as "800x600" becomes "-screen 0 800x600x24".
    for (std::size_t i = 0; i < screens.size(); ++i)
        argv.insert(argv.end(), { "-screen", std::to_string(i), screens[i] + "x24" });
    std::vector<char*> args;
    for (auto& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        close(ends[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    // Once the child holds the only write end, a server that dies early ends the read at once
    // instead of using up the 20 seconds.
    close(ends[1]);
    // The server writes its display number once it accepts connections.
    pollfd ready { ends[0], POLLIN, 0 };
    std::string number;
    char chunk[16];
    while (number.find('\n') == std::string::npos && poll(&ready, 1, 20000) > 0) {
        const ssize_t read = ::read(ends[0], chunk, sizeof chunk);
        if (read <= 0)
            break;
        number.append(chunk, std::size_t(read));
    }
    close(ends[0]);
    if (number.find('\n') != std::string::npos)
        display_ = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() { stop(); }

void XServer::stop(int signal)
{
    if (pid_ <= 0)
        return;
    kill(pid_, signal);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

} // namespace tovrinel::test
