// The island's texts and calendar in the user's language, through the real catalogue (the
// compiled translations of the build tree) and ICU, in the model and in the status tool.
#include "core/model/IslandModel.h"
#include "platform/linux/MessageLanguages.h"
#include "platform/qt/QtTextCatalogue.h"
#include "tests/platform/ScopedVariable.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace tovrinel;
using tovrinel::test::FakePlatform;
using tovrinel::test::ScopedVariable;

namespace {

// Every variable that chooses a language or a locale, set for one case and put back after.
struct LocaleEnvironment {
    // The arguments follow the order of precedence for words, with lcTime last because only the
    // test of dates sets it apart.
    LocaleEnvironment(const char* language, const char* lcAll, const char* lcMessages, const char* lang, const char* lcTime = nullptr)
        : language_("LANGUAGE", language)
        , lcAll_("LC_ALL", lcAll)
        , lcMessages_("LC_MESSAGES", lcMessages)
        , lcTime_("LC_TIME", lcTime)
        , lang_("LANG", lang)
    {
    }
    ScopedVariable language_, lcAll_, lcMessages_, lcTime_, lang_;
};

// A date rendered by ICU with the best pattern of the locale for the skeleton.
std::string icuFormat(const char* locale, const char* skeleton, std::chrono::system_clock::time_point date, const char* zone)
{
    // The same status goes through the ICU calls and keeps the first failure, so it is looked at
    // once, after the formatting.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(where, status));
    // The skeleton only names the wanted fields; the generator adds the locale's order and
    // punctuation. EEEEMMMd becomes "Montag, 21. Dez." in German and "lundi 21 déc." in French.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    icu::SimpleDateFormat format(pattern, where, status);
    // The format takes ownership of the new time zone, so nothing is deleted here.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch, while the unit of system_clock depends on the
    // library, hence the cast.
    format.format(static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count()), text);
    EXPECT_TRUE(U_SUCCESS(status)) << locale;
    std::string out;
    return text.toUTF8String(out);
}

// An evening hour, so that clocks of 12 and 24 hours read differently: 8:07 PM and 20:07.
const auto monday2007pmUtc = std::chrono::system_clock::time_point(std::chrono::seconds(1608581220)); // 2020-12-21 20:07 UTC

} // namespace

