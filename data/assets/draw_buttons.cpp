// The two buttons the booth's drawing panel and the signature pad show (in the language
// folder's "patterns/corvel-green"): green pills with a white caption.
#include "canvas.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace velano::assets {
namespace {

void pill(const QString &root, const QString &file, int width, int height, const QString &caption, bool tick)
{
    Canvas c(width, height);
    QPainter &p = c.p();
    // The body is inset 4 pixels and 12 shorter than the picture, leaving room below for the
    // shadow cast 4 pixels down; a radius of half its height rounds the ends fully.
    const QRectF r(4, 4, width - 8, height - 12);
    QPainterPath shape;
    shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
    softShadow(p, shape, QPointF(0, 4), 60);
    QLinearGradient g(0, r.top(), 0, r.bottom());
    g.setColorAt(0, rgb(0x3FE0A6));
    g.setColorAt(1, rgb(0x0E8F64));
    p.fillPath(shape, g);
    p.setPen(QPen(QColor(255, 255, 255, 110), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.setPen(Qt::white);
    // The caption is 0.42 of the body height: a 92-pixel picture has an 80-pixel body and a
    // 33-pixel font.
    p.setFont(heavyFont(r.height() * 0.42));
    QRectF textBox = r;
    if (tick) {
        const double s = r.height() * 0.22;
        const QPointF o(r.left() + r.height() * 0.55, r.center().y());
        p.setPen(QPen(Qt::white, r.height() * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath t;
        t.moveTo(o + QPointF(-s, 0));
        t.lineTo(o + QPointF(-s * 0.3, s * 0.7));
        t.lineTo(o + QPointF(s, -s * 0.8));
        p.drawPath(t);
        // The tick's centre sits 0.55 body heights from the left and the text box starts 0.8
        // heights in, so the caption centres in the space right of the tick.
        textBox.setLeft(r.left() + r.height() * 0.8);
    }
    p.setPen(Qt::white);
    p.drawText(textBox, Qt::AlignCenter, caption);
    // Both buttons go into the lang_pol folder's "corvel-green" set below root.
    c.save(root, "lang_pol/patterns/corvel-green/" + file);
}

} // namespace

void drawButtons(const QString &root)
{
    pill(root, "przycisk-wyczysc.png", 240, 92, QString::fromUtf8("Wyczyść"), false);
    pill(root, "przycisk-ok-maly.png", 160, 92, "OK", true);
}

} // namespace velano::assets
