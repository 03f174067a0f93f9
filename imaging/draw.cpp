/*
 * Draws pictures and lines into an Image, always clipped to the target's bounds. Every picture
 * operation starts with clip(), which turns a placement at (x, y) into matching source and target
 * corners plus the width and height that overlap; the loops then walk only that rectangle, one row
 * pointer each, stepping by each image's channel count. Blending mixes only the red, green and
 * blue bytes and leaves a 4-channel target's alpha as it was. stretchOver chooses between copying
 * and blending, and between the picture as it is and a bicubic resize. drawLine first cuts the
 * segment with clipSegment, then plots it as a thin Bresenham line or a wide round pen.
 */
#include "draw.h"

#include "resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velano::imaging {
namespace {

// sx, sy: first source pixel. tx, ty: first target pixel. w, h: size of the overlap, 0 when
// nothing overlaps.
struct Clip {
    int sx, sy, tx, ty, w, h;
};

// One axis at a time: at = -10, length 50, limit 30 gives from 10, to 0, size 30. At = 40 with
// limit 30 gives size max(30 - 40, 0) = 0, so no rows or columns are walked.
Clip clip(const Image &target, const Image &source, int x, int y)
{
    // In 64 bits: a position near the int limits must not wrap into the picture.
    const auto span = [](long long at, int length, int limit, int &from, int &to, int &size) {
        const long long start = std::max(at, 0LL);
        const long long end = std::min(at + length, static_cast<long long>(limit));
        from = static_cast<int>(std::clamp(start - at, 0LL, static_cast<long long>(length)));
        to = static_cast<int>(std::min(start, static_cast<long long>(limit)));
        size = static_cast<int>(std::max(end - start, 0LL));
    };
    Clip c{};
    span(x, source.width(), target.width(), c.sx, c.tx, c.w);
    span(y, source.height(), target.height(), c.sy, c.ty, c.h);
    return c;
}

// Rounded v / 255 with shifts instead of a division, for v in 0..255*255. For v = 65025: 65153 >>
// 8 = 254, then (65153 + 254) >> 8 = 255. For v = 38300: the result is 150, and 38300 / 255 is
// 150.2.
inline uint8_t div255(int v)
{
    return static_cast<uint8_t>((v + 128 + ((v + 128) >> 8)) >> 8);
}

} // namespace

// When the source has 4 channels and the target has 3, the alpha is dropped. A 3-channel source on
// a 4-channel target becomes opaque.
void copyOnto(Image &target, const Image &source, int x, int y)
{
    const Clip c = clip(target, source, x, y);
    if (c.w <= 0 || c.h <= 0)
        return;
    const int tc = target.channels(), sc = source.channels();
    for (int j = 0; j < c.h; ++j) {
        const uint8_t *s = source.pixel(c.sx, c.sy + j);
        uint8_t *d = target.pixel(c.tx, c.ty + j);
        // Only when both images are RGB is a source row byte-for-byte the target row, so one
        // memcpy covers it.
        if (tc == sc && tc == 3) {
            std::memcpy(d, s, static_cast<size_t>(c.w) * 3);
            continue;
        }
        for (int i = 0; i < c.w; ++i, s += sc, d += tc) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (tc == 4)
                d[3] = sc == 4 ? s[3] : 255;
        }
    }
}

// A source pixel is left out only when all three of its colour bytes equal the key; its alpha is
// not looked at. The target's alpha is never written. An empty overlap needs no early return
// because c.h is then 0.
void copyKeyed(Image &target, const Image &source, int x, int y, Rgb key)
{
    const Clip c = clip(target, source, x, y);
    const int tc = target.channels(), sc = source.channels();
    for (int j = 0; j < c.h; ++j) {
        const uint8_t *s = source.pixel(c.sx, c.sy + j);
        uint8_t *d = target.pixel(c.tx, c.ty + j);
        for (int i = 0; i < c.w; ++i, s += sc, d += tc)
            if (s[0] != key.r || s[1] != key.g || s[2] != key.b) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
    }
}

