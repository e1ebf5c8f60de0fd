/*
 * Finds the file of a named icon at a pixel size. find() starts a Lookup with the themes visited
 * and the probes spent, and findWith() takes it through the user's theme, then hicolor, then loose
 * files in the base folders. findIn() searches one theme and then its parents, getting each
 * theme's description from theme(), which keeps what it parsed in themes_ for later lookups. Since
 * the Lookup is shared by the whole descent, its limits bound the total work and not just one
 * branch.
 */
#include "platform/xdg/IconTheme.h"

#include "platform/linux/SmallFile.h"
#include "platform/linux/TextParsing.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>

namespace tovrinel {

namespace {

// No real index.theme comes near this.
constexpr std::size_t largestIndex = 1024 * 1024;
// One lookup's budget, whatever the themes' Inherits say: no real theme comes near these. Each
// theme is searched at most once per lookup, so a theme that inherits itself, directly or
// through others, costs no more than one that does not.
constexpr std::size_t mostThemesPerLookup = 32;
// The theme a search starts from has depth 0, so a chain may reach 16 levels of parents below it.
constexpr int deepestInheritance = 16;
constexpr std::size_t mostDirectoriesPerTheme = 1024;
constexpr std::size_t mostParentsPerTheme = 32;
// File probes (one stat each) in one lookup.
constexpr int mostProbesPerLookup = 32768;
constexpr const char* extensions[] = { ".png", ".svg", ".xpm" };

// stat() follows symbolic links, so a link to a regular file counts as one.
bool isRegularFile(const std::filesystem::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The whole text must be a non-negative number: "48" gives 48, while "48px", "-1" and an empty
// text give the fallback.
int number(std::string_view text, int fallback)
{
    int value = fallback;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0 ? value : fallback;
}

// Empty items are dropped, so "a,,b," gives just "a" and "b".
std::vector<std::string> commaList(std::string_view text)
{
    std::vector<std::string> items;
    while (!text.empty()) {
        const auto comma = std::min(text.find(','), text.size());
        if (const auto item = TextParsing::trimmed(text.substr(0, comma)); !item.empty())
            items.emplace_back(item);
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    return items;
}

// The groups of an index.theme: group name to its keys.
std::map<std::string, std::map<std::string, std::string>> groupsOf(std::string_view text)
{
    std::map<std::string, std::map<std::string, std::string>> groups;
    // Null until the first header, so keys before it are dropped. The pointer stays valid as
    // groups are added because map nodes do not move; a header that appears twice continues the
    // same group.
    std::map<std::string, std::string>* group = nullptr;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        const auto line = TextParsing::trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            group = &groups[std::string(line.substr(1, line.size() - 2))];
            continue;
        }
        const auto equals = line.find('=');
        if (group && equals != std::string_view::npos)
            (*group)[std::string(TextParsing::trimmed(line.substr(0, equals)))] = std::string(TextParsing::trimmed(line.substr(equals + 1)));
    }
    return groups;
}

} // namespace

IconTheme::IconTheme(std::string userTheme, std::vector<std::filesystem::path> baseFolders)
    : userTheme_(std::move(userTheme))
    , baseFolders_(std::move(baseFolders))
{
}

std::vector<std::filesystem::path> IconTheme::standardFolders()
{
    auto absolute = [](std::string_view path) { return !path.empty() && path.front() == '/'; };
    std::vector<std::filesystem::path> folders;
    const char* home = std::getenv("HOME");
    if (home && absolute(home))
        folders.push_back(std::filesystem::path(home) / ".icons");
    // An XDG_DATA_HOME that is unset or relative falls back to the folder under HOME; with neither
    // usable, no user data folder is listed.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && absolute(dataHome))
        folders.push_back(std::filesystem::path(dataHome) / "icons");
    else if (home && absolute(home))
        folders.push_back(std::filesystem::path(home) / ".local/share/icons");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const auto colon = std::min(dirs.find(':'), dirs.size());
        if (const auto dir = dirs.substr(0, colon); absolute(dir))
            folders.push_back(std::filesystem::path(dir) / "icons");
        dirs.remove_prefix(std::min(colon + 1, dirs.size()));
    }
    // Last, so that the folders above take precedence over it.
    folders.emplace_back("/usr/share/pixmaps");
    return folders;
}

