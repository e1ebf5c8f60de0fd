#pragma once

namespace tovrinel::QtAccessibilitySwitch {

// Qt's own AT-SPI bridge, made when the first window shows, asks the session bus and the
// accessibility bus launcher with calls that wait for their answers (a silent bus or launcher
// holds the island for 25 s), and Qt 6.4's never follows the launcher's state afterwards. So
// it is pointed at an address where nothing listens, where it gives up at once; the island
// makes a bridge of its own once the launcher has said, asynchronously, that it is on
// (AccessibilityStatus). Call before the event loop runs. An accessibility bus address the
// user set is left to Qt's own bridge.
void keepQtBridgeOffTheBus();

// The desktop wants assistive technology served: a bridge of Qt's AT-SPI implementation is
// made for the island, which connects to the accessibility bus and registers the island
// there. Once on, it stays on. Only where the platform has a bridge of its own (xcb and
// wayland), whose table of role names Qt's bridges read.
void turnOn();
bool isOn();

} // namespace tovrinel::QtAccessibilitySwitch
