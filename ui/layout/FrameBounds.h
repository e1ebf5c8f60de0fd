#pragma once

#include <optional>

namespace tovrinel::ui {

// Bounds of a flexible frame on each axis; an absent bound leaves that side to the content.
struct FrameBounds {
    std::optional<double> minWidth, idealWidth, maxWidth;
    std::optional<double> minHeight, idealHeight, maxHeight;
};

} // namespace tovrinel::ui
