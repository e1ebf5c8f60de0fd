#include "platform/xdg/DesktopEntryIndex.h"

#include "platform/Diagnostics.h"
#include "platform/linux/SmallFile.h"

#include <sys/stat.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace tovrinel {

namespace {

// No real desktop entry comes near this; a larger file is not one.
constexpr std::size_t largestEntry = 256 * 1024;

std::string lowercase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return lower;
}

std::optional<std::timespec> modificationTime(const std::filesystem::path& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return info.st_mtim;
}

bool sameTime(const std::optional<std::timespec>& a, const std::optional<std::timespec>& b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->tv_sec == b->tv_sec && a->tv_nsec == b->tv_nsec;
}

// The coarsest tick of the file systems' timestamps (FAT keeps two seconds; ext4 with small
// inodes one; tmpfs and ext4 a few milliseconds).
constexpr std::int64_t coarsestTickNs = 2'000'000'000;

std::int64_t nanoseconds(const std::timespec& time)
{
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// A change after `now` may leave a folder with this time as it is: the time is within a tick
// of now. A time further ahead was set by hand, and any change would set it to the present.
bool inTheTickOf(const std::optional<std::timespec>& modified, const std::timespec& now)
{
    return modified && std::abs(nanoseconds(*modified) - nanoseconds(now)) < coarsestTickNs;
}

// Every entry of the tree under root, folders before what they hold; links to folders are not
// followed. A folder that cannot be read is skipped with what it holds, and the walk goes on.
template <class Visit>
void walk(const std::filesystem::path& folder, Visit& visit)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        std::error_code kind;
        const bool isFolder = it->is_directory(kind) && !it->is_symlink(kind);
        visit(*it, isFolder);
        if (isFolder)
            walk(it->path(), visit);
    }
}

// The folders of the tree, the root first.
std::vector<std::filesystem::path> foldersUnder(const std::filesystem::path& root)
{
    std::vector<std::filesystem::path> folders { root };
    auto collect = [&](const std::filesystem::directory_entry& entry, bool isFolder) {
        if (isFolder)
            folders.push_back(entry.path());
    };
    walk(root, collect);
    return folders;
}

} // namespace

DesktopEntryIndex::DesktopEntryIndex(std::vector<std::filesystem::path> applicationFolders)
    : roots_(std::move(applicationFolders))
{
}

std::vector<std::filesystem::path> DesktopEntryIndex::standardFolders()
{
    // Relative paths in these variables are invalid and ignored.
    auto absolute = [](const std::string& path) { return !path.empty() && path.front() == '/'; };
    std::vector<std::filesystem::path> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && absolute(dataHome))
        folders.push_back(std::filesystem::path(dataHome) / "applications");
    else if (home && absolute(home))
        folders.push_back(std::filesystem::path(home) / ".local/share/applications");

    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const auto colon = std::min(dirs.find(':'), dirs.size());
        const std::string dir(dirs.substr(0, colon));
        if (absolute(dir))
            folders.push_back(std::filesystem::path(dir) / "applications");
        dirs.remove_prefix(std::min(colon + 1, dirs.size()));
    }
    return folders;
}

std::vector<DesktopEntryIndex::Stamp> DesktopEntryIndex::currentStamps() const
{
    std::vector<Stamp> stamps;
    for (const auto& root : roots_) {
        for (auto& folder : foldersUnder(root))
            stamps.push_back({ folder, modificationTime(folder) });
    }
    return stamps;
}

bool DesktopEntryIndex::refreshIfChanged()
{
    // Any folder that appeared, vanished or changed shows up as a changed stamp of itself or
    // of its parent.
    const bool changed = !built_ || readInTheTickOfAChange_ || std::any_of(stamps_.begin(), stamps_.end(), [](const Stamp& stamp) {
        return !sameTime(stamp.modified, modificationTime(stamp.folder));
    });
    if (changed)
        rebuild();
    return changed;
}

void DesktopEntryIndex::rebuild()
{
    // The clock is read before the stamps, and the stamps before the entries: whatever changes
    // after the clock was read either moves a stamp or is in the tick of the reading.
    std::timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    stamps_ = currentStamps();
    built_ = true;
    readInTheTickOfAChange_ = std::any_of(stamps_.begin(), stamps_.end(), [&](const Stamp& stamp) { return inTheTickOf(stamp.modified, now); });
    byWindowClass_.clear();
    byLowercaseId_.clear();
    std::set<std::string> claimed;
    for (const auto& root : roots_) {
        // Sorted, so that which of two entries wins does not depend on the file system's order.
        std::vector<std::pair<std::string, std::filesystem::path>> files;
        auto collect = [&](const std::filesystem::directory_entry& entry, bool) {
            std::error_code error;
            const auto& path = entry.path();
            if (path.extension() != ".desktop" || !entry.is_regular_file(error))
                return;
            // The id of "kde/editor.desktop" is "kde-editor".
            auto id = path.lexically_relative(root).replace_extension().string();
            std::replace(id.begin(), id.end(), '/', '-');
            files.emplace_back(std::move(id), path);
        };
        walk(root, collect);
        std::sort(files.begin(), files.end());
        for (auto& [id, path] : files) {
            if (!claimed.insert(id).second)
                continue;
            const auto text = readSmallFile(path, largestEntry);
            if (!text) {
                Diagnostics::report(xdgLog, "desktop entry", [&, &file = path] {
                    return QStringLiteral("desktop entry %1 not read: no regular file of at most %2 bytes that can be read").arg(Diagnostics::outside(file.native())).arg(largestEntry);
                });
                continue;
            }
            auto parsed = DesktopEntry::parse(*text, id);
            if (!parsed)
                continue;
            auto entry = std::make_shared<const DesktopEntry>(std::move(*parsed));
            if (!entry->startupWMClass.empty())
                byWindowClass_.emplace(entry->startupWMClass, entry);
            byLowercaseId_.emplace(lowercase(id), entry);
        }
    }
}

std::shared_ptr<const DesktopEntry> DesktopEntryIndex::find(std::string_view instance, std::string_view windowClass) const
{
    for (auto name : { windowClass, instance }) {
        if (auto it = byWindowClass_.find(name); !name.empty() && it != byWindowClass_.end())
            return it->second;
    }
    for (auto name : { windowClass, instance }) {
        if (auto it = byLowercaseId_.find(lowercase(name)); !name.empty() && it != byLowercaseId_.end())
            return it->second;
    }
    return nullptr;
}

} // namespace tovrinel
