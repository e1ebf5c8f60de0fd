#include "core/support/OutsideText.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>

namespace tovrinel::OutsideText {

namespace {

bool continuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string cut(std::string_view utf8)
{
    // A cluster takes a byte at least.
    if (utf8.size() <= maxClusters)
        return std::string(utf8);
    // Only the first maxBytes are looked at, ended at a code point; where that end falls is
    // no cluster boundary of the text.
    const bool shortened = utf8.size() > maxBytes;
    std::string_view window = utf8;
    if (shortened) {
        std::size_t end = maxBytes;
        while (end > 0 && continuationByte(utf8[end]))
            --end;
        window = utf8.substr(0, end);
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UText, decltype(&utext_close)> text(
        utext_openUTF8(nullptr, window.data(), static_cast<int64_t>(window.size()), &status), &utext_close);
    const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> clusters(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status), &ubrk_close);
    if (U_FAILURE(status))
        return {};
    ubrk_setUText(clusters.get(), text.get(), &status);
    if (U_FAILURE(status))
        return {};
    std::size_t end = 0;
    for (std::size_t count = 0; count < maxClusters; ++count) {
        const auto next = ubrk_next(clusters.get());
        if (next == UBRK_DONE || (shortened && static_cast<std::size_t>(next) >= window.size()))
            break;
        end = static_cast<std::size_t>(next);
    }
    return std::string(utf8.substr(0, end));
}

} // namespace tovrinel::OutsideText
