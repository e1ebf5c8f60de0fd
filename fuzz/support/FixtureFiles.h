#pragma once

#include <filesystem>
#include <string_view>

namespace tovrinel::fuzz {

// One folder in memory-backed storage for the readers of /proc and sysfs, made once per
// process and emptied for every input.
class FixtureFiles {
public:
    FixtureFiles();
    ~FixtureFiles();

    const std::filesystem::path& root() const { return root_; }
    void clear();
    void write(const std::filesystem::path& relative, std::string_view contents);

private:
    std::filesystem::path root_;
};

} // namespace tovrinel::fuzz
