#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovrinel::bench {

// A hostile input on the bench's desktop while a row measures the island; end() takes it away
// (the player killed, the windows closed, the screen bursts over) and returns once it is gone.
class AppliedInput {
public:
    virtual ~AppliedInput() = default;
    virtual void end() = 0;
    // The peak resident memory, in MiB, that a bare bus client pays for reading the input's
    // player once: the floor of the row's peak. Nothing for an input without a player.
    virtual std::optional<double> readerPeakMiB() { return std::nullopt; }
};

// Puts a row's input on the desktop, ready once it returns; null, saying why, if it cannot.
using Input = std::function<std::unique_ptr<AppliedInput>(std::string& problem)>;

// A test player on the session bus with these arguments besides its name, playing status and
// title; the placeholders "{long-title}", "{megabyte-title}", "{lying-png}", "{heavy-svg}",
// "{huge-data-url}", "{many-blocks-title}" and "{mixed-scripts-title}" are made real.
Input player(std::vector<const char*> arguments);
// Processes of plain X windows of that class, so many windows each, with a _NET_WM_ICON of
// that side unless it is 0; ready once the window manager lists them all.
Input windows(const char* windowClass, int processes, int windowsEach, int iconSide);
// The frame buffer resized 20 times a second, then a monitor added and removed as often; the
// screen as it was at the end.
Input screenBursts();

// Desktop entries of the bench's own data folder, for a player to name as its own (the music
// tab shows the icon of the player's entry): one whose icon is looked up in the bench's icon
// themes, whose inheritance loops (one inherits itself, and two inherit each other), and one
// whose icon is a 3.9 MB SVG. A window's icon would not do: the window manager (openbox) gives
// every window without an icon property an icon of its own, so none is looked up.
inline constexpr const char* loopingThemeEntry = "tovrinel-bench-loop";
inline constexpr const char* heavySvgIconEntry = "tovrinel-bench-svg";

// While it lives, ports made read the bench's data folder (its desktop entries first) and take
// the looping icon theme for the desktop's own. Nothing of it is looked up until a player names
// one of those entries, so the rows without one meet the island as it always is.
class BenchDataScope {
public:
    BenchDataScope();
    ~BenchDataScope();
    BenchDataScope(const BenchDataScope&) = delete;
    BenchDataScope& operator=(const BenchDataScope&) = delete;

private:
    std::string dataDirs_;
    bool hadDataDirs_ = false;
    std::string themeName_;
};

} // namespace tovrinel::bench
