// Desktop entries: every text read from one is valid UTF-8, and a byte-order mark before
// the file's first byte changes nothing.
#include "fuzz/support/FuzzInput.h"
#include "platform/xdg/DesktopEntry.h"

using namespace tovrinel;

namespace {

// Two failed parses are the same, and a success never equals a failure.
bool same(const std::optional<DesktopEntry>& a, const std::optional<DesktopEntry>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both have a value or neither does by now, so testing a alone guards both dereferences.
    return !a || (a->name == b->name && a->translations == b->translations && a->icon == b->icon && a->startupWMClass == b->startupWMClass);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::text(data, size);
    const auto entry = DesktopEntry::parse(input, "fuzz");
    if (entry) {
        FUZZ_CHECK(fuzz::isValidUtf8(entry->name));
        for (const auto& [locale, name] : entry->translatedNames())
            FUZZ_CHECK(fuzz::isValidUtf8(name));
        FUZZ_CHECK(fuzz::isValidUtf8(entry->icon));
        FUZZ_CHECK(fuzz::isValidUtf8(entry->startupWMClass));
        // Besides plain names, these give a locale with language, country, codeset and modifier
        // together, and bare separators with nothing on either side.
        for (const char* locale : { "", "C", "de_AT.UTF-8@euro", "sr@latin", "@", "_", "." })
            FUZZ_CHECK(fuzz::isValidUtf8(entry->localizedName(locale)));
    }
    // Input that already begins with the mark is left out, since a second one in front would make
    // two in a row.
    if (!input.starts_with("\xEF\xBB\xBF"))
        FUZZ_CHECK(same(entry, DesktopEntry::parse("\xEF\xBB\xBF" + std::string(input), "fuzz")));
    return 0;
}
