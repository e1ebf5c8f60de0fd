/*
 * Checks the texts that DisplayTexts and IslandModel show: percentages, track times, battery, and
 * the calendar's title and subtitle. The calendar tests depend on process-wide state, the
 * environment variables and the time zone, which ScopedEnvironment changes and restores, while a
 * FakePlatform clock supplies the time. That scope has to be opened and the clock set before an
 * IslandModel is built, because the texts are read from the new model without a refresh.
 */
#include "core/model/DisplayTexts.h"
#include "core/model/IslandModel.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <cmath>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>

using namespace tovrinel;
using tovrinel::test::FakePlatform;

namespace {

// Sets environment variables (nothing unsets one) and puts the old values back when it goes.
class ScopedEnvironment {
public:
    // Nested scopes work because each one saves what it finds and they end in reverse order.
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            // Copied before set(), because setenv() may invalidate the pointer from getenv().
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            set(name, value);
    }

private:
    static void set(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
        // The C library may keep the zone it read before; tzset() makes it read TZ again.
        tzset();
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

std::chrono::system_clock::time_point utc(std::int64_t seconds, int millis = 0)
{
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds) + std::chrono::milliseconds(millis));
}

const SourceTexts english;

constexpr std::int64_t monday2007pmUtc = 1608581220; // 2020-12-21 20:07:00 UTC

} // namespace

// The rounding is half to even: 12.5 gives 12 while 13.5 gives 14, so adding a half and truncating
// would fail the first.
TEST(DisplayTexts, PercentsRoundAsPrintfDoes)
{
    const struct {
        double value;
        const char* digits;
    } cases[] = {
        { 12.5, "12" }, // an exact half goes to the even neighbour
        { 13.5, "14" },
        { 0.5, "0" },
        { 99.5, "100" },
        { 99.4, "99" },
        { 100, "100" },
        { 0, "0" },
        { 33.333333333333336, "33" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DisplayTexts::cpuText(c.value, english), std::string("CPU  ") + c.digits + "%");
        EXPECT_EQ(DisplayTexts::ramText(c.value, english), std::string("RAM  ") + c.digits + "%");
    }
    // Every quarter from 0 to 100 reads as the C library's "%.0f" in the C locale.
    for (int quarter = 0; quarter <= 400; ++quarter) {
        // Quarters are exact in binary, so quarter 50 is a true tie at 12.5 and not a value
        // slightly off it.
        const double value = quarter / 4.0;
        char expected[16];
        std::snprintf(expected, sizeof expected, "CPU  %.0f%%", value);
        EXPECT_EQ(DisplayTexts::cpuText(value, english), expected) << value;
    }
}

namespace {

// Two separate sources of locale: ICU takes its from the environment, the C library its from
// setlocale(). A null leaves LC_ALL unset or the C locale untouched.
struct LocaleCase {
    const char* name;
    const char* environmentLocale; // LC_ALL for ICU's side, or null
    const char* cLocale; // set with setlocale, or null
};

class DisplayTextsDigits : public testing::TestWithParam<LocaleCase> { };

} // namespace

TEST_P(DisplayTextsDigits, StayAsciiWhateverTheLocale)
{
    const auto& c = GetParam();
    ScopedEnvironment environment({ { "LC_ALL", c.environmentLocale ? std::optional<std::string>(c.environmentLocale) : std::nullopt } });
    // Asks for the current locale without changing it. The copy is needed because later
    // setlocale() calls may overwrite the returned string.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale() changes nothing, so skipping here needs no restoring.
    if (c.cLocale && !std::setlocale(LC_ALL, c.cLocale))
        GTEST_SKIP() << c.cLocale << " is not generated on this system (locale-gen)";

    const std::string cpu = DisplayTexts::cpuText(12.5, english);
    const std::string ram = DisplayTexts::ramText(99.5, english);
    const std::string battery = DisplayTexts::batteryText({ 85, true }, english);
    // Restored before the comparisons, so that the rest of the run does not inherit the test
    // locale.
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_EQ(cpu, "CPU  12%");
    EXPECT_EQ(ram, "RAM  100%");
    EXPECT_EQ(battery, "Battery  85% \u26A1");
}

INSTANTIATE_TEST_SUITE_P(Locales, DisplayTextsDigits,
    testing::Values(LocaleCase { "ArabicEnvironment", "ar_EG.UTF-8", nullptr },
        LocaleCase { "GermanCLibrary", nullptr, "de_DE.UTF-8" },
        LocaleCase { "PersianCLibrary", nullptr, "fa_IR.UTF-8" }),
    [](const auto& info) { return std::string(info.param.name); });

// Fractions are dropped, not rounded: 3599.9 stays 59:59 and does not become an hour. 36061 is 10
// hours and 61 seconds, hence 10:01:01. Negative and NaN times read as 0:00.
TEST(DisplayTexts, TrackTimesAreMinutesAndSecondsThenHoursFromOneHour)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        { 0, "0:00" }, { 9.99, "0:09" }, { 61, "1:01" }, { 599, "9:59" }, { 3599.9, "59:59" }, { 3600, "1:00:00" }, { 36061, "10:01:01" },
        { -5, "0:00" }, { std::nan(""), "0:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayTexts::trackTime(c.seconds), c.text) << c.seconds;
}

