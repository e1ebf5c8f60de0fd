#pragma once

#include <QSizeF>

#include <optional>

namespace tovrinel::ui {

// What a parent offers a child in the first layout pass. An absent dimension asks the child
// for its ideal size on that axis.
struct ProposedSize {
    std::optional<double> width;
    std::optional<double> height;

    static ProposedSize exactly(QSizeF size) { return { size.width(), size.height() }; }

    // The proposal with absent dimensions replaced by `fallback`.
    QSizeF orDefault(QSizeF fallback) const { return { width.value_or(fallback.width()), height.value_or(fallback.height()) }; }
};

} // namespace tovrinel::ui
