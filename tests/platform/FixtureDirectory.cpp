/*
 * Makes a fresh directory for one test, lets it be filled through paths relative to that root,
 * creating missing folders on the way, and deletes the whole tree at the end.
 */
#include "tests/platform/FixtureDirectory.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tovrinel::test {

FixtureDirectory::FixtureDirectory()
{
    // mkdtemp replaces the X's in place, so it needs a writable string, which then holds the real
    // path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tovrinel-fixture-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a fixture directory");
    root_ = pattern;
}

FixtureDirectory::~FixtureDirectory()
{
    // An exception leaving a destructor would end the program, so a failed removal is passed over.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path FixtureDirectory::write(const std::filesystem::path& relative, std::string_view contents) const
{
    const auto file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode and the explicit size keep null bytes and line ends exactly as given.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return file;
}

std::filesystem::path FixtureDirectory::folder(const std::filesystem::path& relative) const
{
    const auto dir = root_ / relative;
    std::filesystem::create_directories(dir);
    return dir;
}

void FixtureDirectory::link(const std::filesystem::path& relative, const std::filesystem::path& target) const
{
    std::filesystem::create_directories((root_ / relative).parent_path());
    // The target is stored as given, so a relative one counts from the link's own folder.
    std::filesystem::create_symlink(target, root_ / relative);
}

} // namespace tovrinel::test
