#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovrinel {

// The bytes of the last art URL asked for, kept while the URL and the file it names stay the
// same: the status of a player is asked on every refresh, and its cover should not be read
// from disk again each time. A file counts as the same while its identity, size and
// modification time are; inline data while the URL is.
class ArtCache {
public:
    // As ArtUrl::read.
    std::optional<std::vector<std::uint8_t>> read(const std::string& url);

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> stampOf(const std::string& url);

    std::string url_;
    std::optional<Stamp> stamp_;
    std::optional<std::vector<std::uint8_t>> bytes_;
    bool known_ = false;
};

} // namespace tovrinel
