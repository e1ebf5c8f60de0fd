#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tovrinel {

// The whole contents of a small regular file, such as one under /proc or /sys whose reported
// size cannot be trusted. Nothing when it cannot be read, is not a regular file (a FIFO would
// block) or holds more than limit bytes.
std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit = 64 * 1024);

} // namespace tovrinel
