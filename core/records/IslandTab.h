#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace tovrinel {

enum class IslandTab { music, system, calendar, apps };

inline constexpr std::array<IslandTab, 4> allIslandTabs { IslandTab::music, IslandTab::system, IslandTab::calendar, IslandTab::apps };

// The tab's name, which is also its identity.
std::string_view rawValue(IslandTab tab);
// The tab whose name is exactly the text, letter case included.
std::optional<IslandTab> islandTabFromRawValue(std::string_view text);

} // namespace tovrinel

template <>
struct std::hash<tovrinel::IslandTab> {
    size_t operator()(tovrinel::IslandTab tab) const noexcept { return std::hash<std::string_view> {}(tovrinel::rawValue(tab)); }
};
