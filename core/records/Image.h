#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tovrinel {

// A decoded picture: premultiplied ARGB32 pixels, row by row, width × height of them.
// Shared read-only between snapshots, so copying a record that holds one is cheap.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

using ImagePtr = std::shared_ptr<const Image>;

} // namespace tovrinel
