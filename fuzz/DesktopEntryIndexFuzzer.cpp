// The desktop-entry index: three entries under names and in folders the input chooses, then a
// window's instance and class to look up. Every lookup ends; what it finds is one of the
// entries, its texts valid UTF-8, and it finds the same again while nothing changed.
#include "fuzz/support/FixtureFiles.h"
#include "fuzz/support/FuzzInput.h"
#include "platform/xdg/DesktopEntryIndex.h"

#include <algorithm>

using namespace tovrinel;

namespace {

// A file name the input spells, kept to the characters of real entry ids and folders.
std::string fileName(std::string_view text)
{
    std::string name;
    for (const char c : text.substr(0, 40)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_')
            name += c;
        else if (c == '/' && !name.empty() && name.back() != '/')
            name += '/';
    }
    while (!name.empty() && (name.front() == '.' || name.front() == '/'))
        name.erase(0, 1);
    return name.empty() ? std::string("entry") : name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::FixtureFiles files;
    files.clear();
    const auto parts = fuzz::pieces(fuzz::text(data, size), 8);
    for (std::size_t i = 0; i + 1 < std::min<std::size_t>(parts.size(), 6); i += 2)
        files.write("applications/" + fileName(parts[i]) + ".desktop", parts[i + 1]);
    const auto instance = parts.size() > 6 ? parts[6] : std::string_view();
    const auto windowClass = parts.size() > 7 ? parts[7] : std::string_view();

    DesktopEntryIndex index({ files.root() / "applications", files.root() / "missing" });
    index.refreshIfChanged();
    const auto found = index.find(instance, windowClass);
    if (found) {
        FUZZ_CHECK(fuzz::isValidUtf8(found->name));
        for (const auto& [locale, name] : found->translatedNames())
            FUZZ_CHECK(fuzz::isValidUtf8(name));
        FUZZ_CHECK(fuzz::isValidUtf8(found->icon));
        FUZZ_CHECK(fuzz::isValidUtf8(found->startupWMClass));
    }
    FUZZ_CHECK(index.find(instance, windowClass) == found);
    return 0;
}
