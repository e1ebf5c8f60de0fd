#pragma once

#include <filesystem>
#include <string_view>

namespace tovrinel::test {

// A private directory under the system's temporary directory, removed with everything in it
// when the object goes.
class FixtureDirectory {
public:
    FixtureDirectory();
    ~FixtureDirectory();
    FixtureDirectory(const FixtureDirectory&) = delete;
    FixtureDirectory& operator=(const FixtureDirectory&) = delete;

    const std::filesystem::path& path() const { return root_; }

    // Writes the file, making the folders on its way; returns its full path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view contents) const;
    // Makes the folder (and those on its way); returns its full path.
    std::filesystem::path folder(const std::filesystem::path& relative) const;
    // A symbolic link at relative that points to target.
    void link(const std::filesystem::path& relative, const std::filesystem::path& target) const;

private:
    std::filesystem::path root_;
};

} // namespace tovrinel::test
