#pragma once

#include <string>
#include <string_view>

namespace tovrinel {

// The bytes as valid UTF-8: each invalid sequence becomes U+FFFD. Names from windows and
// files are shown and compared as text, so they must be text.
std::string validUtf8(std::string_view bytes);

} // namespace tovrinel
