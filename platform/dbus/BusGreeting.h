#pragma once

#include "platform/dbus/BusAddress.h"

#include <chrono>
#include <optional>
#include <string>

namespace tovrinel::BusGreeting {

// The start of a conversation with a bus, before libdbus takes over: a socket connected to
// the bus's and the client's first words. A bus that answers them is one that will talk.

// A non-blocking socket connected to the bus's, or -1.
int connectedSocket(const BusAddress& address);

// The client's first words: a zero byte, then the request to authenticate as this user.
std::string authenticationRequest();

// Whether the session bus answers the first words within `patience`, waited for on this
// thread; nothing when there is no session bus to ask. For the one moment before the event
// loop runs, where something that would block on a silent bus must be kept from it.
std::optional<bool> sessionBusAnswers(std::chrono::milliseconds patience);

} // namespace tovrinel::BusGreeting
