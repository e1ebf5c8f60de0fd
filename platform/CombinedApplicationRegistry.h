#pragma once

#include "core/ports/ApplicationRegistry.h"

#include <functional>
#include <vector>

namespace tovrinel {

// Several registries as one: their entries one registry after another, in the order given,
// and a look-up that asks each in turn.
class CombinedApplicationRegistry : public ApplicationRegistry {
public:
    explicit CombinedApplicationRegistry(std::vector<std::reference_wrapper<ApplicationRegistry>> registries);

    std::vector<RunningApplicationPtr> runningApplications() override;
    RunningApplicationPtr runningApplication(std::int32_t processIdentifier) override;
    ImagePtr desktopEntryIcon(std::string_view desktopEntry, double points) override;

private:
    std::vector<std::reference_wrapper<ApplicationRegistry>> registries_;
};

} // namespace tovrinel