// Decides the exact pass of findIn(). Scaled directories are left to the distance pass. A
// threshold directory of size 48 with threshold 2 accepts 46 to 50.
bool IconTheme::Directory::matches(int pixelSize) const
{
    if (scale != 1)
        return false;
    switch (type) {
    case Type::fixed:
        return size == pixelSize;
    case Type::scalable:
        return minSize <= pixelSize && pixelSize <= maxSize;
    case Type::threshold:
        return size - threshold <= pixelSize && pixelSize <= size + threshold;
    }
    return false;
}

// Measured in real pixels, size times scale, unlike matches(). A fixed directory of size 24 at
// scale 2 is at distance 0 from 48 pixels, so it can win the closest pass although the exact pass
// refused it.
int IconTheme::Directory::distance(int pixelSize) const
{
    switch (type) {
    case Type::fixed:
        return std::abs(size * scale - pixelSize);
    case Type::scalable:
        // Within the range the distance is 0; with a range of 16 to 64 at scale 1, a request for
        // 10 is 6 away.
        if (pixelSize < minSize * scale)
            return minSize * scale - pixelSize;
        if (pixelSize > maxSize * scale)
            return pixelSize - maxSize * scale;
        return 0;
    case Type::threshold:
        if (pixelSize < (size - threshold) * scale)
            return minSize * scale - pixelSize;
        if (pixelSize > (size + threshold) * scale)
            return pixelSize - maxSize * scale;
        return 0;
    }
    return INT_MAX;
}

const IconTheme::Theme* IconTheme::theme(const std::string& name)
{
    // An empty slot is a remembered failure, answered without touching the disk again.
    if (const auto known = themes_.find(name); known != themes_.end())
        return known->second ? &*known->second : nullptr;
    // The slot is made before the search, so each early return below leaves it empty and records
    // the name as having no theme.
    auto& slot = themes_[name];
    // Only a plain name: "../x" must not lead out of the base folders.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return nullptr;
    // The first base folder with a readable index.theme describes the theme and later ones are not
    // merged in, though fileIn() looks for the icons in every base folder.
    for (const auto& base : baseFolders_) {
        const auto index = base / name / "index.theme";
        if (!isRegularFile(index))
            continue;
        const auto text = readSmallFile(index, largestIndex);
        if (!text)
            continue;
        auto groups = groupsOf(*text);
        // Creates an empty group if the file has none; the theme then exists without parents or
        // directories.
        const auto& main = groups["Icon Theme"];
        Theme theme;
        theme.parents = commaList(main.count("Inherits") ? main.at("Inherits") : std::string());
        if (theme.parents.size() > mostParentsPerTheme)
            theme.parents.resize(mostParentsPerTheme);
        // Scaled directories go behind the ordinary ones, so when the list is too long they are
        // the first to be cut.
        auto listed = commaList(main.count("Directories") ? main.at("Directories") : std::string());
        for (auto& extra : commaList(main.count("ScaledDirectories") ? main.at("ScaledDirectories") : std::string()))
            listed.push_back(std::move(extra));
        if (listed.size() > mostDirectoriesPerTheme)
            listed.resize(mostDirectoriesPerTheme);
        for (auto& path : listed) {
            const auto found = groups.find(path);
            // A directory that is listed but has no group of its own has no known size and is left
            // out.
            if (found == groups.end())
                continue;
            const auto& keys = found->second;
            const auto value = [&](const char* key) { return keys.count(key) ? keys.at(key) : std::string(); };
            Directory directory;
            directory.path = path;
            // A missing or malformed Size becomes 0 and drops the directory at the next check.
            directory.size = number(value("Size"), 0);
            if (directory.size <= 0)
                continue;
            // A Scale of 0 is raised to 1, so that the products in distance() do not collapse to
            // zero.
            directory.scale = std::max(1, number(value("Scale"), 1));
            // Without MinSize and MaxSize the range is the single value Size.
            directory.minSize = number(value("MinSize"), directory.size);
            directory.maxSize = number(value("MaxSize"), directory.size);
            directory.threshold = number(value("Threshold"), 2);
            const auto type = value("Type");
            // A missing or unknown Type is treated as threshold.
            directory.type = type == "Fixed" ? Directory::Type::fixed : type == "Scalable" ? Directory::Type::scalable : Directory::Type::threshold;
            theme.directories.push_back(std::move(directory));
        }
        slot = std::move(theme);
        return &*slot;
    }
    return nullptr;
}

