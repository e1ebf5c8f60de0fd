#include "platform/wayland/WaylandDisplayClaim.h"

#include "platform/linux/TextParsing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <utility>

namespace tovrinel {

namespace {

// The process holding the flock on the file open as `fd`, from the kernel's table of locks,
// whose lines read "1: FLOCK  ADVISORY  WRITE 1234 00:1a:5678 0 EOF" (the pid as seen in our
// own pid namespace, 0 when the holder is outside it): the kernel's own record of who took the
// lock, rather than a pid written into the file that an island which has gone could leave.
std::optional<std::uint32_t> flockHolder(int fd)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0)
        return std::nullopt;
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", ::major(file.st_dev), ::minor(file.st_dev),
        static_cast<unsigned long long>(file.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        const auto words = TextParsing::words(line);
        // Waiters, marked "->", hold nothing.
        if (words.size() < 6 || words[1] != "FLOCK" || words[5] != device)
            continue;
        const auto pid = TextParsing::unsignedNumber(words[4]);
        if (pid && *pid > 0 && *pid <= UINT32_MAX)
            return std::uint32_t(*pid);
    }
    return std::nullopt;
}

} // namespace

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
        WaylandDisplayClaim held { Result::heldByAnother, -1 };
        held.holder_ = flockHolder(fd);
        ::close(fd);
        return held;
    }
    return { Result::claimed, fd };
}

WaylandDisplayClaim::WaylandDisplayClaim(WaylandDisplayClaim&& other) noexcept
    : result_(other.result_)
    , fd_(std::exchange(other.fd_, -1))
    , holder_(other.holder_)
{
}

WaylandDisplayClaim::~WaylandDisplayClaim()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace tovrinel
