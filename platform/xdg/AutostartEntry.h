#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tovrinel {

// The user's XDG autostart entry that starts a program with the desktop session:
// $XDG_CONFIG_HOME/autostart/NAME.desktop, ~/.config when the variable is unset or not an
// absolute path. Failures come back as a sentence naming the file and the reason.
class AutostartEntry {
public:
    explicit AutostartEntry(std::string name);

    // Nothing when neither $XDG_CONFIG_HOME nor a home folder is known.
    std::optional<std::filesystem::path> path() const;

    // Writes the entry for the program at that absolute path, creating the folder if it is
    // missing and replacing an earlier entry in one step; nothing on success.
    std::optional<std::string> write(const std::filesystem::path& program) const;
    // Removes the entry; a missing entry is success.
    std::optional<std::string> remove() const;

private:
    std::string name_;
};

} // namespace tovrinel