// A missing percent gives a dash, and the bolt is left out with it; 0 is a real reading and shows
// as 0%.
TEST(DisplayTexts, Battery)
{
    const struct {
        BatterySnapshot battery;
        const char* text;
    } cases[] = {
        { {}, "Battery  \u2014" },
        { { std::nullopt, true }, "Battery  \u2014" }, // charging, but no percent to show
        { { 100, false }, "Battery  100%" },
        { { 85, true }, "Battery  85% \u26A1" },
        { { 0, false }, "Battery  0%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayTexts::batteryText(c.battery, english), c.text);
}

// The encoding after the dot is dropped. A modifier that names a script becomes ICU's script part
// between language and country, so sr_RS.UTF-8@latin gives sr_Latn_RS, while @euro vanishes.
TEST(DisplayTexts, PosixLocaleNamesBecomeIcuNames)
{
    const struct {
        const char* posix;
        const char* icu;
    } cases[] = {
        { "de_DE.UTF-8", "de_DE" },
        { "de_DE.UTF-8@euro", "de_DE" },
        { "en_GB", "en_GB" },
        { "C", "en_US_POSIX" },
        { "C.UTF-8", "en_US_POSIX" },
        { "POSIX", "en_US_POSIX" },
        { "", "en_US_POSIX" },
        { "sr_RS.UTF-8@latin", "sr_Latn_RS" },
        { "sr@latin", "sr_Latn" },
        { "uz_UZ@cyrillic", "uz_Cyrl_UZ" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayTexts::icuLocaleName(c.posix), c.icu) << c.posix;
}

// One instant, 20:07 UTC on 21 December, is shown in each zone: New York at UTC-5 has 15:07, and
// Tokyo at UTC+9 has 5:07 on the 22nd, so the title's weekday moves as well.
TEST(DisplayTexts, CalendarInTheUsersLocaleAndZone)
{
    const struct {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        const char* tz;
        const char* title;
        const char* subtitle;
    } cases[] = {
        { "en_US.UTF-8", nullptr, nullptr, "America/New_York", "Monday, Dec 21", "Now  3:07 PM" },
        { "de_DE.UTF-8", nullptr, nullptr, "America/New_York", "Montag, 21. Dez.", "Now  15:07" },
        { "ja_JP.UTF-8", nullptr, nullptr, "America/New_York", "12月21日月曜日", "Now  15:07" },
        { "en_US.UTF-8", nullptr, nullptr, "Asia/Tokyo", "Tuesday, Dec 22", "Now  5:07 AM" },
        { "de_DE.UTF-8", nullptr, nullptr, ":Europe/Berlin", "Montag, 21. Dez.", "Now  21:07" },
        { "sr_RS.UTF-8@latin", nullptr, nullptr, "Europe/Belgrade", "ponedeljak 21. dec", "Now  21:07" },
        // Which variable speaks for dates: LC_ALL, then LC_TIME, then LANG; none is C.
        { nullptr, "de_DE.UTF-8", "ja_JP.UTF-8", "America/New_York", "Montag, 21. Dez.", "Now  15:07" },
        { "ja_JP.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "America/New_York", "12月21日月曜日", "Now  15:07" },
        { nullptr, nullptr, "de_DE.UTF-8", "America/New_York", "Montag, 21. Dez.", "Now  15:07" },
        { nullptr, nullptr, nullptr, "UTC", "Monday, Dec 21", "Now  8:07 PM" },
        // The patterns as written hold for C and US English only; every other locale has its own.
        { "C.UTF-8", nullptr, nullptr, "UTC", "Monday, Dec 21", "Now  8:07 PM" },
        { "en_GB.UTF-8", nullptr, nullptr, "Europe/London", "Monday, 21 Dec", "Now  20:07" },
        { "ko_KR.UTF-8", nullptr, nullptr, "Asia/Seoul", "12월 22일 화요일", "Now  오전 5:07" },
    };
    // A std::string must not be built from a null pointer; null stands for an unset variable.
    auto value = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcTime ? c.lcTime : "-") + " " + (c.lang ? c.lang : "-") + " " + c.tz);
        // All four variables are set or unset in every row, so the machine's own values of them
        // cannot leak in.
        ScopedEnvironment environment({ { "LC_ALL", value(c.lcAll) }, { "LC_TIME", value(c.lcTime) }, { "LANG", value(c.lang) }, { "TZ", c.tz } });
        FakePlatform platform;
        platform.clock.fixed = utc(monday2007pmUtc);
        IslandModel model(platform.ports());
        EXPECT_EQ(model.calendarTitle(), c.title);
        EXPECT_EQ(model.calendarSubtitle(), c.subtitle);
    }
}

TEST(DisplayTexts, EachRefreshReadsTheEnvironmentAgain)
{
    ScopedEnvironment environment({ { "LC_ALL", "en_US.UTF-8" }, { "TZ", "America/New_York" } });
    FakePlatform platform;
    platform.clock.fixed = utc(monday2007pmUtc);
    IslandModel model(platform.ports());
    ASSERT_EQ(model.calendarSubtitle(), "Now  3:07 PM");

    // Ends before the outer scope, so the first values come back and then the original ones.
    ScopedEnvironment moved({ { "LC_ALL", "ja_JP.UTF-8" }, { "TZ", "Asia/Tokyo" } });
    model.refreshUseful();
    EXPECT_EQ(model.calendarTitle(), "12月22日火曜日");
    EXPECT_EQ(model.calendarSubtitle(), "Now  5:07");
}

// The title must take the first reading and the subtitle the second. In the other order they would
// read Tuesday, Dec 22 and 11:59 PM.
TEST(DisplayTexts, TheTimeIsReadAfterTheDate)
{
    ScopedEnvironment environment({ { "LC_ALL", "en_US.UTF-8" }, { "TZ", "UTC" } });
    FakePlatform platform;
    // Midnight falls between the two readings: the title keeps the day it read.
    platform.clock.times = { utc(1608595199, 900), utc(1608595200, 100) }; // 23:59:59.9, 00:00:00.1
    IslandModel model(platform.ports());
    EXPECT_EQ(model.calendarTitle(), "Monday, Dec 21");
    EXPECT_EQ(model.calendarSubtitle(), "Now  12:00 AM");
}
