// Stickers for the photo editing page: one folder per category below "patterns/icons".
// File names avoid "_", "-", "|" and "!", which the page's gadget list uses as separators.
#include "canvas.h"
#include "shapes.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace velano::assets {
namespace {

using shapes::heart;
using shapes::star;

// Each sticker is saved below this folder, in a subfolder per category.
const QString kIcons = "patterns/icons/";

void outline(QPainter &p, const QPainterPath &path, const QBrush &fill, double width = 10)
{
    // Shadow first, then the fill with a dark rounded outline of the given width.
    softShadow(p, path, QPointF(0, 6), 50);
    p.setPen(QPen(rgb(0x1B1433), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

QLinearGradient vertical(double y0, double y1, unsigned top, unsigned bottom)
{
    // A top-to-bottom gradient between y0 and y1; outside that span the end colours continue.
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, rgb(top));
    g.setColorAt(1, rgb(bottom));
    return g;
}

// --- hats -------------------------------------------------------------------------------

void partyHat(const QString &root)
{
    Canvas c(360, 460);
    QPainter &p = c.p();
    QPainterPath cone;
    cone.moveTo(180, 70);
    cone.lineTo(320, 420);
    cone.quadTo(180, 450, 40, 420);
    cone.closeSubpath();
    // The cone is filled and outlined, then the stripes are clipped to it and the outline drawn
    // again, because the stripes cover the first one.
    outline(p, cone, vertical(70, 430, 0xFF5F8F, 0xC9306A));
    p.save();
    p.setClipPath(cone);
    p.setPen(Qt::NoPen);
    const unsigned stripes[] = {0xFFC145, 0x2EE6A8, 0x4D8DFF};
    // Six slanted bands 52 pixels apart, cycling through the three stripe colours by i % 3.
    for (int i = 0; i < 6; ++i) {
        QPainterPath band;
        const double y = 130 + i * 52;
        band.moveTo(0, y + 40);
        band.lineTo(360, y - 20);
        band.lineTo(360, y);
        band.lineTo(0, y + 60);
        band.closeSubpath();
        p.fillPath(band, rgb(stripes[i % 3]));
    }
    p.restore();
    p.setPen(QPen(rgb(0x1B1433), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cone);
    // The pompom star is centred just above the cone's apex at (180, 70).
    QPainterPath pom = star(QPointF(180, 62), 56, 30, 9);
    outline(p, pom, rgb(0xFFC145), 8);
    c.save(root, kIcons + "Czapki/imprezowa.png");
}

void crown(const QString &root)
{
    Canvas c(520, 340);
    QPainter &p = c.p();
    QPainterPath body;
    body.moveTo(60, 280);
    body.lineTo(40, 90);
    body.lineTo(150, 170);
    body.lineTo(260, 40);
    body.lineTo(370, 170);
    body.lineTo(480, 90);
    body.lineTo(460, 280);
    body.closeSubpath();
    // The band is drawn after the body so it covers the body's bottom edge.
    outline(p, body, vertical(40, 280, 0xFFE27A, 0xF0A21C));
    QPainterPath band;
    band.addRoundedRect(QRectF(50, 250, 420, 64), 20, 20);
    outline(p, band, vertical(250, 314, 0xFFD45A, 0xD98612));
    p.setPen(QPen(rgb(0x1B1433), 6));
    const unsigned gems[] = {0xFF4F79, 0x2EE6A8, 0x4D8DFF};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(rgb(gems[i]));
        // Gems at x 140, 260 and 380 along the band.
        p.drawEllipse(QPointF(140 + i * 120, 282), 20, 20);
    }
    // The balls sit on three of the body's points, the two outer ones and the middle one.
    for (QPointF tip : {QPointF(40, 90), QPointF(260, 40), QPointF(480, 90)}) {
        p.setBrush(rgb(0xFFFFFF));
        p.drawEllipse(tip, 22, 22);
    }
    c.save(root, kIcons + "Czapki/korona.png");
}

void topHat(const QString &root)
{
    Canvas c(480, 420);
    QPainter &p = c.p();
    QPainterPath brim;
    brim.addEllipse(QRectF(20, 320, 440, 80));
    // The brim goes first so the crown covers its middle.
    outline(p, brim, vertical(320, 400, 0x3A3350, 0x15111F));
    QPainterPath crownPath;
    crownPath.moveTo(110, 360);
    crownPath.lineTo(120, 60);
    crownPath.quadTo(240, 30, 360, 60);
    crownPath.lineTo(370, 360);
    crownPath.quadTo(240, 385, 110, 360);
    outline(p, crownPath, vertical(40, 380, 0x40385A, 0x17121F));
    p.save();
    p.setClipPath(crownPath);
    // The ribbon is clipped to the crown so it follows its curved sides.
    p.fillRect(QRectF(100, 270, 290, 62), rgb(0xE23A64));
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 60), 12, Qt::SolidLine, Qt::RoundCap));
    // A faint white stroke on the left side as a highlight.
    p.drawLine(QPointF(150, 90), QPointF(145, 250));
    c.save(root, kIcons + "Czapki/cylinder.png");
}

