#include "platform/Diagnostics.h"

#include "core/support/OutsideText.h"
#include "platform/DiagnosticBudget.h"

#include <mutex>
#include <string>

namespace tovrinel {

// Info lines: QtWarningMsg as the least severe type on by default keeps them off.
Q_LOGGING_CATEGORY(platformLog, "tovrinel.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(dbusLog, "tovrinel.dbus", QtWarningMsg)
Q_LOGGING_CATEGORY(linuxLog, "tovrinel.linux", QtWarningMsg)
Q_LOGGING_CATEGORY(mprisLog, "tovrinel.mpris", QtWarningMsg)
Q_LOGGING_CATEGORY(qtLog, "tovrinel.qt", QtWarningMsg)
Q_LOGGING_CATEGORY(waylandLog, "tovrinel.wayland", QtWarningMsg)
Q_LOGGING_CATEGORY(x11Log, "tovrinel.x11", QtWarningMsg)
Q_LOGGING_CATEGORY(xdgLog, "tovrinel.xdg", QtWarningMsg)

namespace Diagnostics {

namespace {

// A source is told apart by this much of its name: enough for a bus name or a file path.
constexpr std::size_t maxSourceBytes = 256;

// Lines come from the main thread and from the picture worker.
std::mutex budgetMutex;
DiagnosticBudget budget;

bool breaksTheLine(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph
        || c.category() == QChar::Other_Format;
}

} // namespace

QString outside(const QString& text)
{
    return outside(std::string_view(text.toStdString()));
}

QString outside(std::string_view utf8)
{
    const auto cut = QString::fromStdString(OutsideText::cut(utf8));
    QString line;
    line.reserve(cut.size());
    for (const QChar c : cut) {
        if (breaksTheLine(c))
            line += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    return line;
}

std::optional<std::size_t> admit(Category category, std::string_view source)
{
    std::string key = category().categoryName();
    key += ' ';
    key += source.substr(0, maxSourceBytes);
    const std::lock_guard lock(budgetMutex);
    const auto verdict = budget.admit(key, std::chrono::steady_clock::now());
    return verdict.write ? std::optional(verdict.heldBack) : std::nullopt;
}

void write(Category category, const QString& line, std::size_t heldBack)
{
    if (heldBack == 0)
        qCInfo(category).noquote() << line;
    else
        qCInfo(category).noquote() << line << QStringLiteral("(%1 more held back)").arg(heldBack);
}

} // namespace Diagnostics

} // namespace tovrinel
