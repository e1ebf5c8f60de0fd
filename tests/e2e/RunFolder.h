#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tovrinel::test {

// A folder of this test run alone, made on first use and removed when the run ends: another
// run on the machine writing the same tracks would end this run's mpv, or keep its MPRIS
// metadata from showing.
inline std::string runFolder(const std::string& name)
{
    static struct Made {
        std::vector<std::string> paths;
        ~Made()
        {
            for (const auto& path : paths)
                std::filesystem::remove_all(path);
        }
    } made;
    const std::string path = ::testing::TempDir() + name + "-" + std::to_string(::getpid());
    if (std::filesystem::create_directories(path))
        made.paths.push_back(path);
    return path;
}

} // namespace tovrinel::test
