#include "core/DisplayTexts.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cstdlib>

namespace tovrinel::DisplayTexts {

namespace {

std::string wholePercent(std::string_view label, double percent)
{
    char digits[32];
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
    return icu::Locale::getDefault();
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
    const auto end = posixLocale.find_first_of(".@");
    const auto name = posixLocale.substr(0, end);
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US_POSIX";
    return std::string(name);
}

DateFormatter::DateFormatter(std::string_view pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    format_ = std::make_unique<icu::SimpleDateFormat>(unicode(pattern), timeLocale(), status);
    if (U_FAILURE(status))
        format_.reset();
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