// Tries each base folder with each extension, for example base/hicolor/48x48/apps/editor.png. An
// empty result means either no such file or a spent budget; findIn() tests the budget itself
// before it enters another theme.
std::optional<std::filesystem::path> IconTheme::fileIn(const std::string& themeName, const std::string& directory, const std::string& icon, Lookup& lookup) const
{
    for (const auto& base : baseFolders_) {
        for (const char* extension : extensions) {
            if (lookup.probes >= mostProbesPerLookup)
                return std::nullopt;
            ++lookup.probes;
            // The extension is appended to the name, not substituted, so "org.example.Editor"
            // keeps its last part.
            auto file = base / themeName / directory / (icon + extension);
            if (isRegularFile(file))
                return file;
        }
    }
    return std::nullopt;
}

// Depth first: the theme's matching directories, then its closest one, then each parent in the
// order listed. A near size in this theme therefore beats an exact size in a parent.
std::optional<std::filesystem::path> IconTheme::findIn(const std::string& themeName, const std::string& icon, int pixelSize, int depth, Lookup& lookup)
{
    if (depth > deepestInheritance || lookup.visited.size() >= mostThemesPerLookup || lookup.probes >= mostProbesPerLookup)
        return std::nullopt;
    if (std::find(lookup.visited.begin(), lookup.visited.end(), themeName) != lookup.visited.end())
        return std::nullopt;
    // Recorded before the theme is loaded, so a theme that does not exist also counts towards the
    // limit and is not tried twice in one lookup.
    lookup.visited.push_back(themeName);
    const Theme* found = theme(themeName);
    if (!found)
        return std::nullopt;
    const Theme current = *found; // looking up parents may add themes to the map
    for (const auto& directory : current.directories) {
        if (directory.matches(pixelSize)) {
            if (auto file = fileIn(themeName, directory.path, icon, lookup))
                return file;
        }
    }
    std::optional<std::filesystem::path> closest;
    int closestDistance = INT_MAX;
    for (const auto& directory : current.directories) {
        const int distance = directory.distance(pixelSize);
        // Tested before the disk is touched: a directory no nearer than the best hit costs no
        // probes, and of two equally near ones the first listed wins.
        if (distance >= closestDistance)
            continue;
        if (auto file = fileIn(themeName, directory.path, icon, lookup)) {
            closest = std::move(file);
            closestDistance = distance;
        }
    }
    if (closest)
        return closest;
    for (const auto& parent : current.parents) {
        // The same Lookup goes down, so a parent shared by two themes is searched for the first of
        // them only.
        if (auto file = findIn(parent, icon, pixelSize, depth + 1, lookup))
            return file;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> IconTheme::find(const std::string& name, int pixelSize)
{
    // A name is never a path of its own here.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::nullopt;
    // Fresh for each call, so one lookup's spending does not limit the next.
    Lookup lookup;
    const auto result = findWith(name, pixelSize, lookup);
    // Kept whether or not a file was found; a name refused above leaves the previous list in
    // place.
    lastSearched_ = std::move(lookup.visited);
    return result;
}

std::optional<std::filesystem::path> IconTheme::findWith(const std::string& name, int pixelSize, Lookup& lookup)
{
    // hicolor last, unless the user's themes already led there.
    if (auto file = findIn(userTheme_, name, pixelSize, 0, lookup))
        return file;
    // If hicolor was visited already, findIn() returns at once without a second search.
    if (auto file = findIn("hicolor", name, pixelSize, 0, lookup))
        return file;
    // Files lying directly in a base folder, of whatever size. These probes are not counted, so
    // this step still runs after the budget is spent, with at most three per base folder.
    for (const auto& base : baseFolders_) {
        for (const char* extension : extensions) {
            auto file = base / (name + extension);
            if (isRegularFile(file))
                return file;
        }
    }
    return std::nullopt;
}

} // namespace tovrinel
