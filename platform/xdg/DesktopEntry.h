#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrinel {

// What the island needs of one application's .desktop file.
struct DesktopEntry {
    std::string id;             // the desktop file id, such as "org.example.Editor"
    std::string name;           // Name
    // Name[de_AT] and the other translations, in one string: for each, in the order of their
    // locales, the locale's length, the locale, the name's length and the name. The index
    // keeps every entry for the whole run, each with dozens of translations, of which one
    // locale's are ever read: a node and two strings each would cost several times more.
    std::string translations;
    std::string icon;           // a theme icon name or an absolute path; may be empty
    std::string startupWMClass; // the WM_CLASS its windows carry; may be empty

    // The entry of a shown application, or nothing for any other file (another type, a
    // Hidden one, one without a name). Only the [Desktop Entry] group is read.
    static std::optional<DesktopEntry> parse(std::string_view text, std::string id);

    // The name for a POSIX locale such as "de_AT.UTF-8@euro": Name[de_AT@euro], Name[de_AT],
    // Name[de@euro], Name[de], then Name.
    std::string_view localizedName(std::string_view locale) const;
    // Each translation's locale and name, in the order of their locales.
    std::vector<std::pair<std::string_view, std::string_view>> translatedNames() const;
    // The locale names are shown in: LC_ALL, else LC_MESSAGES, else LANG.
    static std::string messagesLocale();
};

} // namespace tovrinel
