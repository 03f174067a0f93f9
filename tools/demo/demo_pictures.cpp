/*
 * Paints the sample patterns onto a Canvas in millimetre coordinates. Each overlay fills or frames
 * the page, lays shadowed cards behind the photo slots and adds the name and ornaments. It
 * finishes by cutting the slot windows with cutWindow, so nothing drawn later covers them. Shared
 * helpers handle centred text, seeded confetti and shadowed cards, and the pseudo-random sequences
 * use fixed seeds, so every run draws the same pictures. The four-photo pattern also gets a
 * separate opaque background, and the model photo is imaging's own drawing written as a PNG.
 */
#include "demo_pictures.h"

#include "demo_canvas.h"

#include "codecs.h"
#include "model_photo.h"
#include "shapes.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace velano::demo {
namespace {

// The house colours. None is close to the key green, so chroma keying leaves them alone.
const QColor kPlum(0x2B, 0x1A, 0x3F);
const QColor kPlumLight(0x4A, 0x2F, 0x6B);
const QColor kCoral(0xFF, 0x6F, 0x61);
const QColor kGold(0xF2, 0xC1, 0x4E);
const QColor kCream(0xFF, 0xF6, 0xEA);
const QColor kRose(0xF7, 0xA8, 0xB8);
const QColor kSea(0x3A, 0x7C, 0xA5);

QRectF slotRect(const Canvas &c, const SlotSpec &s)
{
    return c.rect(s.x, s.y, s.w, s.h);
}

QRectF grown(const QRectF &r, double by)
{
    // Widens by the same pixel amount on all four sides; callers convert millimetres with c.px
    // first.
    return r.adjusted(-by, -by, by, by);
}

// Text centred on a point; sizes in millimetres.
void centredText(Canvas &c, const QString &text, QPointF centre, double sizeMm, const QColor &colour,
                 const QString &family, bool italic, int weight, double spacing = 100)
{
    QPainter &p = c.painter();
    QFont font(family);
    // Size in pixels, at least 1: 9 mm at 300 dpi is 106.3, so 106.
    font.setPixelSize(std::max(1, static_cast<int>(c.px(sizeMm))));
    font.setItalic(italic);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setLetterSpacing(QFont::PercentageSpacing, spacing);
    p.save();
    p.setFont(font);
    p.setPen(colour);
    // A box 400 mm wide and twice the text size tall, centred on the point, so AlignCenter places
    // the middle of any line that fits there.
    const QRectF box(centre.x() - c.px(200), centre.y() - c.px(sizeMm), c.px(400), c.px(sizeMm * 2));
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

void title(Canvas &c, QPointF centre, double sizeMm, const QColor &colour)
{
    centredText(c, QStringLiteral("Velano"), centre, sizeMm, colour, QStringLiteral("Liberation Serif"), true,
                QFont::Bold);
}

void confetti(Canvas &c, const QRectF &areaMm, int count, unsigned seed)
{
    QPainter &p = c.painter();
    const QColor colours[] = {kCoral, kGold, kRose, kSea, kPlumLight};
    unsigned state = seed;
    auto next = [&state] {
        // A linear congruential step on unsigned values, which wrap modulo 2^32. next() yields a
        // fraction in [0, 1) in steps of 1/10000, and the same seed gives the same scatter.
        state = state * 1103515245u + 12345u;
        return (state >> 8) % 10000 / 10000.0;
    };
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(c.px(areaMm.x() + next() * areaMm.width()), c.px(areaMm.y() + next() * areaMm.height()));
        const double size = c.px(0.6 + next() * 1.4);
        // Colours cycle through all five. Every third piece (i = 0, 3, 6...) is a star and the
        // rest are dots, with sizes from 0.6 to 2 mm.
        p.setBrush(colours[i % 5]);
        if (i % 3 == 0)
            p.drawPath(shapes::star(at, size, size * 0.45));
        else
            p.drawEllipse(at, size / 2, size / 2);
    }
    p.restore();
}

void shadowedCard(Canvas &c, const QRectF &card, double radius, const QColor &colour, double degrees = 0)
{
    QPainter &p = c.painter();
    p.save();
    p.translate(card.center());
    // The card turns about its centre as cutWindow does, so a window cut at the same angle lies
    // inside it.
    p.rotate(degrees);
    const QRectF local(-card.width() / 2, -card.height() / 2, card.width(), card.height());
    p.setPen(Qt::NoPen);
    // Four copies at alpha 14, offset 0.3 and 0.4 mm per step to the right and down, overlap most
    // near the card, so the shadow darkens towards it. The radius is already in pixels.
    for (int i = 4; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 14));
        p.drawRoundedRect(local.translated(c.px(0.3 * i), c.px(0.4 * i)), radius, radius);
    }
    p.setBrush(colour);
    p.drawRoundedRect(local, radius, radius);
    p.restore();
}

} // namespace

