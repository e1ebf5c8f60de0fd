/*
 * Appends JSON text to one string, with a single flag deciding where commas go. Values and opening
 * brackets pass through separate(), which writes a comma if one is due; opening brackets and keys
 * then clear the flag, and closing brackets set it. Callers must pair brackets and follow each key
 * with one value.
 */
#include "tools/status/JsonWriter.h"

#include "platform/linux/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tovrinel {

void JsonWriter::separate()
{
    if (needsComma_)
        out_ += ',';
    needsComma_ = true;
}

void JsonWriter::beginObject()
{
    separate();
    out_ += '{';
    needsComma_ = false;
}

void JsonWriter::endObject()
{
    out_ += '}';
    needsComma_ = true;
}

void JsonWriter::beginArray()
{
    separate();
    out_ += '[';
    needsComma_ = false;
}

void JsonWriter::endArray()
{
    out_ += ']';
    needsComma_ = true;
}

void JsonWriter::key(std::string_view name)
{
    // The name is escaped and separated like any string; clearing the flag afterwards keeps a
    // comma from following the colon.
    value(name);
    out_ += ':';
    needsComma_ = false;
}

void JsonWriter::value(std::string_view text)
{
    separate();
    out_ += '"';
    // Texts come from players and windows: keep them valid UTF-8 and escape what JSON must.
    for (char c : validUtf8(text)) {
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\t':
            out_ += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                out_ += escape;
            } else {
                out_ += c;
            }
        }
    }
    out_ += '"';
}

void JsonWriter::value(bool flag)
{
    separate();
    out_ += flag ? "true" : "false";
}

void JsonWriter::value(long long number)
{
    separate();
    out_ += std::to_string(number);
}

void JsonWriter::value(double number)
{
    // JSON has no NaN or infinity. null() calls separate() itself, so this must come first.
    if (!std::isfinite(number)) {
        null();
        return;
    }
    separate();
    char digits[32];
    // to_chars writes no terminator, so its end pointer bounds the append.
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

void JsonWriter::null()
{
    separate();
    out_ += "null";
}

} // namespace tovrinel
