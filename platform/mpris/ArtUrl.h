#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrinel::ArtUrl {

// Larger is no cover picture, and reading it would stall a refresh.
inline constexpr std::size_t maxBytes = 16 * 1024 * 1024;
// A data: URL is the cover itself, base64 or percent-encoded, and every copy of it costs its
// length: a longer one is no art URL at all.
inline constexpr std::size_t maxDataUrlBytes = 8 * 1024 * 1024;

// The bytes a player's art URL names: a local regular file (file://, also through a
// symbolic link) or inline data (data:, base64 or percent-encoded). Nothing for anything
// else: nothing is fetched from the network, and a device, a FIFO, a directory, more than
// maxBytes or a data: URL longer than maxDataUrlBytes gives nothing.
std::optional<std::vector<std::uint8_t>> read(std::string_view url);

// The local file a file:// URL names, as read() would take it; nothing for any other URL.
std::optional<std::filesystem::path> localFile(std::string_view url);

} // namespace tovrinel::ArtUrl
