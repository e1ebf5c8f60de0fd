#include "platform/mpris/MprisPlayerApplication.h"

namespace tovrinel {

MprisPlayerApplication::MprisPlayerApplication(MprisPlayers& players, PlayerRole role, QString busName)
    : players_(players)
    , role_(role)
    , busName_(std::move(busName))
{
}

std::optional<std::string> MprisPlayerApplication::bundleIdentifier() const
{
    return std::string(bundleIdentifierOf(role_));
}

ActivationPolicy MprisPlayerApplication::activationPolicy() const
{
    // The player's windows, if it has any, are listed by the window registry.
    return ActivationPolicy::accessory;
}

bool MprisPlayerApplication::isTerminated() const
{
    return !players_.isPresent(busName_);
}

bool MprisPlayerApplication::isActive() const
{
    return false;
}

std::optional<std::string> MprisPlayerApplication::localizedName() const
{
    const auto name = players_.identity(busName_);
    return name ? std::optional(name->toStdString()) : std::nullopt;
}

std::int32_t MprisPlayerApplication::processIdentifier() const
{
    // 0 is no process: the bus could not tell.
    return players_.processIdentifier(busName_).value_or(0);
}

ImagePtr MprisPlayerApplication::icon() const
{
    return nullptr;
}

bool MprisPlayerApplication::activate(unsigned)
{
    return players_.raise(busName_);
}

} // namespace tovrinel
