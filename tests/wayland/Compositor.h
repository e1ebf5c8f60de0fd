#pragma once

#include "tests/wayland/VirtualPointer.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace tovrinel::test {

// The compositor the harness started (with-wayland, which names it in TOVRINEL_COMPOSITOR),
// driven the way it allows: sway through swaymsg and grim; KWin through its window list,
// fake input and screenshot service; mutter, nested in an Xvfb, through that X server's
// pointer and picture. Positions are in the layout's logical pixels.
class Compositor {
public:
    // The harness's compositor, made on first use.
    static Compositor& current();
    virtual ~Compositor() = default;

    virtual std::string name() const = 0;
    // Whether its pointer can be driven.
    virtual bool pointerReady() const = 0;
    virtual void moveTo(int x, int y) = 0;
    virtual void click(int x, int y, VirtualPointer::Button button = VirtualPointer::left) = 0;
    // The layout's logical size changed.
    virtual void setLayout(int, int) {}

    // The whole screen at device pixels.
    virtual QImage screenshot() = 0;
    // The app id of the window with the keyboard focus, empty when none has it.
    virtual std::string focusedAppId() = 0;
    // Gives the focus to a window of that app id; false while it has none.
    virtual bool focus(const std::string& appId) = 0;
    // The command line of a light window with that app id to put beneath the island: a foot
    // terminal on sway; elsewhere the tests' own window, as foot 1.13 divides by zero when an
    // output tells no physical size, as KWin's virtual one does.
    virtual std::vector<std::string> lightWindow(const std::string& appId) const;
    // Where each test case starts (on sway, a workspace of its own).
    virtual void beginCase(const std::string&) {}
};

// A shell command's standard output.
QByteArray shellOutput(const std::string& command);

bool isBlack(const QImage& shot, int x, int y);
// The light background the test's terminals are given.
bool isLight(const QImage& shot, int x, int y);

} // namespace tovrinel::test
