#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovrinel::StatusReply {

// A status reply is pieces separated by bars. Each piece is escaped so that a bar inside a
// title or an artist cannot shift the pieces: "%" becomes "%25" and "|" becomes "%7C".
std::string encodePiece(std::string_view text);
std::string decodePiece(std::string_view piece);

// A number of seconds or percent as digits with a decimal point and three places
// ("150.000"), in any locale, from 0 to a century of seconds.
std::string encodeNumber(double value);
// Such a number, whole and in that range; nothing for any other text.
std::optional<double> decodeNumber(std::string_view text);

} // namespace tovrinel::StatusReply
