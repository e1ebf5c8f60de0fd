#pragma once

#include <QImage>
#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

namespace tovrinel::test {

// The private sway the harness started, driven through its own tools: swaymsg for commands
// and the window tree, grim for pictures of the screen.
namespace Sway {

// Runs a sway command; true when sway reports success.
bool command(const std::string& command);
// Runs one on the sway a nested sway runs in (with-sway's TOVRINEL_SWAY_NESTED), whose windows
// are the nested one's outputs; false when not nested.
bool hostCommand(const std::string& command);
QJsonObject tree();
// The app id of the window with the keyboard focus (for an X11 client, its window class),
// empty when none has it.
std::string focusedAppId();
// Whether the seat has a keyboard device: the headless sway has none of its own.
bool hasKeyboard();
// The names of the enabled outputs.
std::vector<std::string> outputs();

// The whole layout, or one output, at device pixels.
QImage screenshot(const std::string& output = {});

} // namespace Sway

} // namespace tovrinel::test
