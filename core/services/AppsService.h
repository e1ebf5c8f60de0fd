#pragma once

#include "core/records/AppInfo.h"
#include "core/ports/ApplicationRegistry.h"

#include <vector>

namespace tovrinel::AppsService {

// The regular, live applications, the active one first, then by name; at most limit of them.
std::vector<AppInfo> runningApps(ApplicationRegistry& registry, int limit);

} // namespace tovrinel::AppsService
