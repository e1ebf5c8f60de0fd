#pragma once

#include <QPainter>

#include <cstdint>
#include <optional>

namespace tovrinel::ui {

class RenderCaches;

// What the paint pass hands down the tree: the painter to draw with, the host's caches, and
// the button the pointer holds down, which draws itself pressed.
struct PaintContext {
    QPainter* painter;
    RenderCaches* caches;
    std::optional<std::uint64_t> pressed;

    QPainter& p() const { return *painter; }
    // The same pass drawing into another painter (an offscreen layer).
    PaintContext into(QPainter& other) const { return { &other, caches, pressed }; }
};

} // namespace tovrinel::ui
