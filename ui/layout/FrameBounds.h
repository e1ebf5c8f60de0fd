#pragma once

#include <optional>

namespace tovrinel::ui {

// Bounds of a flexible frame on each axis; an absent bound leaves that side to the content.
struct FrameBounds {
    std::optional<double> minWidth = std::nullopt;
    std::optional<double> idealWidth = std::nullopt;
    std::optional<double> maxWidth = std::nullopt;
    std::optional<double> minHeight = std::nullopt;
    std::optional<double> idealHeight = std::nullopt;
    std::optional<double> maxHeight = std::nullopt;
};

} // namespace tovrinel::ui