// One large photo on cream paper, a double gold rule and the name below.
void drawClassicOverlay(Canvas &c, const PatternSpec &spec)
{
    QPainter &p = c.painter();
    const double w = spec.widthMm, h = spec.heightMm;
    p.fillRect(c.rect(0, 0, w, h), kCream);
    QRadialGradient glow(c.rect(0, 0, w, h).center(), c.px(w * 0.7));
    glow.setColorAt(0, QColor(255, 255, 255, 0));
    glow.setColorAt(1, QColor(0xF7, 0xA8, 0xB8, 70));
    p.fillRect(c.rect(0, 0, w, h), glow);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGold, c.px(0.7)));
    p.drawRect(c.rect(3, 3, w - 6, h - 6));
    p.setPen(QPen(kGold, c.px(0.25)));
    p.drawRect(c.rect(4.3, 4.3, w - 8.6, h - 8.6));

    const SlotSpec &slot = spec.windows.front();
    const QRectF window = slotRect(c, slot);
    shadowedCard(c, grown(window, c.px(1.4)), c.px(2.5), kPlum);

    // With the slot at 8 + 70 mm, the band below starts at 78 mm and its middle is at 90 mm on the
    // 102 mm page.
    const double band = slot.y + slot.h;
    const double middle = band + (h - band) / 2;
    title(c, QPointF(c.px(w / 2), c.px(middle - 1.5)), 9, kPlum);
    centredText(c, QStringLiteral("F O T O L U S T R O"), QPointF(c.px(w / 2), c.px(middle + 5.5)), 2.4, kCoral,
                QStringLiteral("Lato"), false, QFont::Bold);
    confetti(c, QRectF(8, band + 3, 40, h - band - 8), 22, 7);
    confetti(c, QRectF(w - 48, band + 3, 40, h - band - 8), 22, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(kCoral);
    p.drawPath(shapes::heart(QPointF(c.px(w / 2 - 22), c.px(middle - 1)), c.px(4)));
    p.drawPath(shapes::heart(QPointF(c.px(w / 2 + 22), c.px(middle - 1)), c.px(4)));

    // Cut 0.8 mm inside the slot, so the overlay covers the photo's edges by that much. It is done
    // last so the hole stays clear.
    c.cutWindow(window.adjusted(c.px(0.8), c.px(0.8), -c.px(0.8), -c.px(0.8)), 2);
}

// Four photos as white-edged prints over the drawn background, a ribbon with the name.
void drawFourOverlay(Canvas &c, const PatternSpec &spec)
{
    QPainter &p = c.painter();
    const double w = spec.widthMm, h = spec.heightMm;
    // The page itself stays transparent, so the background JPEG shows between the prints.
    p.setBrush(Qt::NoBrush);
    // A 5 mm pen on the page edge lies half outside it, leaving a 2.5 mm plum border.
    p.setPen(QPen(kPlum, c.px(5)));
    p.drawRect(c.rect(0, 0, w, h));
    p.setPen(QPen(kGold, c.px(0.5)));
    p.drawRect(c.rect(3.2, 3.2, w - 6.4, h - 6.4));

    for (const SlotSpec &slot : spec.windows)
        shadowedCard(c, grown(slotRect(c, slot), c.px(1.8)), c.px(1.2), Qt::white);

    const SlotSpec &last = spec.windows.back();
    // The ribbon fills the space under the last slot: with 51 + 38 mm it starts at 91.5 mm and is
    // 102 - 91.5 - 3.5 = 7 mm tall.
    const double top = last.y + last.h + 2.5;
    const QRectF ribbon = c.rect(w / 2 - 26, top, 52, h - top - 3.5);
    shadowedCard(c, ribbon, c.px(2.5), QColor(0x2B, 0x1A, 0x3F, 225));
    title(c, ribbon.center(), 5, kCream);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawPath(shapes::star(QPointF(ribbon.left() + c.px(6), ribbon.center().y()), c.px(1.8), c.px(0.8)));
    p.drawPath(shapes::star(QPointF(ribbon.right() - c.px(6), ribbon.center().y()), c.px(1.8), c.px(0.8)));

    for (const SlotSpec &slot : spec.windows)
        c.cutWindow(slotRect(c, slot).adjusted(c.px(0.6), c.px(0.6), -c.px(0.6), -c.px(0.6)), 0.8);
}

