/*
 * Turns the locale variables into an ordered list of language names without duplicates. choose()
 * settles the message locale first, since that decides whether LANGUAGE counts, then feeds each
 * entry and finally the locale itself through addLocale().
 */
#include "platform/linux/MessageLanguages.h"

#include <algorithm>
#include <cstdlib>

namespace tovrinel::MessageLanguages {

namespace {

bool set(const char* value) { return value && *value; }

// "de_DE.UTF-8@euro" gives "de_DE" and "de"; "de" gives "de".
void addLocale(std::string_view locale, std::vector<std::string>& languages)
{
    const auto name = locale.substr(0, locale.find_first_of(".@"));
    // Empty entries, as in "de::fr", add nothing.
    if (name.empty())
        return;
    auto add = [&](std::string_view candidate) {
        if (std::find(languages.begin(), languages.end(), candidate) == languages.end())
            languages.emplace_back(candidate);
    };
    add(name);
    if (const auto underscore = name.find('_'); underscore != std::string_view::npos && underscore > 0)
        add(name.substr(0, underscore));
}

} // namespace

std::vector<std::string> choose(const char* language, const char* lcAll, const char* lcMessages, const char* lang)
{
    const char* locale = set(lcAll) ? lcAll : set(lcMessages) ? lcMessages : set(lang) ? lang : nullptr;
    if (!locale)
        return {};
    // Cut before comparing, so "C.UTF-8" counts as "C".
    const std::string_view name = std::string_view(locale).substr(0, std::string_view(locale).find_first_of(".@"));
    if (name == "C" || name == "POSIX")
        return {};

    std::vector<std::string> languages;
    if (set(language)) {
        std::string_view list = language;
        while (!list.empty()) {
            const auto colon = list.find(':');
            addLocale(list.substr(0, colon), languages);
            list = colon == std::string_view::npos ? std::string_view {} : list.substr(colon + 1);
        }
    }
    // Last, as the fallback: LANGUAGE "de:fr" with LANG "de_AT.UTF-8" gives "de", "fr", "de_AT",
    // the second "de" being dropped as already listed.
    addLocale(locale, languages);
    return languages;
}

std::vector<std::string> fromEnvironment()
{
    return choose(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

} // namespace tovrinel::MessageLanguages
