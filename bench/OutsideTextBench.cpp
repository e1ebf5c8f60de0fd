// The first layout of a hostile title, as the first frame that shows it lays it out, beside a
// plain title's first layout in the same run. Fallback fonts are searched once per script and
// then remembered for the run, so each row lays its text out once, each at a size of its own.
#include "bench/OffscreenGui.h"
#include "core/support/OutsideText.h"
#include "ui/text/Font.h"
#include "ui/text/TextLayout.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

using namespace tovrinel;

namespace {

// One character from each of 300 Unicode blocks (every 128th code point from U+0100 on that
// is assigned, outside the surrogates).
QString threeHundredBlocks()
{
    QString text;
    int blocks = 0;
    for (char32_t c = 0x101; blocks < 300 && c < 0x30000; c += 0x80) {
        if ((c >= 0xD800 && c < 0xE000) || QChar::category(c) == QChar::Other_NotAssigned)
            continue;
        text += QString::fromUcs4(&c, 1);
        ++blocks;
    }
    return text;
}

// 3000 characters of fifteen scripts, a few letters of each in turn, with spaces between.
QString mixedScripts()
{
    const char32_t starts[] = { 0x41, 0x3b1, 0x430, 0x5d0, 0x627, 0x915, 0x995, 0xe01, 0x10d0, 0x3042, 0x4e00, 0xac00, 0x1200, 0xb95, 0xc15 };
    QString text;
    for (int i = 0; text.size() < 3000; ++i) {
        const char32_t c = starts[i % 15] + char32_t((i / 15) % 20);
        text += QString::fromUcs4(&c, 1);
        if (i % 7 == 6)
            text += QLatin1Char(' ');
    }
    return text;
}

void FirstLayoutOfATitle(benchmark::State& state, int row)
{
    if (!bench::guiApplication()) {
        state.SkipWithError("needs a GUI application");
        return;
    }
    const QString texts[] = { QStringLiteral("A plain title of a song, by its band"), threeHundredBlocks(), mixedScripts() };
    // Cut as outside text is before it reaches layout.
    const QString title = QString::fromStdString(OutsideText::cut(texts[row].toStdString()));
    ui::Environment environment;
    environment.font = ui::Font::system(13 + 0.25 * row);
    environment.lineLimit = 1;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ui::TextLayout layout(title, environment, 300);
        benchmark::DoNotOptimize(layout.size());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["first_layout_ms"] = seconds * 1000;
    state.counters["goal_ms"] = 100;
}

} // namespace

BENCHMARK_CAPTURE(FirstLayoutOfATitle, plain_title, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstLayoutOfATitle, three_hundred_blocks, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstLayoutOfATitle, mixed_scripts_3000, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
