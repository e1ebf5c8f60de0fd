#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovrinel::MessageLanguages {

// The languages the user reads texts in, most wanted first, as desktops choose them: the
// locale for messages is LC_ALL, else LC_MESSAGES, else LANG; when it is C or POSIX (or none
// is set) the texts are English and LANGUAGE is ignored; otherwise each entry of the priority
// list LANGUAGE comes first, then that locale. Each as "ll_CC" followed by "ll" ("pt_BR",
// "pt"), without codeset or modifier; an empty list means English.
std::vector<std::string> fromEnvironment();

// The same for given values of the four variables (null or empty for unset).
std::vector<std::string> choose(const char* language, const char* lcAll, const char* lcMessages, const char* lang);

} // namespace tovrinel::MessageLanguages
