#include "core/DisplayTexts.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <utility>

namespace tovrinel::DisplayTexts {

namespace {

std::string wholePercent(std::string_view label, double percent)
{
    // Room for the largest double written out in full, so to_chars never runs short.
    char digits[std::numeric_limits<double>::max_exponent10 + 3];
    const auto result = std::to_chars(digits, digits + sizeof digits, percent, std::chars_format::fixed, 0);
    std::string text(label);
    text += "  ";
    text.append(digits, result.ptr);
    text += '%';
    return text;
}

icu::Locale timeLocale()
{
    for (const char* variable : { "LC_ALL", "LC_TIME", "LANG" }) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return icu::Locale::createCanonical(icuLocaleName(value).c_str());
    }
    // None of them set is the C locale.
    return icu::Locale("en_US_POSIX");
}

icu::UnicodeString unicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

} // namespace

std::string cpuText(double percent) { return wholePercent("CPU", percent); }
std::string ramText(double percent) { return wholePercent("RAM", percent); }

std::string batteryText(const BatterySnapshot& battery)
{
    if (!battery.percent)
        return "Battery  \u2014";
    return "Battery  " + std::to_string(*battery.percent) + (battery.isCharging ? "% \u26A1" : "%");
}

std::string icuLocaleName(std::string_view posixLocale)
{
    const auto name = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US_POSIX";

    // A modifier that names a script (sr_RS@latin) becomes ICU's script subtag (sr_Latn_RS);
    // any other (@euro) says nothing about dates and is dropped.
    constexpr std::pair<std::string_view, std::string_view> scripts[] = {
        { "latin", "Latn" }, { "cyrillic", "Cyrl" }, { "devanagari", "Deva" }
    };
    const auto at = posixLocale.find('@');
    const auto modifier = at == std::string_view::npos ? std::string_view {} : posixLocale.substr(at + 1);
    for (const auto& [posixName, script] : scripts) {
        if (modifier != posixName)
            continue;
        const auto underscore = name.find('_');
        std::string withScript(name.substr(0, underscore));
        withScript += '_';
        withScript += script;
        if (underscore != std::string_view::npos)
            withScript += name.substr(underscore);
        return withScript;
    }
    return std::string(name);
}

DateFormatter::DateFormatter(std::string_view pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    format_ = std::make_unique<icu::SimpleDateFormat>(unicode(pattern), timeLocale(), status);
    if (U_FAILURE(status)) {
        format_.reset();
        return;
    }
    // ICU settles its default zone once per process; asking the host anew for each formatter
    // makes a change of TZ show on the next refresh.
    format_->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
}

DateFormatter::~DateFormatter() = default;

void DateFormatter::setPattern(std::string_view pattern)
{
    if (format_)
        format_->applyPattern(unicode(pattern));
}

std::string DateFormatter::format(std::chrono::system_clock::time_point date) const
{
    if (!format_)
        return {};
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format_->format(static_cast<UDate>(millis), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace tovrinel::DisplayTexts
