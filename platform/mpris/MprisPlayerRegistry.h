#pragma once

#include "core/ports/ApplicationRegistry.h"
#include "platform/mpris/MprisPlayers.h"

namespace tovrinel {

// The media players as a registry: one entry for each role a player takes now, the Music
// app's first.
class MprisPlayerRegistry : public ApplicationRegistry {
public:
    explicit MprisPlayerRegistry(MprisPlayers& players);

    std::vector<RunningApplicationPtr> runningApplications() override;
    RunningApplicationPtr runningApplication(std::int32_t processIdentifier) override;

private:
    MprisPlayers& players_;
};

} // namespace tovrinel
