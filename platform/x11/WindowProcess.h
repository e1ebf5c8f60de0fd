#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrinel {

// The process that shows a window, or 0 when it cannot be known.
//
// The X server's own record of the client connection comes first: it is right for clients
// that never set _NET_WM_PID (plain Xt programs such as xlogo) and for sandboxed ones whose
// _NET_WM_PID counts in another process namespace. Without it, the window's _NET_WM_PID is
// used only when WM_CLIENT_MACHINE names this machine, since a process id means nothing on
// another host.
std::int32_t windowProcess(std::optional<std::uint32_t> serverRecord, std::optional<std::uint32_t> netWmPid,
    std::optional<std::string_view> clientMachine, std::string_view thisMachine);

} // namespace tovrinel
