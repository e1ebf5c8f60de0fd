#include "core/model/PanelPlacement.h"

#include <array>
#include <charconv>
#include <string_view>

namespace tovrinel::PanelPlacement {

Rect panelFrame(const Rect& screenFrame)
{
    return {
        screenFrame.midX() - panelSize.width / 2,
        screenFrame.maxY() - panelSize.height,
        panelSize.width,
        panelSize.height,
    };
}

std::string formatNumber(double value)
{
    std::array<char, 32> buffer;
    // Without a format, to_chars gives the shortest form that reads back exactly, whatever
    // the locale.
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    std::string text(buffer.data(), end);
    // Whole numbers get a point and a zero; exponents, infinities and NaN stay as they are.
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

std::string logLine(const Rect& panelFrame, double screenMidX)
{
    std::string line = "[Tovrinel] centered panel=(";
    line += formatNumber(panelFrame.x);
    line += ", ";
    line += formatNumber(panelFrame.y);
    line += ", ";
    line += formatNumber(panelFrame.width);
    line += ", ";
    line += formatNumber(panelFrame.height);
    line += ") screenMidX=";
    line += formatNumber(screenMidX);
    return line;
}

} // namespace tovrinel::PanelPlacement
