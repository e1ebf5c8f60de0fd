/*
 * Turns each tab into its fixed name and back; the reverse lookup compares against rawValue, so
 * the names are spelled in one place and both directions agree.
 */
#include "core/records/IslandTab.h"

namespace tovrinel {

std::string_view rawValue(IslandTab tab)
{
    switch (tab) {
    case IslandTab::music:
        return "music";
    case IslandTab::system:
        return "system";
    case IslandTab::calendar:
        return "calendar";
    case IslandTab::apps:
        return "apps";
    }
    return {};
}

std::optional<IslandTab> islandTabFromRawValue(std::string_view text)
{
    for (auto tab : allIslandTabs) {
        if (rawValue(tab) == text)
            return tab;
    }
    return std::nullopt;
}

} // namespace tovrinel
