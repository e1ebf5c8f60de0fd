#pragma once

namespace tovrinel::ui {

// How a resizable image fills the size offered to it.
enum class ContentMode {
    stretch, // exactly the offered size, whatever its aspect
    fill, // its own aspect, just large enough to cover the offered size
};

} // namespace tovrinel::ui
