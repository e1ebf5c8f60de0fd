/*
 * Runs a table of byte strings through validUtf8 and compares each result with the expected text,
 * so valid input has to come back unchanged.
 */
#include "platform/linux/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using tovrinel::validUtf8;

// Only invalid sequences change, each byte of one into U+FFFD; every valid character stays,
// wherever it stands.
TEST(Utf8, ChangesOnlyInvalidSequences)
{
    // One of these stands for one broken byte, not for one broken sequence: the two bytes C0 AF
    // give two of them, the four of F4 90 80 80 give four.
    const std::string bad = "\uFFFD";
    const struct {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        { "plain text", "Caf\u00e9 \U0001F600", "Caf\u00e9 \U0001F600" },
        { "a leading byte-order mark", "\uFEFFTitle", "\uFEFFTitle" },
        { "two leading byte-order marks", "\uFEFF\uFEFFTitle", "\uFEFF\uFEFFTitle" },
        { "a byte-order mark inside", "Ti\uFEFFtle", "Ti\uFEFFtle" },
        { "a noncharacter is still a character", "\xEF\xBF\xBE", "\xEF\xBF\xBE" },
        { "a lone continuation byte", "a\x80z", "a" + bad + "z" },
        { "an overlong slash", "\xC0\xAF", bad + bad },
        { "an encoded surrogate", "\xED\xA0\x80", bad + bad + bad },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", bad + bad + bad + bad },
        { "cut short at the end", "ab\xE2\x82", "ab" + bad + bad },
        { "cut short before more text", "\xE2\x82z", bad + bad + "z" },
        { "a zero byte is a character", std::string("a\0b", 3), std::string("a\0b", 3) },
        { "empty", "", "" },
    };
    // EXPECT rather than ASSERT, so that a failing row still lets the later ones run.
    for (const auto& c : cases)
        EXPECT_EQ(validUtf8(c.bytes), c.text) << c.what;
}
