/*
 * Gives a fuzz target a folder of its own, whose files are written below one root, emptied by
 * clear() and removed with the object.
 */
#include "fuzz/support/FixtureFiles.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace tovrinel::fuzz {

FixtureFiles::FixtureFiles()
{
    std::string pattern = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/tovrinel-fuzz-XXXXXX");
    // mkdtemp puts the name it made into pattern itself, so root_ must be taken afterwards.
    if (!mkdtemp(pattern.data()))
        std::abort();
    root_ = pattern;
}

FixtureFiles::~FixtureFiles()
{
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void FixtureFiles::clear()
{
    // The root stays, so paths from root() remain valid.
    for (const auto& entry : std::filesystem::directory_iterator(root_))
        std::filesystem::remove_all(entry.path());
}

void FixtureFiles::write(const std::filesystem::path& relative, std::string_view contents)
{
    const auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(contents.data(), std::streamsize(contents.size()));
}

} // namespace tovrinel::fuzz
