#pragma once

#include "core/records/BatterySnapshot.h"
#include "core/ports/TextCatalogue.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class DateTimePatternGenerator;
class SimpleDateFormat;
U_NAMESPACE_END

namespace tovrinel::DisplayTexts {

// The labels the display texts begin with, in the catalogue's language ("CPU", "RAM",
// "Battery", "Now" in English). The system tab takes the same labels off again.
std::string cpuLabel(const TextCatalogue& texts);
std::string ramLabel(const TextCatalogue& texts);
std::string batteryLabel(const TextCatalogue& texts);
std::string nowLabel(const TextCatalogue& texts);

// "CPU  12%": the label, two spaces, whole percent rounded as printf does, with ASCII digits
// whatever the locale.
std::string cpuText(double percent, const TextCatalogue& texts);
std::string ramText(double percent, const TextCatalogue& texts);
// "Battery  —", "Battery  85%", or "Battery  85% ⚡" while charging.
std::string batteryText(const BatterySnapshot& battery, const TextCatalogue& texts);

// A time within a track, whole seconds cut off: "m:ss", "h:mm:ss" from one hour on.
std::string trackTime(double seconds);

// One of the calendar's two patterns: as written (UTS #35) for the C locale and for US
// English; in every other locale the locale's own best pattern for the skeleton.
struct CalendarPattern {
    std::string_view us;
    std::string_view skeleton;
};
inline constexpr CalendarPattern calendarDate { "EEEE, MMM d", "EEEEMMMd" };
inline constexpr CalendarPattern calendarTime { "h:mm a", "jmm" };

// A calendar pattern rendered in the user's locale for dates (LC_ALL, LC_TIME, LANG, as the
// environment holds them when the formatter is made) and time zone (TZ, else the system's
// zone).
class DateFormatter {
public:
    explicit DateFormatter(const CalendarPattern& pattern);
    ~DateFormatter();

    void setPattern(const CalendarPattern& pattern);
    std::string format(std::chrono::system_clock::time_point date) const;

private:
    std::unique_ptr<icu::SimpleDateFormat> format_;
    // Null where the patterns are used as written.
    std::unique_ptr<icu::DateTimePatternGenerator> generator_;
};

// Whether an ICU locale keeps the calendar patterns as written: the C locale (en_US_POSIX),
// US English and English without a region.
bool usesUsPatterns(std::string_view icuLocale);

// The ICU locale name for a POSIX locale such as "de_DE.UTF-8@euro" ("de_DE") or
// "sr_RS@latin" ("sr_Latn_RS"); "C" and "POSIX" give "en_US_POSIX".
std::string icuLocaleName(std::string_view posixLocale);

} // namespace tovrinel::DisplayTexts
