// The icon theme lookup: four themes' index files, whose Inherits may name each other in any
// way, loops included. A lookup ends, searches each theme at most once and finds only files
// inside the base folder.
#include "fuzz/support/FixtureFiles.h"
#include "fuzz/support/FuzzInput.h"
#include "platform/xdg/IconTheme.h"

#include <algorithm>
#include <set>

using namespace tovrinel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::FixtureFiles files;
    files.clear();
    const char* const names[] = { "a", "b", "c", "hicolor" };
    const auto indexes = fuzz::pieces(fuzz::text(data, size), std::size(names));
    for (std::size_t i = 0; i < indexes.size(); ++i)
        files.write(std::string(names[i]) + "/index.theme", indexes[i]);
    files.write("b/48x48/apps/icon.png", "");
    IconTheme theme("a", { files.root() });
    for (const char* icon : { "icon", "missing" }) {
        const auto found = theme.find(icon, 48);
        const auto& searched = theme.lastSearched();
        FUZZ_CHECK(std::set(searched.begin(), searched.end()).size() == searched.size());
        FUZZ_CHECK(searched.size() <= 32);
        FUZZ_CHECK(!found || found->string().starts_with(files.root().string()));
    }
    return 0;
}
