/*
 * Turns the text of a .desktop file into a DesktopEntry and picks the name to show for a locale.
 * parse() walks the lines once, gathers the names in a sorted map and packs the translations into
 * one string with appendCounted(). localizedName() and translatedNames() read it back through
 * takeCounted(), so writer and readers must agree on the layout. The views they return point into
 * the entry and hold only while it lives unchanged.
 */
#include "platform/xdg/DesktopEntry.h"

#include "platform/linux/TextParsing.h"
#include "platform/linux/Utf8.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace tovrinel {

namespace {

// The escapes a desktop entry's string values may hold.
std::string unescaped(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': text += ' '; break;
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case '\\': text += '\\'; break;
        // An unknown escape keeps both characters, so "\;" comes out unchanged.
        default: text += '\\'; text += value[i]; break;
        }
    }
    return validUtf8(text);
}

using Length = std::uint32_t;

// The length goes in as raw bytes in the machine's own order, which suits a string read back by
// the same process. "de" with "Editor" takes 4 + 2 + 4 + 6 = 16 bytes.
void appendCounted(std::string& packed, std::string_view text)
{
    const auto length = Length(text.size());
    packed.append(reinterpret_cast<const char*>(&length), sizeof length);
    packed.append(text);
}

// The counted text at the front of packed, which it then leaves.
std::string_view takeCounted(std::string_view& packed)
{
    Length length = 0;
    // Copied out rather than read through a pointer, as a length after a text of odd size is not
    // aligned. The front of packed must be a record from appendCounted(); nothing here checks the
    // length against what is left.
    std::memcpy(&length, packed.data(), sizeof length);
    const auto text = packed.substr(sizeof length, length);
    packed.remove_prefix(sizeof length + length);
    return text;
}

std::optional<std::string_view> translation(std::string_view packed, std::string_view locale)
{
    while (!packed.empty()) {
        // Both texts are taken before the comparison, so that a mismatch leaves packed at the next
        // locale and not at a name.
        const auto key = takeCounted(packed);
        const auto name = takeCounted(packed);
        if (key == locale)
            return name;
    }
    return std::nullopt;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text, std::string id)
{
    // A file saved with a byte-order mark: it marks the encoding and is no part of the group
    // header that follows it.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    DesktopEntry entry;
    entry.id = std::move(id);
    std::map<std::string, std::string, std::less<>> names; // "" for Name, "de_AT" for Name[de_AT], ...
    std::string type;
    bool hidden = false;
    bool inMainGroup = false;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        const auto line = TextParsing::trimmed(text.substr(0, end));
        // The last line may lack a newline; end is then the size, and the clamp keeps the removal
        // within the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            if (inMainGroup)
                break; // the group ends where the next begins
            // Groups before the main one leave this false, and their keys are passed over below.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos)
            continue;
        const auto key = TextParsing::trimmed(line.substr(0, equals));
        const auto value = TextParsing::trimmed(line.substr(equals + 1));
        // A repeated key overwrites the earlier value. For the translations, "Name[de]" has 8
        // characters, so the substring from 5 of length 2 yields "de".
        if (key == "Type")
            type = value;
        else if (key == "Hidden")
            hidden = value == "true";
        else if (key == "Icon")
            entry.icon = unescaped(value);
        else if (key == "StartupWMClass")
            entry.startupWMClass = unescaped(value);
        else if (key == "Name")
            names[""] = unescaped(value);
        else if (key.starts_with("Name[") && key.ends_with(']'))
            names[std::string(key.substr(5, key.size() - 6))] = unescaped(value);
    }
    const auto plain = names.find("");
    if (type != "Application" || hidden || plain == names.end())
        return std::nullopt;
    // Name is stored apart and leaves the map before packing, so translations holds no record for
    // it.
    entry.name = std::move(plain->second);
    names.erase(plain);
    for (const auto& [locale, name] : names) {
        appendCounted(entry.translations, locale);
        appendCounted(entry.translations, name);
    }
    entry.translations.shrink_to_fit();
    return entry;
}

std::string_view DesktopEntry::localizedName(std::string_view locale) const
{
    // lang_COUNTRY.ENCODING@MODIFIER; the encoding plays no part in the match.
    const auto at = locale.find('@');
    // The modifier keeps its "@". For "de_AT.UTF-8@euro" the parts are modifier "@euro", base
    // "de_AT" and lang "de". A missing "." or "@" gives npos, the largest value, so the minimum
    // still picks the right end.
    const auto modifier = at == std::string_view::npos ? std::string_view() : locale.substr(at);
    const auto base = locale.substr(0, std::min(locale.find('.'), at));
    const auto underscore = base.find('_');
    const auto lang = base.substr(0, underscore);

    std::vector<std::string> keys;
    // Without a country, base and lang are the same text, so only the lang keys below are tried.
    if (underscore != std::string_view::npos) {
        if (!modifier.empty())
            keys.push_back(std::string(base) + std::string(modifier));
        keys.emplace_back(base);
    }
    if (!modifier.empty())
        keys.push_back(std::string(lang) + std::string(modifier));
    keys.emplace_back(lang);
    for (const auto& key : keys) {
        // An empty locale yields an empty key, which names no translation; the plain name is the
        // answer then.
        if (key.empty())
            continue;
        if (const auto found = translation(translations, key))
            return *found;
    }
    return name;
}

std::vector<std::pair<std::string_view, std::string_view>> DesktopEntry::translatedNames() const
{
    std::vector<std::pair<std::string_view, std::string_view>> names;
    for (std::string_view packed = translations; !packed.empty();) {
        const auto locale = takeCounted(packed);
        // The locale is taken in a statement of its own because the evaluation order of two calls
        // in one argument list is not fixed.
        names.emplace_back(locale, takeCounted(packed));
    }
    return names;
}

std::string DesktopEntry::messagesLocale()
{
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(variable);
        // A variable set to the empty string counts as unset, and the next one is asked.
        if (value && *value)
            return value;
    }
    return {};
}

} // namespace tovrinel
