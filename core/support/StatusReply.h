#pragma once

#include <string>
#include <string_view>

namespace tovrinel::StatusReply {

// A status reply is pieces separated by bars. Each piece is escaped so that a bar inside a
// title or an artist cannot shift the pieces: "%" becomes "%25" and "|" becomes "%7C".
std::string encodePiece(std::string_view text);
std::string decodePiece(std::string_view piece);

} // namespace tovrinel::StatusReply
