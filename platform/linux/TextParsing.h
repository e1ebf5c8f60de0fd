#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Strict readers for the plain-text numbers of /proc and sysfs: anything but the expected
// digits gives nothing, never a partial value.
namespace tovrinel::TextParsing {

// The text without leading and trailing spaces, tabs and line ends.
std::string_view trimmed(std::string_view text);
// The words of the text, split at runs of spaces and tabs.
std::vector<std::string_view> words(std::string_view text);
// A decimal number made of digits only, that fits in 64 bits.
std::optional<std::uint64_t> unsignedNumber(std::string_view text);

} // namespace tovrinel::TextParsing
