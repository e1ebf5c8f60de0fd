#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrinel::OutsideText {

// Text from outside (titles, artists, window and application names) is cut to this many
// grapheme clusters (what a reader counts as characters) before anything lays it out,
// prints it or names it to a screen reader: no panel shows more, and laying out a megabyte
// would stall every frame.
inline constexpr std::size_t maxClusters = 1024;
// And to this many bytes, at a cluster's end: one cluster may carry any number of combining
// marks.
inline constexpr std::size_t maxBytes = 32 * 1024;

// The UTF-8 text's first maxClusters grapheme clusters, within maxBytes; the text itself when
// it is shorter.
std::string cut(std::string_view utf8);

} // namespace tovrinel::OutsideText
