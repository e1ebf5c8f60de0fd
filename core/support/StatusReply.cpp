#include "core/support/StatusReply.h"

namespace tovrinel::StatusReply {

std::string encodePiece(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '|')
            out += "%7C";
        else
            out += c;
    }
    return out;
}

std::string decodePiece(std::string_view piece)
{
    std::string out;
    out.reserve(piece.size());
    for (size_t i = 0; i < piece.size(); ++i) {
        const auto rest = piece.substr(i);
        if (rest.starts_with("%25")) {
            out += '%';
            i += 2;
        } else if (rest.starts_with("%7C")) {
            out += '|';
            i += 2;
        } else {
            out += piece[i];
        }
    }
    return out;
}

} // namespace tovrinel::StatusReply