// --- glasses ----------------------------------------------------------------------------

void glasses(const QString &root, const QString &name, const QPainterPath &lens, QBrush fill, unsigned frame)
{
    Canvas c(640, 260);
    QPainter &p = c.p();
    p.setPen(QPen(rgb(frame), 16, Qt::SolidLine, Qt::RoundCap));
    // The bridge and arms are drawn before the lenses so the lens frames cover their ends.
    p.drawLine(QPointF(280, 120), QPointF(360, 120));
    p.drawLine(QPointF(40, 100), QPointF(8, 70));
    p.drawLine(QPointF(600, 100), QPointF(632, 70));
    QPainterPath left = lens;
    // The right lens is the left one moved 320 pixels, half the picture's width.
    QPainterPath right = lens.translated(320, 0);
    for (const QPainterPath &l : {left, right}) {
        softShadow(p, l, QPointF(0, 5), 50);
        p.setPen(QPen(rgb(frame), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        p.drawPath(l);
        QPainterPath shine;
        const QRectF b = l.boundingRect();
        // The shine is placed by proportions of the lens's bounding box (20% in, 18% down, 22% by
        // 16% in size), so it fits each lens shape.
        shine.addEllipse(
            QRectF(b.left() + b.width() * 0.2, b.top() + b.height() * 0.18, b.width() * 0.22, b.height() * 0.16));
        p.fillPath(shine, QColor(255, 255, 255, 120));
    }
    c.save(root, kIcons + "Okulary/" + name);
}

void allGlasses(const QString &root)
{
    // The heart and star lenses come from the shapes helpers; the aviator lens below is four
    // quadratic curves.
    glasses(root, "serca.png", heart(QPointF(160, 140), 250), vertical(40, 230, 0xFF7A9A, 0xD0205A), 0xB0103F);
    glasses(root, "gwiazdy.png", star(QPointF(160, 132), 118, 56, 5), vertical(20, 240, 0xFFE27A, 0xF08A1C), 0x7B3FE4);
    QPainterPath aviator;
    aviator.moveTo(48, 70);
    aviator.quadTo(160, 50, 272, 70);
    aviator.quadTo(290, 200, 200, 220);
    aviator.quadTo(160, 228, 120, 220);
    aviator.quadTo(30, 200, 48, 70);
    glasses(root, "przeciwsloneczne.png", aviator, vertical(50, 230, 0x2A2440, 0x6A4FB0), 0x14101F);
}

// --- speech bubbles ---------------------------------------------------------------------

void bubble(const QString &root, const QString &name, const QString &text, unsigned top, unsigned bottom, bool tailLeft)
{
    Canvas c(560, 340);
    QPainter &p = c.p();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(20, 20, 520, 220), 110, 110);
    QPainterPath tail;
    // The tail hangs under the left or right part of the bubble and its tip points outwards, 70
    // pixels past its base.
    const double x = tailLeft ? 130 : 430;
    tail.moveTo(x - 50, 220);
    tail.lineTo(tailLeft ? x - 70 : x + 70, 320);
    tail.lineTo(x + 40, 220);
    tail.closeSubpath();
    shape = shape.united(tail);
    outline(p, shape, vertical(20, 320, top, bottom));
    QFont font = heavyFont(96);
    p.setFont(font);
    QPainterPath glyphs;
    glyphs.addText(0, 0, font, text);
    const QRectF b = glyphs.boundingRect();
    // The text is laid out at the origin, then moved so its bounding box centres on (280, 130),
    // the middle of the bubble body.
    glyphs.translate(280 - b.center().x(), 130 - b.center().y());
    p.setPen(QPen(rgb(0x1B1433), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The 14-pixel dark stroke goes first and the white fill over it, so only the outer 7 pixels
    // of the stroke remain as an outline.
    p.drawPath(glyphs);
    p.fillPath(glyphs, Qt::white);
    c.save(root, kIcons + "Dymki/" + name);
}

// --- decorations ------------------------------------------------------------------------

void moustache(const QString &root)
{
    Canvas c(520, 200);
    QPainter &p = c.p();
    QPainterPath m;
    // The path starts and ends at the middle point (260, 70), tracing the right half and then the
    // left.
    m.moveTo(260, 70);
    m.cubicTo(300, 20, 380, 40, 420, 90);
    m.cubicTo(450, 120, 490, 110, 505, 70);
    m.cubicTo(510, 140, 420, 190, 350, 150);
    m.cubicTo(310, 130, 280, 120, 260, 110);
    m.cubicTo(240, 120, 210, 130, 170, 150);
    m.cubicTo(100, 190, 10, 140, 15, 70);
    m.cubicTo(30, 110, 70, 120, 100, 90);
    m.cubicTo(140, 40, 220, 20, 260, 70);
    outline(p, m, vertical(30, 180, 0x4A3226, 0x20130C), 8);
    c.save(root, kIcons + "Ozdoby/wasy.png");
}

void lips(const QString &root)
{
    Canvas c(420, 240);
    QPainter &p = c.p();
    QPainterPath upper;
    upper.moveTo(20, 120);
    upper.cubicTo(80, 40, 150, 30, 210, 70);
    upper.cubicTo(270, 30, 340, 40, 400, 120);
    upper.cubicTo(300, 110, 260, 120, 210, 125);
    upper.cubicTo(160, 120, 120, 110, 20, 120);
    QPainterPath lower;
    lower.moveTo(20, 120);
    lower.cubicTo(120, 130, 300, 130, 400, 120);
    lower.cubicTo(340, 220, 80, 220, 20, 120);
    // The lower lip goes first so the upper one overlaps the line where they meet.
    outline(p, lower, vertical(120, 210, 0xFF4F79, 0xB0103F), 8);
    outline(p, upper, vertical(40, 125, 0xFF6F90, 0xD0205A), 8);
    QPainterPath shine;
    shine.addEllipse(QRectF(150, 150, 90, 22));
    p.fillPath(shine, QColor(255, 255, 255, 110));
    c.save(root, kIcons + "Ozdoby/usta.png");
}

void bigHeart(const QString &root)
{
    Canvas c(360, 340);
    QPainter &p = c.p();
    QPainterPath h = heart(QPointF(180, 190), 280);
    outline(p, h, vertical(40, 320, 0xFF7A9A, 0xD0205A));
    QPainterPath shine;
    shine.addEllipse(QRectF(90, 80, 60, 40));
    p.fillPath(shine, QColor(255, 255, 255, 130));
    c.save(root, kIcons + "Ozdoby/serce.png");
}

void bigStar(const QString &root)
{
    Canvas c(380, 370);
    QPainter &p = c.p();
    QPainterPath s = star(QPointF(190, 196), 170, 76, 5);
    outline(p, s, vertical(20, 360, 0xFFE27A, 0xF08A1C));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x1B1433));
    p.drawEllipse(QPointF(160, 190), 12, 18);
    p.drawEllipse(QPointF(220, 190), 12, 18);
    p.setPen(QPen(rgb(0x1B1433), 8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: a start at 200 degrees with a 140-degree span
    // covers the bottom of the ellipse, a smile under the eyes.
    p.drawArc(QRectF(160, 200, 60, 40), 200 * 16, 140 * 16);
    c.save(root, kIcons + "Ozdoby/gwiazda.png");
}

} // namespace

void drawGadgets(const QString &root)
{
    // Hats, glasses, speech bubbles and decorations, each written to its own subfolder.
    partyHat(root);
    crown(root);
    topHat(root);
    allGlasses(root);
    bubble(root, "hej.png", QString::fromUtf8("Hej!"), 0x4D8DFF, 0x2457D6, true);
    bubble(root, "super.png", QString::fromUtf8("Super!"), 0xFF7A8E, 0xE23A64, false);
    bubble(root, "stolat.png", QString::fromUtf8("Sto lat!"), 0x9B5CFF, 0x6A2FD6, true);
    bubble(root, "kocham.png", QString::fromUtf8("Kocham!"), 0x3FE0A6, 0x0F9D70, false);
    moustache(root);
    lips(root);
    bigHeart(root);
    bigStar(root);
}

} // namespace velano::assets
