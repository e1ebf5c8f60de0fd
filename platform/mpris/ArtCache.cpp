/*
 * Keeps one result of ArtUrl::read, a failed one included, and reads again only when the URL or
 * the file's stamp differs.
 */
#include "platform/mpris/ArtCache.h"

#include "platform/mpris/ArtUrl.h"

#include <sys/stat.h>

namespace tovrinel {

std::optional<ArtCache::Stamp> ArtCache::stampOf(const std::string& url)
{
    const auto path = ArtUrl::localFile(url);
    struct stat info {};
    if (!path || ::stat(path->c_str(), &info) != 0)
        return std::nullopt;
    return Stamp { info.st_dev, info.st_ino, info.st_size, std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec };
}

std::optional<std::vector<std::uint8_t>> ArtCache::read(const std::string& url)
{
    // Taken before the bytes: a file changed during the read then shows a different stamp next
    // time and is read again.
    auto stamp = stampOf(url);
    if (!known_ || url != url_ || stamp != stamp_) {
        bytes_ = ArtUrl::read(url);
        url_ = url;
        stamp_ = stamp;
        known_ = true;
    }
    return bytes_;
}

} // namespace tovrinel
