/*
 * Checks that diagnostic lines stay few, short and on one line, and that their text is not even
 * made while their category is off. The budget tests pass in their own points in time, so they
 * never wait for the clock. Cutting and escaping are checked on Diagnostics::outside alone. The
 * last test sends reports through Qt's logging, where the handler keep collects them in the shared
 * vector written.
 */
#include "platform/DiagnosticBudget.h"
#include "platform/Diagnostics.h"

#include "core/support/OutsideText.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovrinel;
using namespace std::chrono_literals;

TEST(DiagnosticBudget, EachSourceWritesAFewLinesASecondAndTellsWhatItHeldBack)
{
    const auto start = std::chrono::steady_clock::time_point {} + 1h;
    // Five lines use up the player's second, so those at 5 and 999 ms are refused. The line at
    // 1000 ms is written again and reports the 2 held back, after which the count starts from 0.
    const struct {
        const char* source;
        std::chrono::milliseconds at;
        bool write;
        std::size_t heldBack;
    } steps[] = {
        { "player", 0ms, true, 0 },
        { "player", 1ms, true, 0 },
        { "player", 2ms, true, 0 },
        { "player", 3ms, true, 0 },
        { "player", 4ms, true, 0 },
        { "player", 5ms, false, 0 },
        { "player", 999ms, false, 0 },
        { "cover", 999ms, true, 0 }, // another source keeps its own budget
        { "player", 1000ms, true, 2 },
        { "player", 1001ms, true, 0 },
        { "player", 5000ms, true, 0 },
    };
    // One budget serves all the steps, so each verdict depends on the steps before it and their
    // order matters.
    DiagnosticBudget budget;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.source) + " at " + std::to_string(step.at.count()) + " ms");
        const auto verdict = budget.admit(step.source, start + step.at);
        EXPECT_EQ(verdict.write, step.write);
        EXPECT_EQ(verdict.heldBack, step.heldBack);
    }
}

TEST(DiagnosticBudget, SourcesBeyondTheLimitShareOneBudgetUntilOthersFallQuiet)
{
    const auto start = std::chrono::steady_clock::time_point {} + 1h;
    DiagnosticBudget budget;
    for (std::size_t i = 0; i < DiagnosticBudget::maxSources; ++i)
        ASSERT_TRUE(budget.admit("source " + std::to_string(i), start).write);
    // Every new source now counts against one budget.
    std::size_t written = 0;
    // Each name comes up once and all at the same instant, so with budgets of their own every line
    // would be written.
    for (std::size_t i = 0; i < 3 * DiagnosticBudget::linesPerSecond; ++i)
        written += budget.admit("flood " + std::to_string(i), start).write;
    EXPECT_EQ(written, DiagnosticBudget::linesPerSecond);
    // A second later the quiet sources are forgotten, and a new one has its own budget again.
    for (std::size_t i = 0; i < DiagnosticBudget::linesPerSecond; ++i)
        EXPECT_TRUE(budget.admit("newcomer", start + 1s).write) << i;
}

TEST(Diagnostics, OutsideTextIsCutAndKeptOnOneLine)
{
    // Literals such as "a\xFF" "b" are split because the b would otherwise be read as another
    // digit of the hex escape.
    const struct {
        const char* what;
        std::string text;
        QString shown;
    } cases[] = {
        { "plain", "Song Title", QStringLiteral("Song Title") },
        { "line feeds and escapes", "a\nb\x1b[31m\tc\r", QStringLiteral("a\\u000ab\\u001b[31m\\u0009c\\u000d") },
        { "Unicode line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", QStringLiteral("a\\u2028b\\u2029") },
        { "a right-to-left override", "x\xE2\x80\xAEy", QStringLiteral("x\\u202ey") },
        { "bytes that are no UTF-8", "a\xFF" "b", QStringLiteral("a\uFFFDb") },
        { "a megabyte", std::string(1 << 20, 'a'), QString(qsizetype(OutsideText::maxClusters), QLatin1Char('a')) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Diagnostics::outside(c.text), c.shown) << c.what;
}

namespace {

// Qt takes a plain function as message handler, which cannot carry state, so the lines are kept
// here.
std::vector<std::pair<std::string, QString>> written;

void keep(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    written.emplace_back(context.category, message);
}

} // namespace

TEST(Diagnostics, ALineIsWrittenInItsCategoryOnlyWhenTurnedOnAndOnlyThenMade)
{
    written.clear();
    int made = 0;
    const auto line = [&] {
        ++made;
        return QStringLiteral("picture not decoded");
    };
    // The checks wait until the old handler is back: a failing ASSERT leaves the test at once and
    // would leave keep installed.
    const QtMessageHandler before = qInstallMessageHandler(keep);
    Diagnostics::report(qtLog, "off", line);
    QLoggingCategory::setFilterRules(QStringLiteral("tovrinel.*=true"));
    Diagnostics::report(qtLog, "on", line);
    QLoggingCategory::setFilterRules(QString());
    Diagnostics::report(qtLog, "off again", line);
    qInstallMessageHandler(before);

    EXPECT_EQ(made, 1);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].first, "tovrinel.qt");
    EXPECT_EQ(written[0].second, QStringLiteral("picture not decoded"));
}