// A warm diagonal gradient with soft lights and light rays.
void drawFourBackground(Canvas &c, const PatternSpec &spec)
{
    QPainter &p = c.painter();
    const double w = spec.widthMm, h = spec.heightMm;
    QLinearGradient sky(c.px(0), c.px(0), c.px(w), c.px(h));
    sky.setColorAt(0, kCoral);
    sky.setColorAt(0.55, QColor(0xC2, 0x4E, 0x8A));
    sky.setColorAt(1, kPlumLight);
    p.fillRect(c.rect(0, 0, w, h), sky);

    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
        QPainterPath ray;
        // Nine parallelograms 8 mm wide and 24 mm apart, each leaning 40 mm to the right from foot
        // to top. They start left of the page so the first ones still reach into it.
        const double x = -30 + i * 24;
        ray.moveTo(c.px(x), c.px(h));
        ray.lineTo(c.px(x + 40), c.px(0));
        ray.lineTo(c.px(x + 48), c.px(0));
        ray.lineTo(c.px(x + 8), c.px(h));
        p.setBrush(QColor(255, 255, 255, i % 2 ? 18 : 10));
        p.drawPath(ray);
    }
    // Uses its own fixed seed. Positions spread over 0 to 151.9 by 0 to 101.9 mm whatever the
    // spec's size, and radii of 1.5 to 8.1 mm cycle every seven lights.
    unsigned state = 29;
    for (int i = 0; i < 60; ++i) {
        state = state * 1103515245u + 12345u;
        const double x = (state >> 8) % 1520 / 10.0;
        state = state * 1103515245u + 12345u;
        const double y = (state >> 8) % 1020 / 10.0;
        const double r = 1.5 + (i % 7) * 1.1;
        QRadialGradient light(QPointF(c.px(x), c.px(y)), c.px(r));
        // Every third light is gold and the others are warm white; each fades to its own colour at
        // alpha 0, so its edge is soft.
        const QColor centre = i % 3 ? QColor(255, 240, 220, 90) : QColor(0xF2, 0xC1, 0x4E, 110);
        light.setColorAt(0, centre);
        light.setColorAt(1, QColor(centre.red(), centre.green(), centre.blue(), 0));
        p.setBrush(light);
        p.drawEllipse(QPointF(c.px(x), c.px(y)), c.px(r), c.px(r));
    }
    p.restore();
}

