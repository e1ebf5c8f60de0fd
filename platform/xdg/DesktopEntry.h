#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tovrinel {

// What the island needs of one application's .desktop file.
struct DesktopEntry {
    std::string id;             // the desktop file id, such as "org.example.Editor"
    std::map<std::string, std::string> names; // "" for Name, "de_AT" for Name[de_AT], ...
    std::string icon;           // a theme icon name or an absolute path; may be empty
    std::string startupWMClass; // the WM_CLASS its windows carry; may be empty

    // The entry of a shown application, or nothing for any other file (another type, a
    // Hidden one, one without a name). Only the [Desktop Entry] group is read.
    static std::optional<DesktopEntry> parse(std::string_view text, std::string id);

    // The name for a POSIX locale such as "de_AT.UTF-8@euro": Name[de_AT@euro], Name[de_AT],
    // Name[de@euro], Name[de], then Name.
    const std::string& localizedName(std::string_view locale) const;
    // The locale names are shown in: LC_ALL, else LC_MESSAGES, else LANG.
    static std::string messagesLocale();
};

} // namespace tovrinel
