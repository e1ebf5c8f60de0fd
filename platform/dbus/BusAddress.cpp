/*
 * Finds the session bus's Unix socket from the environment and turns D-Bus address text into a
 * socket path or abstract name. session() hands a non-empty variable to parse(), which tries the
 * entries between semicolons through parseOne() until one is usable. Otherwise it builds an
 * address from the runtime directory, escaping the path for the address while keeping it raw for
 * the socket.
 */
#include "platform/dbus/BusAddress.h"

#include <sys/stat.h>

#include <cstdlib>

namespace tovrinel {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Address values escape bytes as %XX.
std::optional<std::string> unescaped(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            text += value[i];
            continue;
        }
        // Two digits must follow the percent sign: "%2" has size 2, so at i = 0 the test 0 + 2 >=
        // 2 refuses it.
        if (i + 2 >= value.size())
            return std::nullopt;
        const int high = hexValue(value[i + 1]);
        const int low = hexValue(value[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%20" gives 2 * 16 + 0 = 32, a space.
        text += char(high * 16 + low);
        i += 2;
    }
    return text;
}

std::string escaped(std::string_view value)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const char c : value) {
        // Unsigned, so that a byte above 127 shifts to a digit index from 8 to 15 and not to a
        // negative one.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || byte == '-' || byte == '_' || byte == '/' || byte == '.' || byte == '\\' || byte == '*';
        if (plain) {
            text += c;
        } else {
            text += '%';
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
    }
    return text;
}

std::optional<BusAddress> parseOne(std::string_view entry)
{
    constexpr std::string_view unix = "unix:";
    if (!entry.starts_with(unix))
        return std::nullopt;
    std::string_view keys = entry.substr(unix.size());
    while (!keys.empty()) {
        // find() gives npos when no comma is left, and min() turns that into the rest of the text.
        // The prefix below is capped likewise, as removing more than is there is undefined.
        const auto comma = std::min(keys.find(','), keys.size());
        const auto pair = keys.substr(0, comma);
        keys.remove_prefix(std::min(comma + 1, keys.size()));
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        const auto key = pair.substr(0, equals);
        if (key != "path" && key != "abstract")
            continue;
        auto socket = unescaped(pair.substr(equals + 1));
        // A bad escape or empty value gives up this entry only; parse() goes on to the next.
        if (!socket || socket->empty())
            return std::nullopt;
        return BusAddress { std::string(entry), std::move(*socket), key == "abstract" };
    }
    return std::nullopt;
}

} // namespace

std::optional<BusAddress> BusAddress::parse(std::string_view addresses)
{
    while (!addresses.empty()) {
        const auto semicolon = std::min(addresses.find(';'), addresses.size());
        if (auto address = parseOne(addresses.substr(0, semicolon)))
            return address;
        addresses.remove_prefix(std::min(semicolon + 1, addresses.size()));
    }
    return std::nullopt;
}

std::optional<BusAddress> BusAddress::session()
{
    // A variable that is set but names no usable socket ends the search here, without trying the
    // runtime directory.
    if (const char* addresses = std::getenv("DBUS_SESSION_BUS_ADDRESS"); addresses && *addresses)
        return parse(addresses);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/')
        return std::nullopt;
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return std::nullopt;
    return BusAddress { "unix:path=" + escaped(socket), socket, false };
}

} // namespace tovrinel