// A postcard: airmail edge, a stamp, address lines and the photo as a tilted print.
void drawPostcardOverlay(Canvas &c, const PatternSpec &spec)
{
    QPainter &p = c.painter();
    const double w = spec.widthMm, h = spec.heightMm;
    p.fillRect(c.rect(0, 0, w, h), QColor(0xF6, 0xE9, 0xD2));
    p.setPen(QPen(QColor(0xE8, 0xD6, 0xB8), c.px(0.15)));
    // Faint lines every 2.2 mm from 6 mm down, each 0.6 mm lower at its right end.
    for (double y = 6; y < h; y += 2.2)
        p.drawLine(QPointF(c.px(0), c.px(y)), QPointF(c.px(w), c.px(y + 0.6)));

    // Airmail edge: slanted coral and sea-blue bars all round.
    p.save();
    // The clip is the 3.5 mm ring between the page and its inset, so the bars show only along the
    // edges.
    p.setClipRegion(QRegion(c.rect(0, 0, w, h).toRect()).subtracted(QRegion(c.rect(3.5, 3.5, w - 7, h - 7).toRect())));
    p.setPen(Qt::NoPen);
    int i = 0;
    // Bars 2.5 mm wide at 5 mm steps run at 45 degrees (h across for h down). Starting at -h lets
    // the bars that begin left of the page cover its lower left edge; colours alternate, sea
    // first.
    for (double x = -h; x < w + h; x += 5, ++i) {
        QPainterPath bar;
        bar.moveTo(c.px(x), c.px(0));
        bar.lineTo(c.px(x + 2.5), c.px(0));
        bar.lineTo(c.px(x + 2.5 + h), c.px(h));
        bar.lineTo(c.px(x + h), c.px(h));
        p.setBrush(i % 2 ? kCoral : kSea);
        p.drawPath(bar);
    }
    p.restore();

    // The stamp with a perforated edge.
    const QRectF stamp = c.rect(w - 30, 9, 19, 23);
    // The stamp is 19 x 23 mm, its left edge 30 mm from the page's right.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(stamp);
    p.save();
    p.setBrush(QColor(0xF6, 0xE9, 0xD2));
    // Paper-coloured dots every 1.9 mm bite into the edge. The 0.01 slack keeps the tenth step,
    // whose sum may come out just above 19, so the corner dot is still drawn.
    for (double t = 0; t <= 19.01; t += 1.9) {
        p.drawEllipse(QPointF(stamp.left() + c.px(t), stamp.top()), c.px(0.5), c.px(0.5));
        p.drawEllipse(QPointF(stamp.left() + c.px(t), stamp.bottom()), c.px(0.5), c.px(0.5));
    }
    for (double t = 0; t <= 23.01; t += 1.9) {
        p.drawEllipse(QPointF(stamp.left(), stamp.top() + c.px(t)), c.px(0.5), c.px(0.5));
        p.drawEllipse(QPointF(stamp.right(), stamp.top() + c.px(t)), c.px(0.5), c.px(0.5));
    }
    p.restore();
    const QRectF art = stamp.adjusted(c.px(1.6), c.px(1.6), -c.px(1.6), -c.px(1.6));
    QLinearGradient dusk(art.topLeft(), art.bottomLeft());
    dusk.setColorAt(0, kCoral);
    dusk.setColorAt(1, kPlumLight);
    p.fillRect(art, dusk);
    p.setBrush(kGold);
    // A sun at 45% of the art's height and a hill over its lower 38%.
    p.drawEllipse(QPointF(art.center().x(), art.top() + art.height() * 0.45), c.px(4), c.px(4));
    p.setBrush(kPlum);
    p.drawRect(QRectF(art.left(), art.top() + art.height() * 0.62, art.width(), art.height() * 0.38));
    centredText(c, QStringLiteral("Velano"), QPointF(art.center().x(), art.bottom() - c.px(3.2)), 2.6, kCream,
                QStringLiteral("Liberation Serif"), true, QFont::Bold);

    // Postmark rings and waves over the stamp's corner.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x2B, 0x1A, 0x3F, 150), c.px(0.35)));
    // Centred 2 mm left of the stamp and 15 mm down, so the rings overlap its left edge.
    const QPointF mark(stamp.left() - c.px(2), stamp.top() + c.px(15));
    p.drawEllipse(mark, c.px(7.5), c.px(7.5));
    p.drawEllipse(mark, c.px(5.5), c.px(5.5));
    for (int k = 0; k < 3; ++k) {
        QPainterPath wave;
        const double y = mark.y() - c.px(2.5) + k * c.px(2.5);
        wave.moveTo(mark.x() - c.px(18), y);
        for (int s = 0; s < 4; ++s)
            wave.quadTo(mark.x() - c.px(16 - s * 4), y + (s % 2 ? c.px(1) : -c.px(1)), mark.x() - c.px(14 - s * 4), y);
        p.drawPath(wave);
    }

    // Greeting and address lines.
    const double textX = 104;
    // The writing side starts at 104 mm: the greeting is centred at 124 mm, address lines run at
    // 56 to 80 mm, and a divider stands 4 mm left of it.
    centredText(c, QStringLiteral("Pozdrowienia!"), QPointF(c.px(textX + 20), c.px(44)), 5.2, kPlum,
                QStringLiteral("Liberation Serif"), true, QFont::Normal);
    p.setPen(QPen(QColor(0x2B, 0x1A, 0x3F, 120), c.px(0.3)));
    for (int k = 0; k < 4; ++k)
        p.drawLine(QPointF(c.px(textX), c.px(56 + k * 8)), QPointF(c.px(w - 10), c.px(56 + k * 8)));
    p.setPen(QPen(QColor(0x2B, 0x1A, 0x3F, 60), c.px(0.3)));
    p.drawLine(QPointF(c.px(textX - 4), c.px(38)), QPointF(c.px(textX - 4), c.px(h - 10)));
    title(c, QPointF(c.px(textX + 20), c.px(h - 10)), 5, kCoral);

    // The photo as a white-edged print, tilted like the slot.
    const SlotSpec &slot = spec.windows.front();
    const QRectF window = slotRect(c, slot);
    // Card and window turn by the slot's r about the same centre, so the tilted hole stays inside
    // the 2.6 mm white edge.
    shadowedCard(c, grown(window, c.px(2.6)), c.px(0.6), Qt::white, slot.r);
    c.cutWindow(window.adjusted(c.px(0.6), c.px(0.6), -c.px(0.6), -c.px(0.6)), 0.4, slot.r);
}

