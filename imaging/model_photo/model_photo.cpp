// The model photo that stands in for a guest in pattern thumbnails, drawn with QtGui.
#include "model_photo.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstring>

namespace velano::imaging {
namespace {

// The shirt colours of the two figures.
const QColor kCoral(0xFF, 0x6F, 0x61);
const QColor kSea(0x3A, 0x7C, 0xA5);

// Draws one person. head is the face centre and scale multiplies every offset and radius. Parts
// are painted back to front (body, neck, long hair, face, fringe, eyes, cheeks, smile), so each
// later part covers the ones before it.
void figure(QPainter &p, QPointF head, double scale, const QColor &skin, const QColor &hair, const QColor &shirt,
            bool longHair)
{
    const double s = scale;
    p.setPen(Qt::NoPen);
    // Shoulders and body.
    QPainterPath body;
    // The body's lower edge sits at a fixed y of 300 and is not scaled; that lies below the
    // 267-pixel canvas, so the figure is cut off at the bottom.
    body.moveTo(head.x() - 70 * s, 300);
    body.cubicTo(head.x() - 70 * s, head.y() + 70 * s, head.x() - 40 * s, head.y() + 52 * s, head.x(),
                 head.y() + 52 * s);
    body.cubicTo(head.x() + 40 * s, head.y() + 52 * s, head.x() + 70 * s, head.y() + 70 * s, head.x() + 70 * s, 300);
    body.closeSubpath();
    p.setBrush(shirt);
    p.drawPath(body);
    // The neck is the skin colour made a little darker, so it stands apart from the face.
    p.setBrush(skin.darker(112));
    p.drawRect(QRectF(head.x() - 11 * s, head.y() + 20 * s, 22 * s, 34 * s));
    // Long hair goes behind the face, so only the part around the face stays visible.
    if (longHair) {
        p.setBrush(hair);
        p.drawRoundedRect(QRectF(head.x() - 36 * s, head.y() - 30 * s, 72 * s, 88 * s), 30 * s, 30 * s);
    }
    p.setBrush(skin);
    p.drawEllipse(head, 30 * s, 37 * s);
    p.setBrush(hair);
    QPainterPath fringe;
    fringe.moveTo(head.x() - 31 * s, head.y() - 2 * s);
    fringe.cubicTo(head.x() - 34 * s, head.y() - 50 * s, head.x() + 34 * s, head.y() - 50 * s, head.x() + 31 * s,
                   head.y() - 2 * s);
    // Goes back to the start point along a shallower arc, which closes the fringe into a crescent
    // over the forehead.
    fringe.cubicTo(head.x() + 14 * s, head.y() - 22 * s, head.x() - 10 * s, head.y() - 20 * s, head.x() - 31 * s,
                   head.y() - 2 * s);
    p.drawPath(fringe);
    // Eyes, cheeks and a smile.
    p.setBrush(QColor(0x2B, 0x1A, 0x3F));
    p.drawEllipse(QPointF(head.x() - 11 * s, head.y() + 2 * s), 3.2 * s, 3.8 * s);
    p.drawEllipse(QPointF(head.x() + 11 * s, head.y() + 2 * s), 3.2 * s, 3.8 * s);
    // An alpha of 110 keeps the cheeks a translucent blush over the skin.
    p.setBrush(QColor(0xF7, 0x8F, 0x8F, 110));
    p.drawEllipse(QPointF(head.x() - 18 * s, head.y() + 13 * s), 6 * s, 4 * s);
    p.drawEllipse(QPointF(head.x() + 18 * s, head.y() + 13 * s), 6 * s, 4 * s);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x8A, 0x2C, 0x3B), 2.6 * s, Qt::SolidLine, Qt::RoundCap));
    QPainterPath smile;
    smile.moveTo(head.x() - 11 * s, head.y() + 15 * s);
    smile.quadTo(head.x(), head.y() + 25 * s, head.x() + 11 * s, head.y() + 15 * s);
    p.drawPath(smile);
    // Leaves the painter with no pen, so the caller's next fill has no outline.
    p.setPen(Qt::NoPen);
}

} // namespace

Image drawModelPhoto()
{
    // Filled white before the sky gradient is painted over it.
    QImage canvas(kModelWidth, kModelHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QLinearGradient sky(0, 0, 0, kModelHeight);
    sky.setColorAt(0, QColor(0xFF, 0xC8, 0x9E));
    sky.setColorAt(0.6, QColor(0xF3, 0x9A, 0xA8));
    sky.setColorAt(1, QColor(0x9C, 0x86, 0xD0));
    p.fillRect(QRectF(0, 0, kModelWidth, kModelHeight), sky);
    // A glow of radius 60 centred at (300, 70) that fades to full transparency at its rim.
    QRadialGradient sun(QPointF(300, 70), 60);
    sun.setColorAt(0, QColor(0xFF, 0xF1, 0xC4));
    sun.setColorAt(0.5, QColor(0xFF, 0xE0, 0x9A, 200));
    sun.setColorAt(1, QColor(0xFF, 0xE0, 0x9A, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(300, 70), 60, 60);
    // Fourteen soft light spots whose places follow fixed arithmetic, so every drawing is
    // identical. x runs from 20 to 399, y from 20 to 159, and the radius cycles through 6, 10, 14
    // and 18; for example i = 1 gives (73, 57) with radius 10.
    for (int i = 0; i < 14; ++i) {
        const QPointF at(20 + (i * 53) % 380, 20 + (i * 37) % 140);
        const double r = 6 + (i % 4) * 4;
        QRadialGradient light(at, r);
        light.setColorAt(0, QColor(255, 255, 255, 90));
        light.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(light);
        p.drawEllipse(at, r, r);
    }
    // Distant hills in dusk violet.
    QPainterPath hills;
    // The ridge runs from y 200 on the left, then drops to both bottom corners at y 267 so the
    // hills fill to the lower edge.
    hills.moveTo(0, 200);
    hills.cubicTo(90, 160, 150, 190, 220, 175);
    hills.cubicTo(290, 160, 340, 185, 400, 170);
    hills.lineTo(400, 267);
    hills.lineTo(0, 267);
    hills.closeSubpath();
    p.setBrush(QColor(0x7A, 0x5C, 0xA8));
    p.drawPath(hills);

    // Left: the larger figure with long hair and a coral shirt. Right: a slightly smaller figure
    // set a little lower, with short hair and a sea-blue shirt.
    figure(p, QPointF(145, 120), 1.15, QColor(0xF1, 0xC2, 0x9A), QColor(0x4A, 0x2C, 0x1E), kCoral, true);
    figure(p, QPointF(262, 128), 1.05, QColor(0xC6, 0x86, 0x5A), QColor(0x1E, 0x16, 0x14), kSea, false);
    // Painting ends before the pixels are read out.
    p.end();
    // RGB888 holds three bytes per pixel, the layout the Image rows use. Rows are copied one at a
    // time because a QImage scanline is 32-bit aligned and can be longer than the pixel data.
    const QImage rgb = canvas.convertToFormat(QImage::Format_RGB888);
    Image out = Image::rgb(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(out.row(y), rgb.constScanLine(y), out.rowBytes());
    return out;
}

} // namespace velano::imaging
