#pragma once

#include <QRectF>
#include <QSizeF>

namespace tovrinel::ui {

// Amounts to inset a view by on each of its edges, in points.
struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    static EdgeInsets all(double amount) { return { amount, amount, amount, amount }; }

    double horizontal() const { return leading + trailing; }
    double vertical() const { return top + bottom; }
    QRectF inset(const QRectF& rect) const { return rect.adjusted(leading, top, -trailing, -bottom); }
};

} // namespace tovrinel::ui
