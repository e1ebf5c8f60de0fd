// The UTF-8 cleaning of names from windows and files: its output is valid UTF-8, valid input
// comes back unchanged (a leading byte-order mark included), and cleaning twice changes
// nothing more.
#include "fuzz/support/FuzzInput.h"
#include "platform/linux/Utf8.h"

using namespace tovrinel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::text(data, size);
    const auto text = validUtf8(input);
    FUZZ_CHECK(fuzz::isValidUtf8(text));
    if (fuzz::isValidUtf8(input))
        FUZZ_CHECK(text == input);
    FUZZ_CHECK(validUtf8(text) == text);
    return 0;
}
