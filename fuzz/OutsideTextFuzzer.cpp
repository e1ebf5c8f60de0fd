// Outside text cut before layout: the cut is a prefix of the text at a grapheme cluster's end,
// valid UTF-8, within the budgets, and cutting again changes nothing. The input is also
// repeated past the byte budget, where only a window of the text is looked at.
#include "core/support/OutsideText.h"
#include "fuzz/support/FuzzInput.h"
#include "platform/linux/Utf8.h"

using namespace tovrinel;

namespace {

void check(const std::string& text)
{
    const auto cut = OutsideText::cut(text);
    FUZZ_CHECK(text.starts_with(cut));
    FUZZ_CHECK(fuzz::isValidUtf8(cut));
    FUZZ_CHECK(cut.size() <= OutsideText::maxBytes);
    FUZZ_CHECK(OutsideText::cut(cut) == cut);
    if (text.size() <= OutsideText::maxClusters)
        FUZZ_CHECK(cut == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = validUtf8(fuzz::text(data, size));
    check(text);
    if (!text.empty()) {
        std::string longer;
        while (longer.size() <= OutsideText::maxBytes)
            longer += text;
        check(longer);
    }
    return 0;
}
