/*
 * Pins down where the panel sits on a screen and how that placement is written as text. A screen
 * rectangle goes through panelFrame, and the resulting frame goes with the screen's middle into
 * logLine; formatNumber is tested by itself for exact digits. Coordinates grow upwards, so the top
 * edge is maxY, and a screen's origin may be negative.
 */
#include "core/model/PanelPlacement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

using namespace tovrinel;

TEST(PanelPlacement, PanelHangsFromTheTopEdgeCentred)
{
    struct Case {
        const char* name;
        Rect screen;
        Rect panel;
    };
    // x is the screen's middle less 190 and y its top less 152: 800 x 600 gives 400 - 190 = 210
    // and 600 - 152 = 448. Nothing is clamped to the screen, so 300 x 100 gives 150 - 190 = -40
    // and 100 - 152 = -52.
    const Case cases[] = {
        { "800 x 600 at the origin", { 0, 0, 800, 600 }, { 210, 448, 380, 152 } },
        { "a screen left of the primary one", { -800, 0, 800, 600 }, { -590, 448, 380, 152 } },
        { "1440 x 900", { 0, 0, 1440, 900 }, { 530, 748, 380, 152 } },
        { "a screen above the primary one", { 0, 900, 1024, 768 }, { 322, 1516, 380, 152 } },
        { "an odd width gives a half point", { 0, 0, 1367, 768 }, { 493.5, 616, 380, 152 } },
        { "narrower than the panel", { 0, 0, 300, 100 }, { -40, -52, 380, 152 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect panel = PanelPlacement::panelFrame(c.screen);
        // Exact comparison works because these whole and half points have exact binary values.
        EXPECT_EQ(panel.x, c.panel.x);
        EXPECT_EQ(panel.y, c.panel.y);
        EXPECT_EQ(panel.width, c.panel.width);
        EXPECT_EQ(panel.height, c.panel.height);
        EXPECT_EQ(panel.maxY(), c.screen.maxY());
        EXPECT_EQ(panel.midX(), c.screen.midX());
    }
}

TEST(PanelPlacement, LogLineForAScreen)
{
    struct Case {
        Rect screen;
        const char* line;
    };
    const Case cases[] = {
        { { 0, 0, 800, 600 }, "[Tovrinel] centered panel=(210.0, 448.0, 380.0, 152.0) screenMidX=400.0" },
        { { 0, 0, 1440, 900 }, "[Tovrinel] centered panel=(530.0, 748.0, 380.0, 152.0) screenMidX=720.0" },
        { { -800, 0, 800, 600 }, "[Tovrinel] centered panel=(-590.0, 448.0, 380.0, 152.0) screenMidX=-400.0" },
        { { 0, 0, 1367, 768.5 }, "[Tovrinel] centered panel=(493.5, 616.5, 380.0, 152.0) screenMidX=683.5" },
        { { 0.1, 0, 0.2, 152 }, "[Tovrinel] centered panel=(-189.8, 0.0, 380.0, 152.0) screenMidX=0.2" },
    };
    for (const auto& c : cases) {
        const Rect panel = PanelPlacement::panelFrame(c.screen);
        EXPECT_EQ(PanelPlacement::logLine(panel, c.screen.midX()), c.line);
    }
}

TEST(PanelPlacement, NumbersInTheirShortestExactForm)
{
    struct Case {
        double value;
        const char* text;
    };
    // Whole values end in .0 so they still read as fractions, but a value written with an exponent
    // gets no such ending.
    const Case cases[] = {
        { 190, "190.0" },
        { 0, "0.0" },
        { -0.0, "-0.0" },
        { -590, "-590.0" },
        { 0.5, "0.5" },
        { 0.1 + 0.2, "0.30000000000000004" }, // no digit lost: it must read back the same
        { 1.0 / 3, "0.3333333333333333" },
        { 2560.25, "2560.25" },
        { 1e21, "1e+21" },
        { std::numeric_limits<double>::infinity(), "inf" },
        { std::numeric_limits<double>::quiet_NaN(), "nan" },
    };
    for (const auto& c : cases) {
        const std::string text = PanelPlacement::formatNumber(c.value);
        EXPECT_EQ(text, c.text);
        if (c.value == c.value) { // NaN never reads back equal
            // -0.0 compares equal to 0.0, so only the text comparison above checks its sign.
            EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
        }
    }
}
