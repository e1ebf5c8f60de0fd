#include "core/model/DisplayTexts.h"

#include <unicode/dtptngen.h>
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

std::string wholePercent(const std::string& label, double percent)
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

std::string cpuLabel(const TextCatalogue& texts)
{
    //: Processor load: the title of the system tab's first card, and the label of its figure.
    //: Keep it to a few letters.
    return texts.translate("DisplayTexts", "CPU");
}

std::string ramLabel(const TextCatalogue& texts)
{
    //: Memory in use: the title of the system tab's second card, and the label of its figure.
    //: Keep it to a few letters.
    return texts.translate("DisplayTexts", "RAM");
}

std::string batteryLabel(const TextCatalogue& texts)
{
    //: The battery's charge: the title of the system tab's third card, and the label of its
    //: figure. One short word.
    return texts.translate("DisplayTexts", "Battery");
}

std::string nowLabel(const TextCatalogue& texts)
{
    //: The calendar tab's second line: this word, then two spaces and the time of day.
    return texts.translate("DisplayTexts", "Now");
}

std::string cpuText(double percent, const TextCatalogue& texts) { return wholePercent(cpuLabel(texts), percent); }
std::string ramText(double percent, const TextCatalogue& texts) { return wholePercent(ramLabel(texts), percent); }

std::string trackTime(double seconds)
{
    const long total = seconds > 0 && seconds < 1e9 ? static_cast<long>(seconds) : 0;
    const auto twoDigits = [](long n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    const long hours = total / 3600;
    const long minutes = total / 60 % 60;
    if (hours > 0)
        return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(total % 60);
    return std::to_string(minutes) + ":" + twoDigits(total % 60);
}

std::string batteryText(const BatterySnapshot& battery, const TextCatalogue& texts)
{
    std::string text = batteryLabel(texts) + "  ";
    if (!battery.percent)
        return text + "\u2014";
    return text + std::to_string(*battery.percent) + (battery.isCharging ? "% \u26A1" : "%");
}

bool usesUsPatterns(std::string_view icuLocale)
{
    const icu::Locale locale = icu::Locale::createCanonical(std::string(icuLocale).c_str());
    const std::string_view country = locale.getCountry();
    return std::string_view(locale.getLanguage()) == "en" && std::string_view(locale.getScript()).empty()
        && (country == "US" || country.empty());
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

DateFormatter::DateFormatter(const CalendarPattern& pattern)
{
    const icu::Locale locale = timeLocale();
    UErrorCode status = U_ZERO_ERROR;
    if (!usesUsPatterns(locale.getName())) {
        generator_.reset(icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status))
            generator_.reset();
        status = U_ZERO_ERROR;
    }
    format_ = std::make_unique<icu::SimpleDateFormat>(unicode(pattern.us), locale, status);
    if (U_FAILURE(status)) {
        format_.reset();
        return;
    }
    setPattern(pattern);
    // ICU settles its default zone once per process; asking the host anew for each formatter
    // makes a change of TZ show on the next refresh.
    format_->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
}

DateFormatter::~DateFormatter() = default;

void DateFormatter::setPattern(const CalendarPattern& pattern)
{
    if (!format_)
        return;
    if (!generator_) {
        format_->applyPattern(unicode(pattern.us));
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString best = generator_->getBestPattern(unicode(pattern.skeleton), status);
    format_->applyPattern(U_SUCCESS(status) ? best : unicode(pattern.us));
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
