#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovrinel {

// Finds an icon's file by the freedesktop icon theme rules: in the user's theme and the themes
// it inherits, then in hicolor, in the folder of the nearest size (an exact match first), and
// last in the base folders themselves (such as /usr/share/pixmaps). PNG, SVG and XPM files, in
// that order. Only regular files count: a FIFO or a device of that name is passed over.
// Whatever the themes' Inherits say, one lookup searches each theme at most once, and its
// work (themes, folders, file probes) is bounded.
class IconTheme {
public:
    // The base folders in order of precedence, each holding themes.
    IconTheme(std::string userTheme, std::vector<std::filesystem::path> baseFolders);

    // ~/.icons, $XDG_DATA_HOME/icons (~/.local/share/icons), icons under each of
    // $XDG_DATA_DIRS (/usr/local/share and /usr/share), then /usr/share/pixmaps.
    static std::vector<std::filesystem::path> standardFolders();

    std::optional<std::filesystem::path> find(const std::string& name, int pixelSize);
    // The themes the last find() searched, in order, each once.
    const std::vector<std::string>& lastSearched() const { return lastSearched_; }

private:
    struct Directory {
        std::string path;
        int size = 0;
        int scale = 1;
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;
        enum class Type {
            fixed,
            scalable,
            threshold,
        } type
            = Type::threshold;

        bool matches(int pixelSize) const;
        int distance(int pixelSize) const;
    };
    struct Theme {
        std::vector<Directory> directories;
        std::vector<std::string> parents;
    };
    // What one find() has done so far.
    struct Lookup {
        std::vector<std::string> visited;
        int probes = 0;
    };
    const Theme* theme(const std::string& name);
    std::optional<std::filesystem::path> findWith(const std::string& name, int pixelSize, Lookup& lookup);
    std::optional<std::filesystem::path> findIn(const std::string& themeName, const std::string& icon, int pixelSize, int depth, Lookup& lookup);
    std::optional<std::filesystem::path> fileIn(const std::string& themeName, const std::string& directory, const std::string& icon, Lookup& lookup) const;

    std::string userTheme_;
    std::vector<std::filesystem::path> baseFolders_;
    std::map<std::string, std::optional<Theme>> themes_;
    std::vector<std::string> lastSearched_;
};

} // namespace tovrinel
