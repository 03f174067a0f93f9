/*
 * Keeps one photo area's control on the design surface in step with the layout model, which owns
 * the geometry. sync copies the area's bounds into the control's geometry, and painting draws the
 * area's corners as a polygon. Mouse presses and moves pass surface coordinates to the model's
 * drag and emit changed, so the window can update its views.
 */
#include "area_shape.h"

#include "pattern_qt.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace velano::admin {

TMyShape::TMyShape(LayoutModel &layout, int slot, QWidget *surface) : QWidget(surface), m_layout(layout), m_slot(slot)
{
    setObjectName(QStringLiteral("N%1").arg(slot));
    setAttribute(Qt::WA_TranslucentBackground);
    sync();
    show();
}

void TMyShape::sync()
{
    const auto it = m_layout.areas().find(m_slot);
    if (it == m_layout.areas().end())
        return;
    const PixelRect b = it->second.bounds();
    // An area with zero width or height still gets a control at least one pixel wide and high.
    setGeometry(b.left, b.top, std::max(b.width, 1), std::max(b.height, 1));
    update();
}

void TMyShape::paintEvent(QPaintEvent *)
{
    const auto it = m_layout.areas().find(m_slot);
    if (it == m_layout.areas().end())
        return;
    // The outline's right and bottom edges fall on the control's last pixels, not past them.
    QPolygon polygon;
    for (const PixelPoint &corner : it->second.corners())
        polygon << QPoint(std::clamp(corner.x - x(), 0, width() - 1), std::clamp(corner.y - y(), 0, height() - 1));
    QPainter painter(this);
    painter.setBrush(windowsColour(m_layout.selectedSlot() == m_slot ? kSelectedColour : kAreaColour));
    painter.setPen(Qt::black);
    painter.drawPolygon(polygon);
}

void TMyShape::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Positions go to the model in the surface's coordinates, because the control itself moves
    // under the mouse while dragging.
    const QPoint at = mapToParent(event->position().toPoint());
    m_layout.beginDrag(m_slot, at.x(), at.y());
    // Puts the pressed area above its siblings on the surface.
    raise();
    emit changed();
}

void TMyShape::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_layout.dragging())
        return;
    const QPoint at = mapToParent(event->position().toPoint());
    m_layout.dragTo(at.x(), at.y());
    sync();
    emit changed();
}

void TMyShape::mouseReleaseEvent(QMouseEvent *)
{
    m_layout.endDrag();
}

} // namespace velano::admin
