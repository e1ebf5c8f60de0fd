#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovrinel {

// Where the session bus listens, as the environment says: the first Unix-socket address of
// $DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when that socket exists. Other
// transports are not looked for; without one of these there is no session bus, and nothing
// is launched to make one.
struct BusAddress {
    std::string address; // the one entry, as libdbus takes it
    std::string socket;  // the socket's path, or its abstract name
    bool abstract = false;

    static std::optional<BusAddress> session();
    // The first usable entry of a D-Bus address list such as "unix:path=/run/user/1000/bus".
    static std::optional<BusAddress> parse(std::string_view addresses);
};

} // namespace tovrinel
