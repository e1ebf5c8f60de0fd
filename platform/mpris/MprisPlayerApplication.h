#pragma once

#include "core/ports/ApplicationRegistry.h"
#include "platform/mpris/MprisPlayers.h"

namespace tovrinel {

// A media player as a running application: it stands for its role, so its bundle
// identifier is the role's; it has no taskbar entry of the island's own. Properties are read
// from the bus on each ask. Lives no longer than the players it came from.
class MprisPlayerApplication : public RunningApplication {
public:
    MprisPlayerApplication(MprisPlayers& players, PlayerRole role, QString busName);

    std::optional<std::string> bundleIdentifier() const override;
    ActivationPolicy activationPolicy() const override;
    bool isTerminated() const override;
    bool isActive() const override;
    std::optional<std::string> localizedName() const override;
    std::int32_t processIdentifier() const override;
    ImagePtr icon() const override;
    bool activate(unsigned options) override;

    const QString& busName() const { return busName_; }

private:
    MprisPlayers& players_;
    PlayerRole role_;
    QString busName_;
};

} // namespace tovrinel
