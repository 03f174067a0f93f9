// The sharing choices of the SelectAction page: one rounded tile per channel with a white
// glyph; the page writes the caption below the tile.
#include "canvas.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace velano::assets {
namespace {

// Every glyph's coordinates assume this 400-pixel square.
constexpr int kSize = 400;

void tileBackground(QPainter &p, unsigned top, unsigned bottom)
{
    QPainterPath tile;
    // A 360-pixel tile inset 20 at the sides and 14 at the top, leaving 26 below for the shadow
    // cast 10 pixels down.
    tile.addRoundedRect(QRectF(20, 14, kSize - 40, kSize - 40), 88, 88);
    softShadow(p, tile, QPointF(0, 10), 70);
    QLinearGradient g(0, 14, 0, kSize - 26);
    g.setColorAt(0, rgb(top));
    g.setColorAt(1, rgb(bottom));
    p.fillPath(tile, g);
    // glossy upper half
    QPainterPath gloss;
    gloss.addRoundedRect(QRectF(34, 26, kSize - 68, 150), 70, 70);
    // The gloss fades from alpha 70 to nothing over its 150-pixel height, so only the top of the
    // tile brightens.
    QLinearGradient gg(0, 26, 0, 176);
    gg.setColorAt(0, QColor(255, 255, 255, 70));
    gg.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(gloss, gg);
    // The translucent rim is stroked last so it lies over both the gradient and the gloss.
    p.setPen(QPen(QColor(255, 255, 255, 90), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
}

QPen whitePen(double width)
{
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void printGlyph(QPainter &p)
{
    // Painted back to front: the paper, then the body over its lower part (the paper ends at 162,
    // the body starts at 150), then the slot and the dot, then the photo.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // paper going in
    p.drawRoundedRect(QRectF(135, 92, 130, 70), 10, 10);
    // body
    QPainterPath body;
    body.addRoundedRect(QRectF(92, 150, 216, 110), 26, 26);
    p.drawPath(body);
    p.setBrush(rgb(0x7B3FE4));
    p.drawRoundedRect(QRectF(125, 228, 150, 18), 8, 8);
    p.setBrush(rgb(0x2EE6A8));
    p.drawEllipse(QPointF(272, 184), 11, 11);
    // photo coming out
    p.setBrush(Qt::white);
    // The photo starts at 236, inside the slot spanning 228 to 246, so it seems to come out of it.
    p.drawRoundedRect(QRectF(138, 236, 124, 96), 8, 8);
    QLinearGradient sky(0, 246, 0, 312);
    sky.setColorAt(0, rgb(0xFFC145));
    sky.setColorAt(1, rgb(0xFF4F79));
    p.setBrush(sky);
    p.drawRect(QRectF(148, 246, 104, 66));
    p.setBrush(QColor(255, 255, 255, 230));
    QPainterPath hills;
    hills.moveTo(148, 312);
    hills.lineTo(185, 272);
    hills.lineTo(210, 296);
    hills.lineTo(228, 280);
    hills.lineTo(252, 312);
    hills.closeSubpath();
    p.drawPath(hills);
}

void emailGlyph(QPainter &p)
{
    const QRectF env(92, 118, 216, 156);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(env, 22, 22);
    // The flap is a stroked V in the accent colour over the filled envelope.
    p.setPen(QPen(rgb(0xE8456B), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath flap;
    flap.moveTo(110, 140);
    flap.lineTo(200, 210);
    flap.lineTo(290, 140);
    p.drawPath(flap);
    // a small heart: a photo of a party is a gift
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xFFC145));
    QPainterPath heart;
    // Four cubic curves run from the bottom point (292, 300) up each lobe, meeting at the notch
    // (292, 256).
    heart.moveTo(292, 300);
    heart.cubicTo(258, 276, 262, 244, 282, 244);
    heart.cubicTo(290, 244, 292, 252, 292, 256);
    heart.cubicTo(292, 252, 294, 244, 302, 244);
    heart.cubicTo(322, 244, 326, 276, 292, 300);
    p.drawPath(heart);
}

void facebookGlyph(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(200, 190), 112, 112);
    // drawText colours text with the pen, so the letter takes this colour, not the white brush.
    p.setPen(rgb(0x2F6BE8));
    QFont f = heavyFont(190);
    p.setFont(f);
    p.drawText(QRectF(100, 94, 220, 230), Qt::AlignCenter, "f");
}

void smsGlyph(QPainter &p)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(84, 104, 232, 156), 60, 60);
    QPainterPath tail;
    tail.moveTo(140, 240);
    tail.lineTo(118, 310);
    tail.lineTo(196, 252);
    tail.closeSubpath();
    // Uniting the tail with the bubble makes one outline, so the fill has no seam where they meet.
    bubble = bubble.united(tail);
    p.fillPath(bubble, Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x12A979));
    // Three dots 52 pixels apart, at x 148, 200 and 252.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(148 + i * 52, 182), 17, 17);
}

void wwwGlyph(QPainter &p)
{
    const QPointF c(200, 188);
    const double r = 106;
    p.setPen(whitePen(14));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    // The inner ellipse at 0.45 of the width gives the curved meridians; the two straight lines
    // are the axis and the equator.
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    const double dy = r * 0.55;
    // dx makes the latitude lines end on the circle: with r 106, dy is 58.3 and dx about 88.5.
    const double dx = std::sqrt(r * r - dy * dy);
    p.drawLine(QPointF(c.x() - dx, c.y() - dy), QPointF(c.x() + dx, c.y() - dy));
    p.drawLine(QPointF(c.x() - dx, c.y() + dy), QPointF(c.x() + dx, c.y() + dy));
}

void tile(const QString &root, const QString &name, unsigned top, unsigned bottom, void (*glyph)(QPainter &))
{
    // A fresh canvas per tile, saved as "patterns/def/action-<name>.png" below root.
    Canvas c(kSize, kSize);
    tileBackground(c.p(), top, bottom);
    glyph(c.p());
    c.save(root, "patterns/def/action-" + name + ".png");
}

} // namespace

void drawActions(const QString &root)
{
    // Each channel gets its gradient's top and bottom colours and its glyph function.
    tile(root, "print", 0x9B5CFF, 0x6A2FD6, printGlyph);
    tile(root, "email", 0xFF7A8E, 0xE23A64, emailGlyph);
    tile(root, "facebook", 0x4D8DFF, 0x2457D6, facebookGlyph);
    tile(root, "sms", 0x3FE0A6, 0x0F9D70, smsGlyph);
    tile(root, "www", 0xFFC145, 0xF08A1C, wwwGlyph);
}

} // namespace velano::assets
