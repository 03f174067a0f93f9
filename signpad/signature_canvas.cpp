/*
 * Keeps the signature image and its stroke list in step. penDown and penMove paint into the image
 * and record to the list, clear() resets both, and save() writes both as files. The colours and
 * the pen width come from the pen_style rules, converted once in the constructor.
 */
#include "signature_canvas.h"

#include "bmp24.h"
#include "pen_style.h"

#include "atomic_file.h"
#include "paths.h"

#include <QPainter>
#include <QPen>

namespace velano::signpad {
namespace {

QColor toQColor(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

} // namespace

// The members are initialised in declaration order. The pen width scales with the area's width,
// and clear() then fills the image and starts the list.
SignatureCanvas::SignatureCanvas(int width, int height, unsigned background, unsigned penColour, double sizepenP)
    : m_image(width, height, QImage::Format_RGB32),
      m_background(toQColor(rgbFromWindowsColour(background))),
      m_ink(toQColor(padPenColour(penColour))),
      m_penWidth(padPenWidth(width, sizepenP))
{
    clear();
}

void SignatureCanvas::clear()
{
    m_image.fill(m_background);
    // Every fresh list starts with the area's size, including the one after each clear.
    m_strokes.start(m_image.width(), m_image.height());
    m_drawing = false;
}

void SignatureCanvas::penDown(QPoint point)
{
    m_drawing = true;
    m_last = point;
    m_strokes.moveTo(point.x(), point.y());
}

QRect SignatureCanvas::penMove(QPoint point)
{
    // While the pen is up, a move neither paints nor records.
    if (!m_drawing)
        return {};
    QPainter painter(&m_image);
    // No smoothing: the ink keeps its exact colour, so the print can tell it apart.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(m_ink, m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(m_last, point);
    // The margin covers half the pen plus the round caps. With a 6 px pen drawn from (10,10) to
    // (20,15), the rectangle grows by 5 on every side.
    const int margin = m_penWidth / 2 + 2;
    const QRect changed = QRect(m_last, point).normalized().adjusted(-margin, -margin, margin, margin);
    m_last = point;
    m_strokes.lineTo(point.x(), point.y());
    return changed;
}

void SignatureCanvas::penUp()
{
    m_drawing = false;
}

void SignatureCanvas::save(const std::filesystem::path &folder) const
{
    // The records are written before the picture, so a failure on the bitmap leaves the new
    // "podpis.dat" already in place.
    ensureFolder(folder);
    writeFileAtomically(folder / "podpis.dat", m_strokes.fileText());
    writeFileAtomically(folder / "podpis.bmp", encodeBmp24(m_image));
}

} // namespace velano::signpad
