/*
 * Backs a page with a QImage and a QPainter that stays open on it from construction until the
 * first save, and converts millimetres to pixels at the canvas's dpi. Drawing code paints through
 * painter() and cutWindow punches transparent holes. savePng or saveJpeg then end the painter,
 * convert the pixels and hand them to the imaging codecs, so all drawing must come before a save.
 */
#include "demo_canvas.h"

#include "codecs.h"

#include <QPainterPath>

#include <cmath>
#include <cstring>

namespace velano::demo {

Canvas::Canvas(double widthMm, double heightMm, int dpi, bool withAlpha)
    : m_dpi(dpi),
      m_image(static_cast<int>(std::trunc(widthMm * dpi / 25.4)), static_cast<int>(std::trunc(heightMm * dpi / 25.4)),
              withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
{
    m_image.fill(withAlpha ? Qt::transparent : Qt::white);
    m_painter.begin(&m_image);
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

Canvas::Canvas(int widthPx, int heightPx, bool withAlpha)
    : m_dpi(72), m_image(widthPx, heightPx, withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
{
    m_image.fill(withAlpha ? Qt::transparent : Qt::white);
    m_painter.begin(&m_image);
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

void Canvas::cutWindow(const QRectF &window, double radiusMm, double degrees)
{
    m_painter.save();
    // Clear mode sets every covered pixel to zero whatever the brush, so the black fill only marks
    // the shape. Save and restore keep the mode and the rotation from reaching later drawing.
    m_painter.setCompositionMode(QPainter::CompositionMode_Clear);
    m_painter.translate(window.center());
    m_painter.rotate(degrees); // clockwise on a top-down page
    QPainterPath path;
    path.addRoundedRect(QRectF(-window.width() / 2, -window.height() / 2, window.width(), window.height()),
                        px(radiusMm), px(radiusMm));
    m_painter.fillPath(path, Qt::black);
    m_painter.restore();
}

void Canvas::finish()
{
    if (m_painter.isActive())
        m_painter.end();
}

void Canvas::savePng(const std::string &path)
{
    finish();
    // Converting to RGBA8888 un-premultiplies the alpha and puts the bytes in R, G, B, A order.
    // Rows are copied one at a time because QImage scan lines may be padded to a wider stride.
    const QImage straight = m_image.convertToFormat(QImage::Format_RGBA8888);
    imaging::Image out = imaging::Image::rgba(straight.width(), straight.height());
    for (int y = 0; y < straight.height(); ++y)
        std::memcpy(out.row(y), straight.constScanLine(y), out.rowBytes());
    imaging::writePng(out, path, 9);
}

void Canvas::saveJpeg(const std::string &path)
{
    finish();
    const QImage rgb = m_image.convertToFormat(QImage::Format_RGB888);
    imaging::Image out = imaging::Image::rgb(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(out.row(y), rgb.constScanLine(y), out.rowBytes());
    imaging::writeJpeg(out, path);
}

} // namespace velano::demo