// Compares only the first three bytes of each pixel, so a 4-channel image matches on RGB whatever
// its alpha. Returns at the first match. An empty image gives false.
bool containsColour(const Image &image, Rgb colour)
{
    const int channels = image.channels();
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t *p = image.row(y);
        for (int x = 0; x < image.width(); ++x, p += channels)
            if (p[0] == colour.r && p[1] == colour.g && p[2] == colour.b)
                return true;
    }
    return false;
}

// The rgba argument is stepped 4 bytes a pixel, so it must have 4 channels. Fully transparent
// pixels are skipped and opaque ones copied, which avoids the rounding of the mix. Otherwise d =
// (s*a + d*(255-a)) / 255: s 200, d 100, a 128 gives 150.
void blendOver(Image &target, const Image &rgba, int x, int y)
{
    const Clip c = clip(target, rgba, x, y);
    const int tc = target.channels();
    for (int j = 0; j < c.h; ++j) {
        const uint8_t *s = rgba.pixel(c.sx, c.sy + j);
        uint8_t *d = target.pixel(c.tx, c.ty + j);
        for (int i = 0; i < c.w; ++i, s += 4, d += tc) {
            const int a = s[3];
            if (a == 0)
                continue;
            if (a == 255) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                continue;
            }
            for (int k = 0; k < 3; ++k)
                d[k] = div255(s[k] * a + d[k] * (255 - a));
        }
    }
}

Image premultiply(const Image &rgba)
{
    Image out = rgba;
    premultiplyInPlace(out);
    return out;
}

// Only opaque pixels are skipped, because multiplying by 255 and dividing by 255 gives the byte
// back. The image must have 4 channels.
void premultiplyInPlace(Image &rgba)
{
    for (int y = 0; y < rgba.height(); ++y) {
        uint8_t *p = rgba.row(y);
        for (int x = 0; x < rgba.width(); ++x, p += 4)
            if (p[3] != 255)
                for (int k = 0; k < 3; ++k)
                    p[k] = div255(p[k] * p[3]);
    }
}

// The premultiplied source already holds s*a, so only the target is scaled: d = s + d*(255-a)/255.
// std::min keeps rounding from wrapping past 255.
void blendPremultipliedOver(Image &target, const Image &premultiplied, int x, int y)
{
    const Clip c = clip(target, premultiplied, x, y);
    const int tc = target.channels();
    for (int j = 0; j < c.h; ++j) {
        const uint8_t *s = premultiplied.pixel(c.sx, c.sy + j);
        uint8_t *d = target.pixel(c.tx, c.ty + j);
        for (int i = 0; i < c.w; ++i, s += 4, d += tc) {
            const int a = s[3];
            if (a == 0)
                continue;
            const int rest = 255 - a;
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>(std::min(255, s[k] + div255(d[k] * rest)));
        }
    }
}

// Nothing is drawn for an empty picture or a rectangle with no area.
void stretchOver(Image &target, const Image &picture, int x, int y, int width, int height)
{
    if (picture.empty() || width <= 0 || height <= 0)
        return;
    // An RGB picture is copied, after a resize when the rectangle's size differs from the
    // picture's.
    if (!picture.hasAlpha()) {
        if (picture.width() == width && picture.height() == height)
            copyOnto(target, picture, x, y);
        else
            copyOnto(target, resizeBicubicPremultiplied(picture, width, height), x, y);
        return;
    }
    // Premultiplied before resizing, so that the filter weighs each colour by its alpha. Colours
    // of transparent pixels then do not bleed into the visible edge.
    const Image p = premultiply(picture);
    if (picture.width() == width && picture.height() == height)
        blendPremultipliedOver(target, p, x, y);
    else
        blendPremultipliedOver(target, resizeBicubicPremultiplied(p, width, height), x, y);
}

// The thresholds surround the default key (0, 255, 0) of copyKeyed. Pixels near the key are pushed
// out of it, so a later keyed copy does not skip them. Alpha is not touched.
void moveNearKey(Image &image)
{
    const int c = image.channels();
    for (int y = 0; y < image.height(); ++y) {
        uint8_t *p = image.row(y);
        for (int x = 0; x < image.width(); ++x, p += c)
            if (p[0] <= 4 && p[1] >= 253 && p[2] <= 2) {
                p[0] = 5;
                p[1] = 255;
                p[2] = 5;
            }
    }
}

