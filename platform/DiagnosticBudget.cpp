/*
 * Limits lines by source: admit() finds the source's window, restarts it once its second is over,
 * then either counts a written line or one held back.
 */
#include "platform/DiagnosticBudget.h"

#include <utility>

namespace tovrinel {

namespace {

constexpr std::chrono::seconds period { 1 };
constexpr std::string_view overflow = "";

} // namespace

DiagnosticBudget::Window& DiagnosticBudget::windowOf(std::string_view source, std::chrono::steady_clock::time_point now)
{
    if (const auto found = windows_.find(source); found != windows_.end())
        return found->second;
    // Sources whose second is over and that held nothing back have nothing left to tell.
    if (windows_.size() >= maxSources)
        std::erase_if(windows_, [now](const auto& entry) { return now - entry.second.start >= period && entry.second.heldBack == 0; });
    const auto key = windows_.size() < maxSources ? source : overflow;
    return windows_.try_emplace(std::string(key), Window { now }).first->second;
}

DiagnosticBudget::Verdict DiagnosticBudget::admit(std::string_view source, std::chrono::steady_clock::time_point now)
{
    auto& window = windowOf(source, now);
    if (now - window.start >= period) {
        window.start = now;
        // heldBack is kept across the restart, for the next written line to tell. Eight lines in
        // one second give five written and three held back; the first line of the next second
        // returns { true, 3 }.
        window.written = 0;
    }
    if (window.written >= linesPerSecond) {
        ++window.heldBack;
        return {};
    }
    ++window.written;
    return { true, std::exchange(window.heldBack, 0) };
}

} // namespace tovrinel
