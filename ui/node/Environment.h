#pragma once

#include "ui/text/Font.h"

#include <QColor>

#include <optional>

namespace tovrinel::ui {

// Values that flow down the tree: set on a view, they hold for everything inside it unless
// a view further in sets its own. Text and symbols read them from their layout node.
struct Environment {
    Font font;
    QColor foreground = Qt::white;
    // Text: at most this many lines; none for as many as the text needs.
    std::optional<int> lineLimit;
    // Text that does not fit shrinks to this fraction of its size before it is truncated.
    double minimumScaleFactor = 1;

    bool operator==(const Environment&) const = default;
};

} // namespace tovrinel::ui
