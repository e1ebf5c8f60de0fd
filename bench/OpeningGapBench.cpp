// The island's opening with hostile input applied, beside the same opening without it in the
// same run. The island is wired as the application wires it (the platform's ports, its view in
// a shown window), so any call that made the main thread wait on outside data would show. The
// inputs: players that never answer, answer after a second or leave the bus when called; a
// player with outside data past the island's budgets (long titles, a cover whose PNG chunk
// claims 2 GB, a heavy SVG cover, a huge data: URL, 200 further bus names, titles of 300
// Unicode blocks and of 3000 mixed-script characters) or with floods of signals (ever new
// property names, 2000 names of one connection changing status); a player whose icon is looked
// up in icon themes whose inheritance loops, or is a 3.9 MB SVG; 100 and 300 windows with
// 4 MiB icons; the screen resized and monitors added and removed in bursts.
//
// Each row shows, beside the baseline's (the row without input, run first):
//  - the longest wait between two frames while it opens, and the wait from the hover to the
//    first frame, with its excess over the baseline's (goal at most 100 ms);
//  - the processor time used in the second from 1 s to 2 s after the input ended, the island
//    closed again (goal: back to what the island at rest uses);
//  - the peak resident memory above what the island held before the input came (goal at most
//    64 MiB), and for a player's row the peak a bare bus client pays for reading that player's
//    properties once, its floor.
#include "bench/HostileInputs.h"
#include "bench/OwnUsage.h"
#include "bench/PlayerPeers.h"
#include "bench/ShownIsland.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace tovrinel;
using namespace tovrinel::bench;

namespace {

struct Figures {
    double longestGapMs = 0;
    double firstFrameMs = 0;
    double cpuAfterMs = 0;
    double peakAboveOwnMiB = 0;
    std::optional<double> readerPeakMiB;
};

std::optional<Figures> baseline; // of the row without input, shown beside every other row

ShownIsland& island()
{
    // One, as in the application, and never torn down among the static destructors.
    static ShownIsland* made = [] {
        ShownIsland* shown = nullptr;
        {
            BenchDataScope benchData;
            shown = new ShownIsland();
        }
        // Its first opening (fonts, the first layout of each tab) is the island's own cost.
        shown->gapsWhileOpening();
        shown->close();
        return shown;
    }();
    return *made;
}

void OpeningWithHostileInput(benchmark::State& state, const Input& input)
{
    if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError("needs a display and a session bus: run it inside tests/harness/with-desktop");
        return;
    }
    application();
    auto& shown = island();
    Figures figures;
    for (auto _ : state) {
        const OwnPeakMemory peak;
        std::unique_ptr<AppliedInput> applied;
        if (input) {
            std::string problem;
            applied = input(problem);
            if (!applied) {
                state.SkipWithError(problem.c_str());
                return;
            }
        }
        const auto gaps = shown.gapsWhileOpening();
        shown.close();
        if (applied) {
            if (const auto floor = applied->readerPeakMiB())
                figures.readerPeakMiB = std::max(figures.readerPeakMiB.value_or(0), *floor);
            applied->end();
        }
        runEvents(1);
        const double cpuBefore = ownCpuSeconds();
        runEvents(1);
        figures.cpuAfterMs = std::max(figures.cpuAfterMs, (ownCpuSeconds() - cpuBefore) * 1000);
        figures.longestGapMs = std::max(figures.longestGapMs, gaps.longest * 1000);
        figures.firstFrameMs = std::max(figures.firstFrameMs, gaps.first * 1000);
        figures.peakAboveOwnMiB = std::max(figures.peakAboveOwnMiB, peak.aboveStartMiB());
    }
    if (!input)
        baseline = figures;
    const Figures base = baseline.value_or(figures);
    state.counters["longest_gap_ms"] = figures.longestGapMs;
    state.counters["goal_gap_ms"] = 50;
    state.counters["first_frame_ms"] = figures.firstFrameMs;
    state.counters["base_first_ms"] = base.firstFrameMs;
    state.counters["first_over_base_ms"] = figures.firstFrameMs - base.firstFrameMs;
    state.counters["goal_over_ms"] = 100;
    state.counters["cpu_1_2s_ms"] = figures.cpuAfterMs;
    state.counters["base_cpu_ms"] = base.cpuAfterMs;
    state.counters["peak_MiB"] = figures.peakAboveOwnMiB;
    state.counters["base_peak_MiB"] = base.peakAboveOwnMiB;
    state.counters["goal_peak_MiB"] = 64;
    if (figures.readerPeakMiB)
        state.counters["reader_peak_MiB"] = *figures.readerPeakMiB;
}

} // namespace

#define HOSTILE_ROW(name, input) \
    BENCHMARK_CAPTURE(OpeningWithHostileInput, name, input)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3)

// First, so that every other row has it beside its own figures.
HOSTILE_ROW(no_input, Input {});
HOSTILE_ROW(frozen_player, player({ "--silent" }));
HOSTILE_ROW(slow_player, player({ "--delay-ms", "1000" }));
HOSTILE_ROW(leaving_player, player({ "--exit-on-call" }));
HOSTILE_ROW(long_title, player({ "--title", "{long-title}" }));
HOSTILE_ROW(megabyte_title, player({ "{megabyte-title}" }));
HOSTILE_ROW(lying_png_cover, player({ "--art-url", "{lying-png}" }));
HOSTILE_ROW(heavy_svg_cover, player({ "--art-url", "{heavy-svg}" }));
HOSTILE_ROW(data_url_cover, player({ "{huge-data-url}" }));
HOSTILE_ROW(many_names, player({ "--more-names", "200" }));
HOSTILE_ROW(many_blocks_title, player({ "--title", "{many-blocks-title}" }));
HOSTILE_ROW(mixed_scripts_title, player({ "--title", "{mixed-scripts-title}" }));
HOSTILE_ROW(new_properties_flood, player({ "--flood-new-properties", "20000" }));
HOSTILE_ROW(many_names_status_flood, player({ "--more-names", "1999", "--flood-status", "20000" }));
HOSTILE_ROW(looping_icon_themes, player({ "--desktop-entry", loopingThemeEntry }));
HOSTILE_ROW(heavy_svg_icon, player({ "--desktop-entry", heavySvgIconEntry }));
// 1023 a side: the largest picture under 4 MiB, read whole and scaled.
HOSTILE_ROW(windows_100_big_icons, windows("tovrinel-bench-icons", 10, 10, 1023));
HOSTILE_ROW(windows_300_big_icons, windows("tovrinel-bench-icons", 30, 10, 1023));
HOSTILE_ROW(screen_bursts, screenBursts());
