#pragma once

#include "platform/dbus/BusAddress.h"

#include <string>

namespace tovrinel::BusGreeting {

// The start of a conversation with a bus, before libdbus takes over: a socket connected to
// the bus's and the client's first words. A bus that answers them is one that will talk.

// A non-blocking socket connected to the bus's, or -1.
int connectedSocket(const BusAddress& address);

// The client's first words: a zero byte, then the request to authenticate as this user.
std::string authenticationRequest();

} // namespace tovrinel::BusGreeting
