#pragma once

#include <QPainterPath>
#include <QPointF>

namespace velano::shapes {

// A star with `points` tips on a circle of radius outer, the notches between them on a
// circle of radius inner, the first tip straight up.
QPainterPath star(QPointF centre, double outer, double inner, int points = 5);

// A heart about `size` wide, centred on centre, its tip pointing down.
QPainterPath heart(QPointF centre, double size);

} // namespace velano::shapes