TEST(LocaleTexts, TheLanguageIsChosenAsDesktopsChooseIt)
{
    // The values go to choose as arguments, so these cases leave the environment alone. A locale
    // loses its encoding and modifier and is followed by its bare language: pt_BR.UTF-8@variant
    // gives pt_BR, pt. The items of LANGUAGE come before the locale, so ko:zh_CN with a German
    // LANG gives ko, zh_CN, zh, de_DE, de. The empty item in nl::de is skipped.
    const struct {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::vector<std::string> languages;
    } cases[] = {
        { nullptr, nullptr, nullptr, nullptr, {} },
        { nullptr, nullptr, nullptr, "de_DE.UTF-8", { "de_DE", "de" } },
        { nullptr, nullptr, nullptr, "pt_BR.UTF-8@variant", { "pt_BR", "pt" } },
        { nullptr, nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", { "fr_FR", "fr" } },
        { nullptr, "ja_JP.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", { "ja_JP", "ja" } },
        { "ko:zh_CN", nullptr, nullptr, "de_DE.UTF-8", { "ko", "zh_CN", "zh", "de_DE", "de" } },
        { "nl::de", "fr_FR.UTF-8", nullptr, nullptr, { "nl", "de", "fr_FR", "fr" } },
        // LANGUAGE is ignored when the locale is C or POSIX.
        { "de", "C", nullptr, "de_DE.UTF-8", {} },
        { "de", nullptr, "POSIX", nullptr, {} },
        { "de", nullptr, nullptr, "C.UTF-8", {} },
        { "de", nullptr, nullptr, nullptr, {} },
    };
    for (const auto& c : cases) {
        // A std::string must not be made from a null pointer, so a variable that is not set shows
        // as a dash.
        SCOPED_TRACE(std::string(c.language ? c.language : "-") + " " + (c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " + (c.lang ? c.lang : "-"));
        EXPECT_EQ(MessageLanguages::choose(c.language, c.lcAll, c.lcMessages, c.lang), c.languages);
    }

    const QString folder = QtTextCatalogue::standardFolder();
    // language() names the translation that was taken, and is empty when the texts stay as written
    // in the code.
    EXPECT_EQ(QtTextCatalogue({ "ko", "zh_CN", "zh" }, folder).language(), "ko");
    EXPECT_EQ(QtTextCatalogue({ "sv_SE", "sv", "de" }, folder).language(), "de") << "the first language with a translation";
    EXPECT_EQ(QtTextCatalogue({ "en_GB", "en", "de" }, folder).language(), "") << "English comes first: the texts as written";
    EXPECT_EQ(QtTextCatalogue({ "pt_PT", "pt" }, folder).language(), "") << "no translation: English";
}

// The calendar texts: as written for C and US English, else ICU's best patterns for the
// skeletons, after the translated "Now".
TEST(LocaleTexts, CalendarInEachLocale)
{
    // A case gives either the two finished texts or an icuLocale. The loop chooses by title and
    // hands icuLocale to icuFormat only when title is null.
    const struct {
        const char* lang;
        const char* icuLocale;
        const char* now;
        const char* title; // the pattern as written, byte for byte; else null: ICU's
        const char* subtitle;
    } cases[] = {
        { "C", nullptr, "Now", "Monday, Dec 21", "Now  8:07 PM" },
        { "en_US.UTF-8", nullptr, "Now", "Monday, Dec 21", "Now  8:07 PM" },
        { "en_GB.UTF-8", "en_GB", "Now", nullptr, nullptr },
        { "de_DE.UTF-8", "de_DE", "Jetzt", nullptr, nullptr },
        { "fr_FR.UTF-8", "fr_FR", "Maintenant", nullptr, nullptr },
        { "ja_JP.UTF-8", "ja_JP", "現在", nullptr, nullptr },
        { "pt_BR.UTF-8", "pt_BR", "Agora", nullptr, nullptr },
        { "sv_SE.UTF-8", "sv_SE", "Now", nullptr, nullptr }, // no translation: English texts, Swedish dates
    };
    ScopedVariable zone("TZ", "UTC");
    // Setting TZ alone need not reach the C library's time functions, which may go on using the
    // zone they read earlier; tzset makes them read the variable again.
    tzset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        // Declared before the catalogue and the model, so both are made under this case's language
        // and are gone before the variables are put back.
        LocaleEnvironment environment(nullptr, nullptr, nullptr, c.lang);
        const QtTextCatalogue texts;
        FakePlatform platform;
        // Has to come before the model is made, because the checks read its texts without asking
        // for a refresh first.
        platform.clock.fixed = monday2007pmUtc;
        IslandModel model({ platform.display, platform.scheduler, platform.registry, platform.scripts, platform.images, platform.host, platform.power, platform.clock, texts });
        if (c.title) {
            EXPECT_EQ(model.calendarTitle(), c.title);
            EXPECT_EQ(model.calendarSubtitle(), c.subtitle);
        } else {
            // The model and the test both ask ICU, so the expected text follows whatever locale
            // data is installed.
            EXPECT_EQ(model.calendarTitle(), icuFormat(c.icuLocale, "EEEEMMMd", monday2007pmUtc, "UTC"));
            EXPECT_EQ(model.calendarSubtitle(), std::string(c.now) + "  " + icuFormat(c.icuLocale, "jmm", monday2007pmUtc, "UTC"));
        }
    }
    // A few of ICU's answers as a reader sees them.
    EXPECT_EQ(icuFormat("de_DE", "EEEEMMMd", monday2007pmUtc, "UTC"), "Montag, 21. Dez.");
    EXPECT_EQ(icuFormat("fr_FR", "EEEEMMMd", monday2007pmUtc, "UTC"), "lundi 21 déc.");
    EXPECT_EQ(icuFormat("ja_JP", "EEEEMMMd", monday2007pmUtc, "UTC"), "12月21日月曜日");
    // The j in the skeleton stands for the hour as the locale prefers it, which is why German gets
    // 20:07 with no AM or PM.
    EXPECT_EQ(icuFormat("de_DE", "jmm", monday2007pmUtc, "UTC"), "20:07");
}

// Texts for dates and texts for words come from different variables.
TEST(LocaleTexts, DatesFollowLcTimeAndWordsLcMessages)
{
    ScopedVariable zone("TZ", "UTC");
    tzset();
    // Words are set to German and dates to French, while the English LANG must show up in neither.
    // LC_ALL has to stay out of it, since it would override both.
    LocaleEnvironment environment(nullptr, nullptr, "de_DE.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8");
    const QtTextCatalogue texts;
    FakePlatform platform;
    platform.clock.fixed = monday2007pmUtc;
    IslandModel model({ platform.display, platform.scheduler, platform.registry, platform.scripts, platform.images, platform.host, platform.power, platform.clock, texts });
    EXPECT_EQ(model.calendarTitle(), icuFormat("fr_FR", "EEEEMMMd", monday2007pmUtc, "UTC"));
    EXPECT_EQ(model.calendarSubtitle(), "Jetzt  " + icuFormat("fr_FR", "jmm", monday2007pmUtc, "UTC"));
    // "Akku  " is six bytes long, so only the translated label is compared and not the reading
    // behind it.
    EXPECT_EQ(model.batteryText().substr(0, 6), "Akku  ");
}

TEST(LocaleTexts, TheStatusToolShowsTheSameTexts)
{
    QProcess status;
    // The tool gets the test's own environment, less the variables that would outrank LANG;
    // otherwise an LC_ALL on the machine would decide the language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_TIME" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    status.setProcessEnvironment(environment);
    // The tool reads the real clock, which cannot be fixed from here, so the run is enclosed
    // between two readings of the test's own.
    const auto before = std::chrono::system_clock::now();
    status.start(QStringLiteral(TOVRINEL_BIN_DIR "/tovrinel-status"), {});
    // False when the tool could not be started as well as when it takes longer than 20 seconds.
    ASSERT_TRUE(status.waitForFinished(20000));
    const auto after = std::chrono::system_clock::now();
    ASSERT_EQ(status.exitCode(), 0);
    // Output that is no JSON object gives an empty one here, whose texts are empty, so the checks
    // below fail in the ordinary way.
    const QJsonObject report = QJsonDocument::fromJson(status.readAllStandardOutput()).object();

    EXPECT_TRUE(report["cpuText"].toString().startsWith("CPU  "));
    EXPECT_TRUE(report["ramText"].toString().startsWith("RAM  "));
    EXPECT_TRUE(report["batteryText"].toString().startsWith("Akku  ")) << report["batteryText"].toString().toStdString();
    // The day and minute of the reading lie between the moments before and after it.
    const std::string title = report["calendarTitle"].toString().toStdString();
    // A run that crosses midnight may show either day, so both are accepted.
    EXPECT_TRUE(title == icuFormat("de_DE", "EEEEMMMd", before, "UTC") || title == icuFormat("de_DE", "EEEEMMMd", after, "UTC")) << title;
    const std::string subtitle = report["calendarSubtitle"].toString().toStdString();
    // A run that begins at 20:07 and ends at 20:08 may show either minute. The limit of 20 seconds
    // keeps a whole minute from fitting in between, so one of the two has to match.
    EXPECT_TRUE(subtitle == "Jetzt  " + icuFormat("de_DE", "jmm", before, "UTC") || subtitle == "Jetzt  " + icuFormat("de_DE", "jmm", after, "UTC")) << subtitle;
}
