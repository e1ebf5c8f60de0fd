/*
 * Turns an alignment or a fractional point into concrete coordinates within a rectangle.
 * Alignment::place treats the two axes independently: it starts at the room's low-coordinate
 * corner and adds none, half or all of the free space left by the child. UnitPoint::in scales its
 * fractions by the bounds and adds their origin. Both are pure calculations on their arguments and
 * hold no shared state.
 */
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace tovrinel::ui {

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

// Where a child goes inside the room its parent gives it.
struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;

    // The type is still incomplete here, so the presets can only be declared; their constexpr
    // definitions follow the struct.
    static const Alignment center;
    static const Alignment top;
    static const Alignment bottom;
    static const Alignment leading;
    static const Alignment trailing;
    static const Alignment topLeading;
    static const Alignment topTrailing;
    static const Alignment bottomLeading;
    static const Alignment bottomTrailing;

    // The rectangle of a child of `size` aligned inside `room`.
    QRectF place(QSizeF size, const QRectF& room) const
    {
        double x = room.x();
        // In a room at x 10 and 100 wide, a child 40 wide lands at 10 for leading, 40 for center
        // and 70 for trailing. A child 140 wide has negative free space, so center puts it at -10
        // and it sticks out equally on both sides.
        if (horizontal == HorizontalAlignment::center)
            x += (room.width() - size.width()) / 2;
        else if (horizontal == HorizontalAlignment::trailing)
            x += room.width() - size.width();
        double y = room.y();
        if (vertical == VerticalAlignment::center)
            y += (room.height() - size.height()) / 2;
        else if (vertical == VerticalAlignment::bottom)
            y += room.height() - size.height();
        // The size passes through unchanged: a child larger than the room is neither shrunk nor
        // clipped.
        return { QPointF(x, y), size };
    }
};

inline constexpr Alignment Alignment::center { HorizontalAlignment::center, VerticalAlignment::center };
inline constexpr Alignment Alignment::top { HorizontalAlignment::center, VerticalAlignment::top };
inline constexpr Alignment Alignment::bottom { HorizontalAlignment::center, VerticalAlignment::bottom };
inline constexpr Alignment Alignment::leading { HorizontalAlignment::leading, VerticalAlignment::center };
inline constexpr Alignment Alignment::trailing { HorizontalAlignment::trailing, VerticalAlignment::center };
inline constexpr Alignment Alignment::topLeading { HorizontalAlignment::leading, VerticalAlignment::top };
inline constexpr Alignment Alignment::topTrailing { HorizontalAlignment::trailing, VerticalAlignment::top };
inline constexpr Alignment Alignment::bottomLeading { HorizontalAlignment::leading, VerticalAlignment::bottom };
inline constexpr Alignment Alignment::bottomTrailing { HorizontalAlignment::trailing, VerticalAlignment::bottom };

// A point given as fractions of a view's bounds: (0, 0) top leading, (1, 1) bottom trailing.
struct UnitPoint {
    double x = 0.5;
    double y = 0.5;

    static const UnitPoint center;
    static const UnitPoint top;

    bool operator==(const UnitPoint&) const = default;

    QPointF in(const QRectF& bounds) const
    {
        // Fractions are not clamped, so values outside 0 to 1 give points outside the bounds. For
        // bounds at (10, 20) sized 200 by 100, (0.25, 1) gives (60, 120).
        return { bounds.x() + x * bounds.width(), bounds.y() + y * bounds.height() };
    }
};

inline constexpr UnitPoint UnitPoint::center { 0.5, 0.5 };
inline constexpr UnitPoint UnitPoint::top { 0.5, 0 };

} // namespace tovrinel::ui
