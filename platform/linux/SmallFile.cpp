/*
 * Reads a file in pieces until read() reports its end, and only then hands the text over; an error
 * or too much data leaves the result empty.
 */
#include "platform/linux/SmallFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrinel {

std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit)
{
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer before fstat() can turn it down.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> contents;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string text;
        char buffer[4096];
        for (;;) {
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            // Exactly limit bytes still pass; one more gives nothing, not a shortened text.
            if (n < 0 || text.size() + static_cast<std::size_t>(n) > limit)
                break;
            if (n == 0) {
                contents = std::move(text);
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return contents;
}

} // namespace tovrinel
