#pragma once

#include "platform/xdg/DesktopEntry.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrinel {

// The applications' desktop entries, found by the WM_CLASS of their windows. Parsing all of
// them on every refresh would cost far more than the refresh itself, so the index is kept and
// read again only when one of its folders changed (a file added, removed or replaced there
// changes the folder's modification time). File systems keep those times in coarse ticks (a
// few milliseconds on tmpfs, a second or two on some), so a folder that changed in the tick
// in which it was read may change again with its time unmoved: such a folder counts as
// changed at the next look, until it has been read in a later tick than its last change.
class DesktopEntryIndex {
public:
    // The folders in order of precedence: an entry in an earlier one hides one with the same
    // id in a later one.
    explicit DesktopEntryIndex(std::vector<std::filesystem::path> applicationFolders);

    // $XDG_DATA_HOME/applications (~/.local/share/applications), then applications under each
    // of $XDG_DATA_DIRS (/usr/local/share and /usr/share).
    static std::vector<std::filesystem::path> standardFolders();

    // Reads the folders again if one of them changed; true when it did.
    bool refreshIfChanged();

    // The entry whose StartupWMClass is the window's class or instance, else the one whose id
    // is either of them, ignoring case; null when none matches.
    std::shared_ptr<const DesktopEntry> find(std::string_view instance, std::string_view windowClass) const;

private:
    struct Stamp {
        std::filesystem::path folder;
        std::optional<std::timespec> modified; // nothing: the folder is missing
    };
    void rebuild();
    std::vector<Stamp> currentStamps() const;

    std::vector<std::filesystem::path> roots_;
    std::vector<Stamp> stamps_;
    bool built_ = false;
    bool readInTheTickOfAChange_ = false;
    std::map<std::string, std::shared_ptr<const DesktopEntry>, std::less<>> byWindowClass_;
    std::map<std::string, std::shared_ptr<const DesktopEntry>, std::less<>> byLowercaseId_;
};

} // namespace tovrinel
