/*
 * Writes and reads the pieces of a status reply: escaped text and plain decimal numbers. Encoding
 * forces a number into range, while decoding refuses one that is malformed or too large.
 */
#include "core/support/StatusReply.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tovrinel::StatusReply {

std::string encodePiece(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The percent sign is escaped too, or a title containing the literal text %7C would come
        // back as a bar.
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
        // Decoded output is not decoded again: "%257C" gives "%7C", not a bar.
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

namespace {
constexpr double century = 100.0 * 365 * 24 * 3600;
} // namespace

std::string encodeNumber(double number)
{
    char buffer[32];
    const double value = std::isfinite(number) ? std::clamp(number, 0.0, century) : 0.0;
    // At most "3153600000.000", 14 characters, so the buffer is large enough.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
    return std::string(buffer, end);
}

std::optional<double> decodeNumber(std::string_view text)
{
    // Digits and one point only: from_chars alone would also take signs, exponents and "inf".
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The end test catches "1.2.3", where from_chars stops at the second point.
    if (error != std::errc() || end != text.data() + text.size() || value > century)
        return std::nullopt;
    return value;
}

} // namespace tovrinel::StatusReply
