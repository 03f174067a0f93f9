/*
 * Backs Canvas with a premultiplied ARGB image it paints on and converts when saving, and holds
 * the font, colour and shadow helpers the drawing files share.
 */
#include "canvas.h"

#include <QDir>
#include <QFileInfo>
#include <QPainterPath>

#include <stdexcept>

namespace velano::assets {

Canvas::Canvas(int width, int height) : m_image(width, height, QImage::Format_ARGB32_Premultiplied)
{
    m_image.fill(Qt::transparent);
    m_painter = std::make_unique<QPainter>(&m_image);
    m_painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

Canvas::~Canvas() = default;

void Canvas::save(const QString &root, const QString &relativePath)
{
    // The painter is ended before the image is converted and written, then begun again so drawing
    // can continue; begin resets painter settings, so the hints are set anew.
    m_painter->end();
    const QString path = root + "/" + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Non-premultiplied ARGB is written by Qt as 8-bit RGBA, the only kind (besides RGB)
    // the booth's gadget code accepts.
    if (!m_image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
    m_painter->begin(&m_image);
    m_painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
}

QFont heavyFont(double pixelSize)
{
    QFont font(QStringList{"Lato", "Liberation Sans", "DejaVu Sans"});
    font.setWeight(QFont::Black);
    font.setPixelSize(int(pixelSize));
    return font;
}

QColor rgb(unsigned hex, int alpha)
{
    // Splits 0xRRGGBB into its three channels; bits above the lowest 24 are ignored.
    return QColor(int((hex >> 16) & 0xff), int((hex >> 8) & 0xff), int(hex & 0xff), alpha);
}

void softShadow(QPainter &p, const QPainterPath &path, QPointF offset, int strength)
{
    p.save();
    p.translate(offset);
    // Six strokes, 18 down to 3 pixels wide, each at alpha strength/8, pile up so the shadow
    // darkens towards the outline; with the default 60 each stroke has alpha 7 and the fill 30.
    for (int i = 6; i >= 1; --i) {
        p.setPen(QPen(QColor(0, 0, 0, strength / 8), i * 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.fillPath(path, QColor(0, 0, 0, strength / 2));
    p.restore();
}

} // namespace velano::assets
