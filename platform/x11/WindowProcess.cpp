/*
 * Settles a window's process id by trying the server's record, then the client's own claim.
 */
#include "platform/x11/WindowProcess.h"

#include <limits>

namespace tovrinel {

namespace {

std::int32_t processId(std::optional<std::uint32_t> value)
{
    // Absent, zero and above 2147483647 all become 0, so an unusable server record falls through
    // to the next source.
    if (!value || *value == 0 || *value > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(*value);
}

} // namespace

std::int32_t windowProcess(std::optional<std::uint32_t> serverRecord, std::optional<std::uint32_t> netWmPid,
    std::optional<std::string_view> clientMachine, std::string_view thisMachine)
{
    if (const auto pid = processId(serverRecord))
        return pid;
    // A missing machine name counts as another machine.
    if (!clientMachine || *clientMachine != thisMachine)
        return 0;
    return processId(netWmPid);
}

} // namespace tovrinel