// A film strip: dark stock with sprocket holes, three frames and the name at the foot.
void drawStripOverlay(Canvas &c, const PatternSpec &spec)
{
    QPainter &p = c.painter();
    const double w = spec.widthMm, h = spec.heightMm;
    QLinearGradient film(c.px(0), c.px(0), c.px(w), c.px(0));
    film.setColorAt(0, kPlum);
    film.setColorAt(0.5, kPlumLight);
    film.setColorAt(1, kPlum);
    p.fillRect(c.rect(0, 0, w, h), film);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xF6, 0xEA, 235));
    // Sprocket holes 4.5 mm apart, starting at 1.5 mm, while the start is above h - 2; on the 152
    // mm strip that makes 33 pairs.
    for (double y = 1.5; y < h - 2; y += 4.5) {
        p.drawRoundedRect(c.rect(0.9, y, 1.7, 2.6), c.px(0.4), c.px(0.4));
        p.drawRoundedRect(c.rect(w - 2.6, y, 1.7, 2.6), c.px(0.4), c.px(0.4));
    }
    for (const SlotSpec &slot : spec.windows) {
        p.setBrush(kGold);
        // A gold edge 0.7 mm outside each slot; the window is later cut 0.5 mm inside the slot.
        p.drawRoundedRect(grown(slotRect(c, slot), c.px(0.7)), c.px(1.2), c.px(1.2));
    }

    const SlotSpec &last = spec.windows.back();
    const double top = last.y + last.h;
    // The last slot ends at 78 + 32 = 110 mm, so the foot's middle is 131 mm: name at 126, tagline
    // at 134, hearts at 143 and 144.
    const double middle = top + (h - top) / 2;
    title(c, QPointF(c.px(w / 2), c.px(middle - 5)), 8, kCream);
    centredText(c, QStringLiteral("F O T O L U S T R O"), QPointF(c.px(w / 2), c.px(middle + 3)), 2.2, kGold,
                QStringLiteral("Lato"), false, QFont::Bold);
    p.setBrush(kCoral);
    p.drawPath(shapes::heart(QPointF(c.px(w / 2), c.px(middle + 12)), c.px(6)));
    p.setBrush(kRose);
    p.drawPath(shapes::heart(QPointF(c.px(w / 2 - 9), c.px(middle + 13)), c.px(3)));
    p.drawPath(shapes::heart(QPointF(c.px(w / 2 + 9), c.px(middle + 13)), c.px(3)));
    confetti(c, QRectF(5, top + 3, w - 10, 8), 10, 3);
    confetti(c, QRectF(5, h - 12, w - 10, 8), 10, 5);

    for (const SlotSpec &slot : spec.windows)
        c.cutWindow(slotRect(c, slot).adjusted(c.px(0.5), c.px(0.5), -c.px(0.5), -c.px(0.5)), 1);
}

void drawModelPhoto(const std::string &path)
{
    imaging::writePng(imaging::drawModelPhoto(), path, 9);
}

} // namespace velano::demo
