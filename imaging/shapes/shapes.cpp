/*
 * Builds Qt paths for a star whose vertices alternate between an outer and an inner radius, and
 * for a heart made of four cubic curves drawn on a 100-unit design and scaled.
 */
#include "shapes.h"

#include <cmath>
#include <numbers>

namespace velano::shapes {

QPainterPath star(QPointF centre, double outer, double inner, int points)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at -pi/2, which is straight up because y grows downward, and steps pi/points;
        // five points give ten vertices 36 degrees apart.
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / points;
        const double radius = (i % 2) ? inner : outer;
        const QPointF p(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QPainterPath heart(QPointF centre, double size)
{
    // The offsets are written for a size of 100, so a size of 50 halves each one.
    const double s = size / 100.0;
    const double x = centre.x(), y = centre.y();
    QPainterPath path;
    path.moveTo(x, y + 38 * s);
    path.cubicTo(x - 60 * s, y - 2 * s, x - 50 * s, y - 52 * s, x - 24 * s, y - 52 * s);
    path.cubicTo(x - 10 * s, y - 52 * s, x, y - 42 * s, x, y - 30 * s);
    path.cubicTo(x, y - 42 * s, x + 10 * s, y - 52 * s, x + 24 * s, y - 52 * s);
    path.cubicTo(x + 50 * s, y - 52 * s, x + 60 * s, y - 2 * s, x, y + 38 * s);
    return path;
}

} // namespace velano::shapes
