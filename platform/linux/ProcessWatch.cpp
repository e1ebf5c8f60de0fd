/*
 * Tells whether one process has ended. The constructor opens a process file descriptor and
 * remembers whether the pid was already missing; hasEnded() then polls that descriptor, or reads
 * the process's stat line when none could be opened.
 */
#include "platform/linux/ProcessWatch.h"

#include "platform/linux/SmallFile.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tovrinel {

ProcessWatch::ProcessWatch(std::int32_t pid)
    : pid_(pid)
{
#ifdef SYS_pidfd_open
    fd_ = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    // Only ESRCH proves absence; after any other failure hasEnded() asks /proc.
    goneAtStart_ = fd_ < 0 && errno == ESRCH;
#endif
}

ProcessWatch::~ProcessWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ProcessWatch::hasEnded() const
{
    if (goneAtStart_)
        return true;
    if (fd_ < 0)
        return endedByProc();
    // Readable once the process has exited.
    pollfd ended { fd_, POLLIN, 0 };
    return ::poll(&ended, 1, 0) == 1;
}

bool ProcessWatch::endedByProc() const
{
    const auto stat = readSmallFile("/proc/" + std::to_string(pid_) + "/stat");
    if (!stat)
        return true;
    // "pid (command) state ...": the command may itself hold parentheses and spaces.
    const auto close = stat->rfind(')');
    if (close == std::string::npos || close + 2 >= stat->size())
        return true;
    // In "42 (a) b) S 1" the last parenthesis is at index 8, so the state is at 10.
    const char state = (*stat)[close + 2];
    return state == 'Z' || state == 'X';
}

} // namespace tovrinel
