#include "platform/wayland/WaylandDisplayClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace tovrinel {

WaylandDisplayClaim WaylandDisplayClaim::claim(const std::string& runtimeDirectory, const std::string& display)
{
    // A display given as a path has its own folder; its last part names the lock.
    const std::string name = display.substr(display.find_last_of('/') + 1);
    if (runtimeDirectory.empty() || runtimeDirectory.front() != '/' || name.empty())
        return { Result::unavailable, -1 };
    const std::string path = runtimeDirectory + "/tovrinel-" + name + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return { Result::unavailable, -1 };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return { Result::heldByAnother, -1 };
    }
    return { Result::claimed, fd };
}

WaylandDisplayClaim::WaylandDisplayClaim(WaylandDisplayClaim&& other) noexcept
    : result_(other.result_)
    , fd_(std::exchange(other.fd_, -1))
{
}

WaylandDisplayClaim::~WaylandDisplayClaim()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace tovrinel
