#pragma once

#include <QLoggingCategory>
#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>

namespace tovrinel {

// One category per platform folder, all off by default: the island's only output is its
// placement line. QT_LOGGING_RULES="tovrinel.*=true" turns them on, and each place that
// gives its neutral value for a failure then says on standard error what failed and why.
Q_DECLARE_LOGGING_CATEGORY(platformLog)
Q_DECLARE_LOGGING_CATEGORY(dbusLog)
Q_DECLARE_LOGGING_CATEGORY(linuxLog)
Q_DECLARE_LOGGING_CATEGORY(mprisLog)
Q_DECLARE_LOGGING_CATEGORY(qtLog)
Q_DECLARE_LOGGING_CATEGORY(waylandLog)
Q_DECLARE_LOGGING_CATEGORY(x11Log)
Q_DECLARE_LOGGING_CATEGORY(xdgLog)

namespace Diagnostics {

using Category = const QLoggingCategory& (*)();

// Outside text (a player's title, a file's name) as a line may show it: cut as the island
// cuts it, and on one line, every control character written as an escape.
QString outside(std::string_view utf8);
QString outside(const QString& text);
// An environment variable's value; nothing for an unset one.
inline QString outside(const char* text)
{
    return outside(std::string_view(text ? text : ""));
}

// Whether the source, of the category, may write a line now (see DiagnosticBudget); how
// many of its lines were held back before this one, when it may.
std::optional<std::size_t> admit(Category category, std::string_view source);
void write(Category category, const QString& line, std::size_t heldBack);

// The line is made only when it is written: a failure that repeats costs nothing while the
// category is off or the source's budget spent.
template <class Line>
void report(Category category, std::string_view source, Line&& line)
{
    if (!category().isInfoEnabled())
        return;
    if (const auto heldBack = admit(category, source))
        write(category, line(), *heldBack);
}

} // namespace Diagnostics

} // namespace tovrinel
