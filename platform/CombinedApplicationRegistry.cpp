/*
 * Presents several registries as one: the list is joined, while a look-up passes on a null answer
 * and stops at the first result. The registries are held by reference, so they must outlive this
 * object.
 */
#include "platform/CombinedApplicationRegistry.h"

namespace tovrinel {

CombinedApplicationRegistry::CombinedApplicationRegistry(std::vector<std::reference_wrapper<ApplicationRegistry>> registries)
    : registries_(std::move(registries))
{
}

std::vector<RunningApplicationPtr> CombinedApplicationRegistry::runningApplications()
{
    std::vector<RunningApplicationPtr> apps;
    for (ApplicationRegistry& registry : registries_) {
        auto more = registry.runningApplications();
        // Nothing is merged: an application that two registries list appears twice.
        apps.insert(apps.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return apps;
}

RunningApplicationPtr CombinedApplicationRegistry::runningApplication(std::int32_t processIdentifier)
{
    // When several registries know the process, the earliest in the list wins.
    for (ApplicationRegistry& registry : registries_) {
        if (auto app = registry.runningApplication(processIdentifier))
            return app;
    }
    return nullptr;
}

ImagePtr CombinedApplicationRegistry::desktopEntryIcon(std::string_view desktopEntry, double points)
{
    for (ApplicationRegistry& registry : registries_) {
        if (auto icon = registry.desktopEntryIcon(desktopEntry, points))
            return icon;
    }
    return nullptr;
}

} // namespace tovrinel
