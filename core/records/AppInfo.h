#pragma once

#include "core/records/Image.h"

#include <cstdint>
#include <string>

namespace tovrinel {

// One running application as the apps tab shows it; identified by its process id.
struct AppInfo {
    std::int32_t id = 0;
    std::string name;
    ImagePtr icon;
};

} // namespace tovrinel