namespace {

// Liang-Barsky: cuts the segment to the rectangle; false when nothing of it lies inside.
bool clipSegment(double &x0, double &y0, double &x1, double &y1, double left, double top, double right, double bottom)
{
    // Parametric form P(t) = P0 + t*(P1 - P0) with t in [0, 1]. Each pair (p, q) is one edge:
    // left, right, top, bottom. A p < 0 edge raises the entering t; a p > 0 edge lowers the
    // leaving t.
    const double dx = x1 - x0, dy = y1 - y0;
    double enter = 0.0, leave = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: the segment is either wholly outside it (q < 0) or it puts no
        // limit on t.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    if (enter > leave)
        return false;
    // The start is saved first, because x0 and y0 are overwritten before x1 and y1 are computed
    // from it.
    const double sx = x0, sy = y0;
    x0 = sx + enter * dx;
    y0 = sy + enter * dy;
    x1 = sx + leave * dx;
    y1 = sy + leave * dy;
    return true;
}

} // namespace

void drawLine(Image &target, long long x0, long long y0, long long x1, long long y1, int width, Rgb colour)
{
    const int c = target.channels();
    auto plot = [&](long long x, long long y) {
        if (x < 0 || y < 0 || x >= target.width() || y >= target.height())
            return;
        uint8_t *p = target.pixel(static_cast<int>(x), static_cast<int>(y));
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
        if (c == 4)
            p[3] = 255;
    };
    // A pen wider than the picture's longer side plus 2 would cover every pixel anyway. The clamp
    // also turns a width of 0 or less into 1.
    width = std::clamp(width, 1, std::max(target.width(), target.height()) + 2);
    // Only the part of the line near the target is walked, so a far-away end point
    // costs nothing and every number below stays small.
    const double margin = width + 2.0;
    double ax = static_cast<double>(x0), ay = static_cast<double>(y0);
    double bx = static_cast<double>(x1), by = static_cast<double>(y1);
    if (!clipSegment(ax, ay, bx, by, -margin, -margin, target.width() + margin, target.height() + margin))
        return;
    // After the cut, the rounded far end differs from the requested one exactly when that end lay
    // beyond the margin.
    const bool endCut = std::llround(bx) != x1 || std::llround(by) != y1;
    x0 = std::llround(ax);
    y0 = std::llround(ay);
    x1 = std::llround(bx);
    y1 = std::llround(by);
    if (width <= 1) {
        // Bresenham without the end point, as a one-pixel GDI pen draws.
        const long long dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        long long err = dx + dy;
        long long x = x0, y = y0;
        // The loop stops before plotting (x1, y1). Equal end points draw nothing here.
        while (x != x1 || y != y1) {
            plot(x, y);
            const long long e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        if (endCut)
            plot(x1, y1); // not the real end point: the line goes on beyond the margin
        return;
    }
    // A wide pen: every pixel whose centre lies within half the width of the segment.
    const double r = width / 2.0;
    const long long left = static_cast<long long>(std::floor(std::min(x0, x1) - r));
    const long long right = static_cast<long long>(std::ceil(std::max(x0, x1) + r));
    const long long top = static_cast<long long>(std::floor(std::min(y0, y1) - r));
    const long long bottom = static_cast<long long>(std::ceil(std::max(y0, y1) + r));
    const double vx = static_cast<double>(x1 - x0), vy = static_cast<double>(y1 - y0);
    const double length2 = vx * vx + vy * vy;
    for (long long y = std::max(top, 0LL); y <= std::min<long long>(bottom, target.height() - 1); ++y)
        for (long long x = std::max(left, 0LL); x <= std::min<long long>(right, target.width() - 1); ++x) {
            // t is the projection of the pixel onto the segment, clamped to its ends. This gives
            // the round caps, and a single point draws a disc. With width 3, r*r = 2.25, so a
            // pixel 1 right and 1 down from an end (distance squared 2) is drawn.
            double t = length2 > 0 ? ((x - x0) * vx + (y - y0) * vy) / length2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x0 + t * vx - x, ey = y0 + t * vy - y;
            if (ex * ex + ey * ey <= r * r)
                plot(x, y);
        }
}

} // namespace velano::imaging
