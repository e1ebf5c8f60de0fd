#pragma once

#include <QRect>

#include <optional>

namespace tovrinel {

// The X root window's size as the server reports it now, in Qt's device-independent pixels:
// where the island hangs when the server lists no monitor. Nothing without an X connection.
std::optional<QRect> x11RootGeometry();

} // namespace tovrinel
