#include "platform/dbus/BusGreeting.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace tovrinel::BusGreeting {

int connectedSocket(const BusAddress& address)
{
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    const std::size_t offset = address.abstract ? 1 : 0; // an abstract name starts with a zero byte
    if (address.socket.size() + offset >= sizeof where.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(where.sun_path + offset, address.socket.data(), address.socket.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + address.socket.size() + (address.abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A Unix socket connects at once or not at all; a full backlog is a bus too busy to use now.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string authenticationRequest()
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string request(1, '\0');
    request += "AUTH EXTERNAL ";
    for (const char c : std::to_string(::getuid())) {
        request += digits[static_cast<unsigned char>(c) >> 4];
        request += digits[static_cast<unsigned char>(c) & 15];
    }
    request += "\r\n";
    return request;
}

} // namespace tovrinel::BusGreeting
