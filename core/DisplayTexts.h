#pragma once

#include "core/BatterySnapshot.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace tovrinel::DisplayTexts {

// "CPU  12%": whole percent, rounded as printf does, with ASCII digits whatever the locale.
std::string cpuText(double percent);
std::string ramText(double percent);
// "Battery  —", "Battery  85%", or "Battery  85% ⚡" while charging.
std::string batteryText(const BatterySnapshot& battery);

// A date pattern of UTS #35, rendered in the user's locale for dates (LC_ALL, LC_TIME, LANG,
// as the environment holds them when the formatter is made) and time zone (TZ, else the
// system's zone).
class DateFormatter {
public:
    explicit DateFormatter(std::string_view pattern);
    ~DateFormatter();

    void setPattern(std::string_view pattern);
    std::string format(std::chrono::system_clock::time_point date) const;

private:
    std::unique_ptr<icu::SimpleDateFormat> format_;
};

// The ICU locale name for a POSIX locale such as "de_DE.UTF-8@euro" ("de_DE") or
// "sr_RS@latin" ("sr_Latn_RS"); "C" and "POSIX" give "en_US_POSIX".
std::string icuLocaleName(std::string_view posixLocale);

} // namespace tovrinel::DisplayTexts
