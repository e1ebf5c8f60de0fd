#include "ui/paint/RoundedRectPath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tovrinel::ui {

namespace {

// How far a continuous corner's easing reaches along each edge beyond its radius, as a
// fraction of the radius. 0.6 is the amount that matches the platform's continuous corners.
constexpr double continuousSmoothing = 0.6;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

QPointF rotatedQuarter(QPointF p) { return { -p.y(), p.x() }; }

double dot(QPointF a, QPointF b) { return a.x() * b.x() + a.y() * b.y(); }

QPointF unit(QPointF p)
{
    const double length = std::hypot(p.x(), p.y());
    return length > 0 ? p / length : p;
}

struct Corner {
    QPointF point; // where the two edges would meet
    QPointF in; // unit direction of travel along the edge that ends here
    QPointF out; // unit direction of travel along the edge that starts here
    double radius = 0;
    double smoothing = 0;

    // Distance from `point`, along either edge, at which the rounding begins.
    double extent() const { return (1 + smoothing) * radius; }
    QPointF start() const { return point - extent() * in; }
};

// A circular arc of less than a quarter turn around `centre`, from the current point to `to`,
// as one cubic.
void arcTo(QPainterPath& path, QPointF centre, double radius, double sweep, QPointF to)
{
    const QPointF from = path.currentPosition();
    const QPointF chord = to - from;
    QPointF t1 = unit(rotatedQuarter(from - centre));
    QPointF t2 = unit(rotatedQuarter(to - centre));
    if (dot(t1, chord) < 0)
        t1 = -t1;
    if (dot(t2, chord) < 0)
        t2 = -t2;
    const double k = 4.0 / 3.0 * std::tan(sweep / 4) * radius;
    path.cubicTo(from + k * t1, to - k * t2, to);
}

// Appends one corner, from the end of the edge before it to the start of the edge after it.
// With smoothing s the quarter turn is a circular arc of 90 × (1 − s) degrees in the middle,
// entered and left through cubics whose first two control points lie on the edge, so the
// curvature grows from zero instead of jumping to 1 / radius.
void appendCorner(QPainterPath& path, const Corner& c)
{
    if (c.radius <= 0) {
        path.lineTo(c.point);
        return;
    }
    const double r = c.radius;
    const double s = c.smoothing;
    const double p = c.extent();
    const double arcDegrees = 90 * (1 - s);
    const double arcSide = std::sin(radians(arcDegrees / 2)) * r * std::numbers::sqrt2; // the arc's chord is arcSide·√2
    const double easeAngle = radians(45 * s);
    const double tangentToArc = r * std::tan(easeAngle / 2);
    const double c1 = tangentToArc * std::cos(easeAngle);
    const double d = c1 * std::tan(easeAngle);
    const double b = (p - arcSide - c1 - d) / 3;
    const double a = 2 * b;

    const QPointF start = c.start();
    const QPointF arcStart = start + (a + b + c1) * c.in + d * c.out;
    const QPointF arcEnd = arcStart + arcSide * (c.in + c.out);
    const QPointF end = c.point + p * c.out;

    path.lineTo(start);
    if (s > 0)
        path.cubicTo(start + a * c.in, start + (a + b) * c.in, arcStart);
    arcTo(path, c.point - r * c.in + r * c.out, r, radians(arcDegrees), arcEnd);
    if (s > 0)
        path.cubicTo(arcEnd + d * c.in + c1 * c.out, arcEnd + d * c.in + (b + c1) * c.out, end);
}

} // namespace

QPainterPath roundedRectPath(const QRectF& rect, const CornerRadii& radii, CornerStyle style)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    const double w = r.width();
    const double h = r.height();
    const QPointF right(1, 0), down(0, 1);

    // Clockwise from the top trailing corner; each corner's neighbours on its two edges are
    // the ones before and after it in this order.
    std::array<Corner, 4> corners { {
        { r.topRight(), right, down, radii.topTrailing },
        { r.bottomRight(), down, -right, radii.bottomTrailing },
        { r.bottomLeft(), -right, -down, radii.bottomLeading },
        { r.topLeft(), -down, right, radii.topLeading },
    } };
    const std::array<double, 4> inEdge { w, h, w, h }; // length of the edge that ends at each corner
    const std::array<double, 4> outEdge { h, w, h, w };

    // Negative and NaN radii are square corners; huge ones are as round as the room allows.
    for (Corner& c : corners)
        c.radius = c.radius > 0 ? std::min(c.radius, w + h) : 0;

    // Each corner may use its share of both of its edges, in proportion to its radius.
    std::array<double, 4> budget {};
    for (size_t i = 0; i < 4; ++i) {
        const double radius = corners[i].radius;
        const double before = corners[(i + 3) % 4].radius;
        const double after = corners[(i + 1) % 4].radius;
        budget[i] = radius > 0 ? std::min(inEdge[i] * radius / (radius + before), outEdge[i] * radius / (radius + after)) : 0;
    }
    for (size_t i = 0; i < 4; ++i) {
        Corner& c = corners[i];
        c.radius = std::min(c.radius, budget[i]);
        if (style == CornerStyle::continuous && c.radius > 0)
            c.smoothing = std::clamp(budget[i] / c.radius - 1, 0.0, continuousSmoothing);
    }

    path.moveTo(corners[3].point + corners[3].extent() * corners[3].out);
    for (const Corner& c : corners)
        appendCorner(path, c);
    path.closeSubpath();
    return path;
}

} // namespace tovrinel::ui
