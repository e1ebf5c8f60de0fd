/*
 * Presents the players that currently fill the two roles as running applications. Each call builds
 * new objects around a bus name and the shared players, so entries from different calls are
 * different pointers.
 */
#include "platform/mpris/MprisPlayerRegistry.h"

#include "platform/mpris/MprisPlayerApplication.h"

namespace tovrinel {

MprisPlayerRegistry::MprisPlayerRegistry(MprisPlayers& players)
    : players_(players)
{
}

std::vector<RunningApplicationPtr> MprisPlayerRegistry::runningApplications()
{
    const auto present = players_.present();
    std::vector<RunningApplicationPtr> apps;
    if (present.music)
        apps.push_back(std::make_shared<MprisPlayerApplication>(players_, PlayerRole::music, *present.music));
    if (present.spotify)
        apps.push_back(std::make_shared<MprisPlayerApplication>(players_, PlayerRole::spotify, *present.spotify));
    return apps;
}

RunningApplicationPtr MprisPlayerRegistry::runningApplication(std::int32_t processIdentifier)
{
    // An application reports 0 when its process is unknown; without this test, asking for 0 would
    // match it.
    if (processIdentifier <= 0)
        return nullptr;
    for (auto& app : runningApplications()) {
        if (app->processIdentifier() == processIdentifier)
            return app;
    }
    return nullptr;
}

} // namespace tovrinel
